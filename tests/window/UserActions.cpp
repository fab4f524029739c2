#include "window/UserActions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "GuiSupport.h"
#include "handles/GLibPtr.h"
#include "handles/SignalConnection.h"

namespace window_testing {

using namespace std::chrono_literals;
using testing_support::find_widget;
using testing_support::pump_until;

std::ostream& operator<<(std::ostream& out, Ending ending) {
  switch (ending) {
    case Ending::Ok: return out << "OK";
    case Ending::Close: return out << "close";
    case Ending::WindowManager: return out << "close through the window manager";
  }
  return out;
}

// Hands the event straight to GTK's dispatcher, without a round trip through the X server, so the
// window's handlers have run when this returns. The window must be realized, as the event needs
// its GdkWindow.
void send_delete_event(GtkWidget* window) {
  GdkEvent* request = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops a reference to the event's window, so the event is given one of its own.
  request->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  request->any.send_event = TRUE;
  gtk_main_do_event(request);
  gdk_event_free(request);
}

void press_key(GtkWidget* window, guint keyval, guint modifiers) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // A keyval the keymap has no key for ends this function with a failure, but the caller goes on.
  // On success there is at least one entry, so keys[0] exists.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &count));
  GdkEvent* press = gdk_event_new(GDK_KEY_PRESS);
  press->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  press->key.send_event = TRUE;
  press->key.time = GDK_CURRENT_TIME;
  press->key.keyval = keyval;
  press->key.state = modifiers;
  // The first key that yields keyval is taken. Only its code and group go into the event; if
  // keyval needs Shift, the caller has to pass that in modifiers.
  press->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  press->key.group = static_cast<guint8>(keys[0].group);
  g_free(keys);
  gtk_main_do_event(press);
  gdk_event_free(press);
}

namespace {

// A callback queued once the request has been handled runs only in a loop that goes on. A
// request through the window manager is handled once its delete event has come.
class LoopEnding {
 public:
  // Queues the request and then enters the loop, so that it is handled inside gtk_main. If
  // handling it quits the loop, went_on gets no turn and ended_ keeps its initial true. Otherwise
  // went_on, or gave_up after 10 seconds, sets it to false and quits the loop itself.
  static bool ends_the_loop(ui::TForm_Tabletten& w, Ending ending) {
    LoopEnding run{w, ending};
    // Declared after run, so the handler is disconnected before the object it points to is gone.
    handles::SignalConnection const watch =
        handles::connect_signal(w.Form.window(), "event", &LoopEnding::seen_event, &run);
    g_idle_add(&LoopEnding::ask, &run);
    run.deadline_ = g_timeout_add_seconds(10, &LoopEnding::gave_up, &run);
    gtk_main();
    // A source still armed would call back with a pointer to the dead run. The callbacks that
    // remove themselves set their id to 0, because GLib complains when a source is removed twice.
    if (run.goes_on_ != 0) g_source_remove(run.goes_on_);
    if (run.deadline_ != 0) g_source_remove(run.deadline_);
    EXPECT_FALSE(run.gave_up_) << "the request to end never reached the window";
    return run.ended_;
  }

 private:
  LoopEnding(ui::TForm_Tabletten& w, Ending ending) : w_(w), ending_(ending) {}

  static gboolean ask(gpointer self) {
    auto& run = *static_cast<LoopEnding*>(self);
    GtkWidget* window = GTK_WIDGET(run.w_.Form.window());
    switch (run.ending_) {
      case Ending::Ok: run.w_.Button_Ende.click(); break;
      case Ending::Close: send_delete_event(window); break;
      // Returns without queuing went_on: the request still has to travel through the window
      // manager, so a loop that goes on now proves nothing. seen_event queues it when the delete
      // event arrives.
      case Ending::WindowManager: testing_support::request_close(GTK_WINDOW(window)); return G_SOURCE_REMOVE;
    }
    run.goes_on_ = g_idle_add(&LoopEnding::went_on, self);
    return G_SOURCE_REMOVE;
  }
  // Sees every event before the window's own handlers do.
  static gboolean seen_event(GtkWidget* /*window*/, GdkEvent* event, gpointer self) noexcept {
    auto& run = *static_cast<LoopEnding*>(self);
    // The check for 0 keeps a second delete event from queuing another callback and overwriting
    // the id of the first.
    if (event->type == GDK_DELETE && run.ending_ == Ending::WindowManager && run.goes_on_ == 0) {
      run.goes_on_ = g_idle_add(&LoopEnding::went_on, self);
    }
    // FALSE passes the event on to the window's own handlers, which decide whether it ends.
    return FALSE;
  }
  static gboolean went_on(gpointer self) {
    auto& run = *static_cast<LoopEnding*>(self);
    run.ended_ = false;
    run.goes_on_ = 0;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  static gboolean gave_up(gpointer self) {
    auto& run = *static_cast<LoopEnding*>(self);
    run.gave_up_ = true;
    run.ended_ = false;
    run.deadline_ = 0;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }

  ui::TForm_Tabletten& w_;
  Ending ending_;
  bool ended_ = true;
  bool gave_up_ = false;
  guint goes_on_ = 0;
  guint deadline_ = 0;
};

// Compares the text as the user reads it, since gtk_label_get_text leaves out the mnemonic's
// underscore. Items without a plain label, such as separators, are passed over. The result is null
// if nothing matches, and belongs to the menu.
GtkWidget* menu_item_labelled(GtkWidget* menu, std::string const& label) {
  GtkWidget* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    GtkWidget* child = GTK_IS_MENU_ITEM(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (child != nullptr && GTK_IS_LABEL(child) && label == gtk_label_get_text(GTK_LABEL(child))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(items);
  return found;
}

// Finds the box by its widget name among the toplevels. Only a mapped one counts, so a box that is
// built but not yet shown, or already hidden, gives null.
GtkWidget* shown_pack_box() {
  GtkWidget* box = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* window = GTK_WIDGET(item->data);
    if (std::string_view(gtk_widget_get_name(window)) == "AmountBox" && gtk_widget_get_mapped(window)) box = window;
  }
  g_list_free(windows);
  return box;
}

// Answers the box once it has the focus, from inside its modal loop, as a user at the keyboard:
// types the amount (nothing types none, keeping the amount offered), then presses `answer`.
class PackBoxAnswerer {
 public:
  PackBoxAnswerer(InPackBox in_box, std::string amount, guint answer)
      : in_box_(std::move(in_box)), amount_(std::move(amount)), answer_(answer) {
    // The timer holds this object's address, which is why the class can be neither copied nor
    // moved and the destructor removes a timer still running.
    source_ = g_timeout_add(20, &PackBoxAnswerer::step, this);
  }
  ~PackBoxAnswerer() {
    if (source_ != 0) g_source_remove(source_);
  }
  PackBoxAnswerer(PackBoxAnswerer const&) = delete;
  PackBoxAnswerer& operator=(PackBoxAnswerer const&) = delete;

  [[nodiscard]] bool done() const { return stage_ == Stage::Done; }
  PackBoxSeen seen;

 private:
  enum class Stage { Waiting, Typed, Answered, Done };

  // Runs every 20 ms, also within the box's modal loop, and moves on by at most one stage a call.
  // Waiting ends when the box is active and its field focused, Typed when the amount has arrived
  // and the answer key is sent, Answered when the box is gone. A box that vanishes while still in
  // Typed leads to Done with seen.answered left false.
  static gboolean step(gpointer self) {
    auto& answerer = *static_cast<PackBoxAnswerer*>(self);
    GtkWidget* box = shown_pack_box();
    // A box that never takes the focus would hold its loop, and the test, for good.
    if (box != nullptr && std::chrono::steady_clock::now() > answerer.deadline_) {
      answerer.gave_up_ = true;
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
      return G_SOURCE_CONTINUE;
    }
    GtkWidget* field = box != nullptr ? find_widget(box, "AmountBox_amount") : nullptr;
    // With no box there is no field either, so this and preview may be called only after box was
    // found not to be null.
    auto const field_text = [field] { return std::string(gtk_entry_get_text(GTK_ENTRY(field))); };
    auto const preview = [box] {
      return std::string(gtk_label_get_text(GTK_LABEL(find_widget(box, "AmountBox_preview"))));
    };
    switch (answerer.stage_) {
      case Stage::Waiting:
        if (box == nullptr || !gtk_window_is_active(GTK_WINDOW(box)) || !gtk_widget_has_focus(field)) break;
        answerer.seen.title = gtk_window_get_title(GTK_WINDOW(box));
        answerer.seen.initial = field_text();
        answerer.seen.preview_before = preview();
        if (answerer.in_box_) answerer.in_box_(field);
        for (char const digit : answerer.amount_) {
          // The digit '5' becomes GDK_0 + 5, which is GDK_5; the amount may therefore hold digits
          // only.
          gtk_test_widget_send_key(field, GDK_0 + static_cast<guint>(digit - '0'), static_cast<GdkModifierType>(0));
        }
        answerer.stage_ = Stage::Typed;
        break;
      case Stage::Typed:
        if (box == nullptr) {
          answerer.stage_ = Stage::Done;
          break;
        }
        // The keys sent are handled as the loop goes on, so the preview is read only once the
        // field shows the whole amount. The typed digits must replace the amount offered: if they
        // were appended, the texts would differ until the deadline. An empty amount leaves nothing
        // to wait for.
        if (!answerer.amount_.empty() && field_text() != answerer.amount_) break;
        answerer.seen.preview = preview();
        answerer.seen.box_name = atk_object_get_name(gtk_widget_get_accessible(box));
        answerer.seen.field_name = atk_object_get_name(gtk_widget_get_accessible(field));
        answerer.seen.field_description = atk_object_get_description(gtk_widget_get_accessible(field));
        gtk_test_widget_send_key(field, answerer.answer_, static_cast<GdkModifierType>(0));
        answerer.stage_ = Stage::Answered;
        break;
      case Stage::Answered:
        if (box != nullptr) break;
        // A box closed by the deadline's cancel is gone too, but does not count as answered.
        answerer.seen.answered = !answerer.gave_up_;
        answerer.stage_ = Stage::Done;
        break;
      case Stage::Done: break;
    }
    if (answerer.stage_ != Stage::Done) return G_SOURCE_CONTINUE;
    // The return value below removes the timer, so the destructor must not do it again.
    answerer.source_ = 0;
    return G_SOURCE_REMOVE;
  }

  InPackBox in_box_;
  std::string amount_;
  guint answer_;
  Stage stage_ = Stage::Waiting;
  bool gave_up_ = false;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + 10s;
  guint source_ = 0;
};

}  // namespace

bool ends_the_loop(ui::TForm_Tabletten& w, Ending ending) { return LoopEnding::ends_the_loop(w, ending); }

GtkWidget* shown_menu() {
  GtkWidget* menu = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    // GTK puts a popup menu into a toplevel window of its own, so the menu is looked for as the
    // child of each toplevel.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) menu = child;
  }
  g_list_free(windows);
  return menu;
}

PackBoxSeen add_pack(ui::TForm_Tabletten& w, int n, std::string const& amount, guint answer, guint menu_key,
                     GdkModifierType modifiers, InPackBox const& in_box) {
  PackBoxSeen seen;
  GtkWidget* field = w.row(n).Edit_Vorrat.widget();
  w.row(n).Edit_Vorrat.set_focus();
  EXPECT_TRUE(gtk_test_widget_send_key(field, menu_key, modifiers));
  GtkWidget* menu = nullptr;
  EXPECT_TRUE(pump_until([&] { return (menu = shown_menu()) != nullptr; })) << "no context menu appeared";
  if (menu == nullptr) return seen;
  GtkWidget* item = menu_item_labelled(menu, "Packung hinzufügen …");
  EXPECT_NE(item, nullptr) << "the menu has no item \"Packung hinzufügen …\"";
  seen.offered = item != nullptr && gtk_widget_is_sensitive(item);
  // Covers a missing item as well as a greyed one. The menu is closed before returning, so that it
  // does not keep the keyboard from whatever the test does next.
  if (!seen.offered) {
    gtk_test_widget_send_key(menu, GDK_Escape, static_cast<GdkModifierType>(0));
    EXPECT_TRUE(pump_until([] { return shown_menu() == nullptr; })) << "the menu stayed open";
    return seen;
  }
  // Has to exist before the item is chosen: the box runs its own modal loop, and the code below
  // gets no turn until the timer has answered the box.
  PackBoxAnswerer answerer(in_box, amount, answer);
  EXPECT_TRUE(gtk_test_widget_send_key(menu, GDK_p, static_cast<GdkModifierType>(0)));
  // Waits longer than the answerer's own deadline of 10 seconds, which cancels a stuck box first.
  EXPECT_TRUE(pump_until([&] { return answerer.done(); }, 15s)) << "the box never closed";
  EXPECT_TRUE(answerer.seen.answered) << "the box was not answered at the keyboard";
  // The answerer fills a PackBoxSeen of its own, so what was learned from the menu is entered
  // again here.
  answerer.seen.offered = true;
  return answerer.seen;
}

namespace {

void add_shown_labels(GtkWidget* widget, GtkWidget* buttons, std::string& text) {
  if (widget == buttons || !gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    text += (text.empty() ? "" : "\n") + std::string(gtk_label_get_text(GTK_LABEL(widget)));
  } else if (GTK_IS_CONTAINER(widget)) {
    handles::GListPtr const children(gtk_container_get_children(GTK_CONTAINER(widget)));
    for (GList* child = children.get(); child != nullptr; child = child->next) {
      add_shown_labels(GTK_WIDGET(child->data), buttons, text);
    }
  }
}

}  // namespace

std::string box_text(GtkWidget* dialog) {
  std::string text;
  add_shown_labels(GTK_DIALOG(dialog)->vbox, gtk_dialog_get_action_area(GTK_DIALOG(dialog)), text);
  return text;
}

GtkWidget* shown_dialog(std::string_view name) {
  GtkWidget* dialog = nullptr;
  handles::GListPtr const windows(gtk_window_list_toplevels());
  for (GList* item = windows.get(); item != nullptr; item = item->next) {
    auto* window = GTK_WIDGET(item->data);
    if (std::string_view(gtk_widget_get_name(window)) == name && gtk_widget_get_mapped(window)) dialog = window;
  }
  return dialog;
}

bool use_dialog(std::string_view name, std::function<void()> const& open_it, InDialog in_dialog) {
  using namespace std::chrono_literals;
  struct Run {
    std::string name;
    InDialog in_dialog;
    bool done = false;
    bool escaped = false;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + 15s;
  } run{std::string(name), std::move(in_dialog)};
  guint const source = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto& r = *static_cast<Run*>(data);
        GtkWidget* dialog = shown_dialog(r.name);
        if (dialog == nullptr) return G_SOURCE_CONTINUE;
        if (std::chrono::steady_clock::now() > r.deadline) {
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
          return G_SOURCE_CONTINUE;
        }
        if (!gtk_window_is_active(GTK_WINDOW(dialog)) || gtk_window_get_focus(GTK_WINDOW(dialog)) == nullptr) {
          return G_SOURCE_CONTINUE;
        }
        if (r.in_dialog) r.in_dialog(dialog);
        r.done = true;
        press_key(dialog, GDK_Escape);
        r.escaped = true;
        return G_SOURCE_REMOVE;
      },
      &run);
  open_it();
  // A click opens the dialog at once; a mnemonic presses the button visibly first, and clicks later.
  if (!pump_until([&run] { return run.escaped; }, 15s)) g_source_remove(source);
  bool const closed = pump_until([&run] { return shown_dialog(run.name) == nullptr; }, 15s);
  return run.done && closed;
}

std::string field_text(GtkWidget* dialog, std::string const& name) {
  GtkWidget* field = find_widget(dialog, name);
  return field != nullptr ? gtk_entry_get_text(GTK_ENTRY(field)) : "<none>";
}

void type_into(GtkWidget* dialog, std::string const& name, std::string const& text) {
  GtkWidget* field = find_widget(dialog, name);
  ASSERT_NE(field, nullptr) << name;
  gtk_widget_grab_focus(field);
  gtk_editable_delete_text(GTK_EDITABLE(field), 0, -1);
  gint position = 0;
  gtk_editable_insert_text(GTK_EDITABLE(field), text.c_str(), -1, &position);
}

}  // namespace window_testing
