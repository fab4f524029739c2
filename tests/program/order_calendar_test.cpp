// The calendar file of order-by dates: what it holds, read back with libical; when it is written,
// renewed and removed; and what a real calendar program makes of it.
#include "program/OrderCalendar.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program/SupplySession.h"
#include "storage/CalendarFile.h"
#include "supply/DateTime.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"
#include "support/ScopedEnvironment.h"

namespace {

using program::ChangeChoice;
using program::FileChange;
using program::RowEntry;
using program::WriteEnd;
using testing_support::Sandbox;
using testing_support::ScopedEnvironment;

supply::DateTime const today =
    supply::to_date_time(std::chrono::year{2026} / std::chrono::December / std::chrono::day{14}) + 9.0 / 24.0;

// Two rows with an order-by date (as --liste shows them for this day: Ramipril lasts until
// 16.01.2027, to be ordered by 09.01.2027; ASS until 23.01.2027, by 13.01.2027) and one without
// a dose, which has none.
constexpr char const* kFile =
    "LetztesDatum=14.12.2026\n"
    "Medikament1=Ramipril 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\nVorlauf1=7\n"
    "Medikament2=ASS 100\nEinnahme2=1/2 tgl.\nVorrat2=20\nVorlauf2=10\n"
    "Medikament3=Vitamin D\nEinnahme3=wählen\nVorrat3=50\nVorlauf3=7\n";

std::vector<RowEntry> rows_with_stocks(std::string const& ramipril, std::string const& ass) {
  std::vector<RowEntry> rows(10);
  rows[0] = {"Ramipril 5 mg", "1 tgl.", ramipril, 7, 0};
  rows[1] = {"ASS 100", "½ tgl.", ass, 10, 0};
  rows[2] = {"Vitamin D", "wählen", "50", 7, 0};
  for (std::size_t i = 3; i < rows.size(); ++i) rows[i] = {"", "wählen", "", 7, 0};
  return rows;
}

bool no_large_change_question(std::vector<program::LargeChange> const& /*changes*/) {
  ADD_FAILURE() << "large-change question";
  return false;
}
ChangeChoice no_change_question(FileChange /*change*/) {
  ADD_FAILURE() << "change question";
  return ChangeChoice::Cancel;
}

// One event of the file as libical reads it back.
struct Event {
  std::string uid, summary, description, start;
  bool all_day = false;
  int alarms = 0;
  std::string alarm_action;
  int alarm_seconds = -1;  // the trigger's offset from the start of the day
  bool stamped = false;
};

// A calendar read back with libical: its events in the file's order.
struct Calendar {
  bool parsed = false;
  std::string version, product;
  std::vector<Event> events;
};

using Component = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

std::string text_or_empty(char const* text) { return text != nullptr ? text : ""; }

std::string date_text(icaltimetype const& when) {
  char text[16];
  g_snprintf(text, sizeof text, "%02d.%02d.%04d", when.day, when.month, when.year);
  return text;
}

Calendar read_calendar(std::string const& text) {
  Calendar calendar;
  Component const root(icalparser_parse_string(text.c_str()), icalcomponent_free);
  if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) return calendar;
  calendar.parsed = icalcomponent_count_errors(root.get()) == 0;
  if (icalproperty* const version = icalcomponent_get_first_property(root.get(), ICAL_VERSION_PROPERTY)) {
    calendar.version = text_or_empty(icalproperty_get_version(version));
  }
  if (icalproperty* const product = icalcomponent_get_first_property(root.get(), ICAL_PRODID_PROPERTY)) {
    calendar.product = text_or_empty(icalproperty_get_prodid(product));
  }
  for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event != nullptr;
       event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
    Event read;
    read.uid = text_or_empty(icalcomponent_get_uid(event));
    read.summary = text_or_empty(icalcomponent_get_summary(event));
    read.description = text_or_empty(icalcomponent_get_description(event));
    icaltimetype const start = icalcomponent_get_dtstart(event);
    read.all_day = start.is_date != 0;
    read.start = date_text(start);
    read.stamped = icalcomponent_get_first_property(event, ICAL_DTSTAMP_PROPERTY) != nullptr;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm != nullptr;
         alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
      ++read.alarms;
      if (icalproperty* const action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)) {
        read.alarm_action = icalproperty_get_action(action) == ICAL_ACTION_DISPLAY ? "DISPLAY" : "other";
      }
      if (icalproperty* const trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
        read.alarm_seconds = icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration);
      }
    }
    calendar.events.push_back(std::move(read));
  }
  return calendar;
}

mode_t file_mode(std::string const& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

struct OrderCalendarTest : testing::Test {
  Sandbox box;
  Sandbox data_box;
  ScopedEnvironment data_home{"XDG_DATA_HOME", data_box.path("daten").c_str()};
  program::SupplySession session{[] { return today; }, box.dir()};
  std::string const calendar_path = box.path(storage::kCalendarFileName);

  void SetUp() override {
    box.write("Tabletten.ini", kFile);
    ASSERT_EQ(session.open().found, program::FileKind::Read);
  }
  program::WriteOutcome save(std::string const& ramipril, std::string const& ass) {
    return session.save(rows_with_stocks(ramipril, ass), no_large_change_question, no_change_question);
  }
  [[nodiscard]] Calendar calendar() const { return read_calendar(box.read(storage::kCalendarFileName)); }
};

TEST_F(OrderCalendarTest, switched_on_it_holds_one_all_day_event_per_row_with_an_order_by_date) {
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  EXPECT_TRUE(program::order_calendar_on(session.path()));
  EXPECT_EQ(file_mode(calendar_path), 0600U);
  std::string const text = box.read(storage::kCalendarFileName);
  // As RFC 5545 writes an all-day date, with its lines ended by CR LF.
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20270109\r\n"), std::string::npos) << text;

  Calendar const read = calendar();
  ASSERT_TRUE(read.parsed) << text;
  EXPECT_EQ(read.version, "2.0");
  EXPECT_FALSE(read.product.empty());
  ASSERT_EQ(read.events.size(), 2U) << text;
  Event const& ramipril = read.events[0];
  EXPECT_EQ(ramipril.summary, "Ramipril 5 mg bestellen");
  EXPECT_TRUE(ramipril.all_day);
  EXPECT_EQ(ramipril.start, "09.01.2027");
  // 33 tablets last until 16.01.2027; one lead time later, on 23.01.2027, 7 are missing.
  EXPECT_EQ(ramipril.description,
            "reicht bis 16.01.2027\nbestellen bis 09.01.2027 (Vorlauf 7 Tage)\nfehlen bis 23.01.2027: 7 Tabletten");
  Event const& ass = read.events[1];
  EXPECT_EQ(ass.summary, "ASS 100 bestellen");
  EXPECT_EQ(ass.start, "13.01.2027");
  // Half a tablet a day for the ten days of its lead time past 23.01.2027.
  EXPECT_EQ(ass.description,
            "reicht bis 23.01.2027\nbestellen bis 13.01.2027 (Vorlauf 10 Tage)\nfehlen bis 02.02.2027: 5 Tabletten");
  for (Event const& event : read.events) {
    EXPECT_TRUE(event.stamped) << event.summary;
    EXPECT_EQ(event.alarms, 1) << event.summary;
    EXPECT_EQ(event.alarm_action, "DISPLAY") << event.summary;
    EXPECT_EQ(event.alarm_seconds, 9 * 3600) << event.summary;
  }
  EXPECT_NE(ramipril.uid, ass.uid);
}

TEST_F(OrderCalendarTest, each_save_while_it_is_kept_writes_it_anew_with_the_same_uids) {
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  Calendar const before = calendar();
  ASSERT_EQ(before.events.size(), 2U);

  program::WriteOutcome const outcome = save("40", "30");
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_EQ(file_mode(calendar_path), 0600U);
  Calendar const after = calendar();
  ASSERT_EQ(after.events.size(), 2U);
  EXPECT_EQ(after.events[0].uid, before.events[0].uid);
  EXPECT_EQ(after.events[1].uid, before.events[1].uid);
  // 40 tablets last until 23.01.2027, 30 half tablets a day until 12.02.2027.
  EXPECT_EQ(after.events[0].start, "16.01.2027");
  EXPECT_EQ(after.events[1].start, "02.02.2027");
}

TEST_F(OrderCalendarTest, a_save_writes_no_calendar_while_it_is_not_kept) {
  ASSERT_EQ(save("40", "30").end, WriteEnd::Written);
  EXPECT_FALSE(box.exists(storage::kCalendarFileName));
  EXPECT_FALSE(program::order_calendar_on(session.path()));
}

TEST_F(OrderCalendarTest, switched_off_it_is_removed_and_a_later_save_leaves_it_gone) {
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  ASSERT_EQ(program::switch_order_calendar(session.path(), false, session.shown()), "");
  EXPECT_FALSE(box.exists(storage::kCalendarFileName));
  // Switching off what is already gone is no fault.
  EXPECT_EQ(program::switch_order_calendar(session.path(), false, session.shown()), "");
  ASSERT_EQ(save("40", "30").end, WriteEnd::Written);
  EXPECT_FALSE(box.exists(storage::kCalendarFileName));
}

TEST_F(OrderCalendarTest, a_take_back_writes_it_anew_from_the_file_it_restores) {
  ASSERT_EQ(save("40", "30").end, WriteEnd::Written);
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  ASSERT_EQ(calendar().events.at(0).start, "16.01.2027");
  std::optional<program::TakeBackTarget> const target = session.take_back_target(false, 1);
  ASSERT_TRUE(target.has_value());
  program::WriteOutcome const outcome = session.take_back(*target, no_change_question);
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_TRUE(outcome.notes.empty());
  Calendar const restored = calendar();
  ASSERT_EQ(restored.events.size(), 2U);
  EXPECT_EQ(restored.events[0].start, "09.01.2027");
  EXPECT_EQ(restored.events[1].start, "13.01.2027");
}

TEST_F(OrderCalendarTest, a_calendar_that_cannot_be_written_is_told_and_the_save_stands) {
  // A folder in the calendar file's place counts as kept, and no file can replace it.
  ASSERT_EQ(mkdir(calendar_path.c_str(), 0700), 0);
  ASSERT_TRUE(program::order_calendar_on(session.path()));
  program::WriteOutcome const outcome = save("40", "30");
  ASSERT_EQ(outcome.end, WriteEnd::Written) << outcome.error;
  EXPECT_NE(box.read("Tabletten.ini").find("Vorrat1=40\n"), std::string::npos);
  ASSERT_EQ(outcome.notes.size(), 1U);
  EXPECT_EQ(outcome.notes[0].rfind("Die Kalenderdatei kann nicht geschrieben werden:\n" + calendar_path + ": ", 0), 0U)
      << outcome.notes[0];
  EXPECT_TRUE(outcome.notes[0].ends_with("\nTabletten.ini ist trotzdem gespeichert.")) << outcome.notes[0];
  std::string const off = program::switch_order_calendar(session.path(), false, session.shown());
  EXPECT_EQ(off.rfind("Die Kalenderdatei kann nicht entfernt werden:\n", 0), 0U) << off;
}

TEST_F(OrderCalendarTest, a_control_character_of_a_name_is_not_written_into_the_calendar) {
  box.write("Tabletten.ini", "LetztesDatum=14.12.2026\nMedikament1=Ramipril\x01 5 mg\nEinnahme1=1 tgl.\nVorrat1=33\n");
  ASSERT_EQ(session.open().found, program::FileKind::Read);
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  Calendar const read = calendar();
  ASSERT_TRUE(read.parsed);
  ASSERT_EQ(read.events.size(), 1U);
  EXPECT_EQ(read.events[0].summary, "Ramipril\uFFFD 5 mg bestellen");
  EXPECT_EQ(box.read(storage::kCalendarFileName).find('\x01'), std::string::npos);
}

TEST(OrderCalendarText, a_uid_follows_the_name_alone_and_two_rows_of_one_name_get_two) {
  auto const uids = [](std::vector<std::string> const& names, std::string const& stock) {
    program::OpenedSupply shown;
    shown.today = today;
    int n = 0;
    for (std::string const& name : names) {
      program::OpenedSupply::Row row;
      row.n = ++n;
      row.name = name;
      row.dose = "1 tgl.";
      row.figures = supply::input_figures(name, "1 tgl.", stock, today, 0);
      row.plan = supply::row_plan(row.figures, row.lead_days);
      shown.rows.push_back(row);
    }
    std::vector<std::string> found;
    for (Event const& event : read_calendar(program::order_calendar_text(shown, std::time(nullptr))).events) {
      found.push_back(event.uid);
    }
    return found;
  };
  std::vector<std::string> const first = uids({"Ramipril 5 mg", "Ramipril 5 mg", "ASS 100"}, "30");
  ASSERT_EQ(first.size(), 3U);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 3U);
  // Another order and another stock: each name keeps its UID.
  std::vector<std::string> const second = uids({"ASS 100", "Ramipril 5 mg"}, "12");
  ASSERT_EQ(second.size(), 2U);
  EXPECT_EQ(second[0], first[2]);
  EXPECT_EQ(second[1], first[0]);
}

// The desktop's calendar program: an entry of the user's own for text/calendar, which notes the
// address it was handed. GIO learns of the user's folders once a process, so a child asks it.
TEST_F(OrderCalendarTest, the_file_is_handed_to_the_desktops_calendar_program) {
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  Sandbox desktop;
  std::string const marker = desktop.path("geöffnet");
  desktop.write("kalender.sh",
                "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker + ".neu' && mv '" + marker + ".neu' '" + marker + "'\n");
  ASSERT_EQ(chmod(desktop.path("kalender.sh").c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents(desktop.path("daten/applications").c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents(desktop.path("konfig").c_str(), 0700), 0);
  desktop.write("daten/applications/tabletten-testkalender.desktop",
                "[Desktop Entry]\nType=Application\nName=Testkalender\nExec=" + desktop.path("kalender.sh") +
                    " %u\nMimeType=text/calendar;\n");
  desktop.write("konfig/mimeapps.list", "[Default Applications]\ntext/calendar=tabletten-testkalender.desktop\n");
  std::string const opened = testing_support::run_in_child([&] {
    g_setenv("XDG_DATA_HOME", desktop.path("daten").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", desktop.path("konfig").c_str(), TRUE);
    std::string const error = program::open_order_calendar(session.path());
    return error.empty() ? std::string("gestartet") : error;
  });
  ASSERT_EQ(opened, "gestartet");
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!desktop.exists("geöffnet") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(desktop.exists("geöffnet")) << "the calendar program was not started";
  // GIO hands a file on this machine by its path, as %u allows; an address would name the same.
  gchar* const uri = g_filename_to_uri(calendar_path.c_str(), nullptr, nullptr);
  std::string const handed = desktop.read("geöffnet");
  EXPECT_TRUE(handed == calendar_path || handed == uri) << handed;
  g_free(uri);
}

TEST_F(OrderCalendarTest, a_calendar_file_that_is_not_there_cannot_be_opened_and_says_so) {
  std::string const error = program::open_order_calendar(session.path());
  EXPECT_EQ(error.rfind("Die Kalenderdatei kann nicht geöffnet werden:\n" + calendar_path + ": ", 0), 0U) << error;
}

// ---- a real calendar program: khal imports the file into a calendar of its own ----

struct Khal {
  Sandbox home;
  ScopedEnvironment config_home{"XDG_CONFIG_HOME", home.path("config").c_str()};
  ScopedEnvironment khal_data{"XDG_DATA_HOME", home.path("data").c_str()};
  std::string const config = home.path("khal.conf");

  Khal() {
    g_mkdir_with_parents(home.path("kalender").c_str(), 0700);
    home.write("khal.conf", "[calendars]\n[[bestellen]]\npath = " + home.path("kalender") +
                                "\ntype = calendar\n"
                                "[locale]\ntimeformat = %H:%M\ndateformat = %d.%m.%Y\nlongdateformat = %d.%m.%Y\n"
                                "datetimeformat = %d.%m.%Y %H:%M\nlongdatetimeformat = %d.%m.%Y %H:%M\n"
                                "[default]\ndefault_calendar = bestellen\n");
  }

  // khal's output and exit status, with its error output when it fails.
  [[nodiscard]] std::string run(std::vector<std::string> arguments) const {
#ifdef KHAL_PROGRAM
    arguments.insert(arguments.begin(), {KHAL_PROGRAM, "-c", config});
#endif
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    bool const ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status,
                                  &error) != FALSE;
    std::string output = out != nullptr ? out : "";
    std::string const errors = err != nullptr ? err : "";
    g_free(out);
    g_free(err);
    if (!ran) {
      ADD_FAILURE() << "khal does not start: " << error->message;
      g_error_free(error);
      return {};
    }
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << errors;
    return output;
  }

  // khal says nothing of an import that went well.
  void import(std::string const& file) const { EXPECT_EQ(run({"import", "--batch", file}), ""); }

  // The events khal lists from December 2026 to the end of 2027, one line each: date, title, UID.
  [[nodiscard]] std::vector<std::string> events() const {
    std::istringstream lines(
        run({"list", "--day-format", "", "--format", "{start-date} {title} {uid}", "01.12.2026", "31.12.2027"}));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) found.push_back(line);
    }
    return found;
  }
};

TEST_F(OrderCalendarTest, khal_lists_one_event_per_row_on_its_order_by_date_and_updates_them_after_a_save) {
#ifndef KHAL_PROGRAM
  GTEST_SKIP() << "khal was not found when the tests were built";
#endif
  Khal const khal;
  ASSERT_EQ(program::switch_order_calendar(session.path(), true, session.shown()), "");
  Calendar const first = calendar();
  ASSERT_EQ(first.events.size(), 2U);
  khal.import(calendar_path);
  std::string const ramipril = first.events[0].uid;
  std::string const ass = first.events[1].uid;
  EXPECT_EQ(khal.events(), (std::vector<std::string>{"09.01.2027 Ramipril 5 mg bestellen " + ramipril,
                                                     "13.01.2027 ASS 100 bestellen " + ass}));

  ASSERT_EQ(save("40", "30").end, WriteEnd::Written);
  khal.import(calendar_path);
  // The same two events, moved to their new dates, none added.
  EXPECT_EQ(khal.events(), (std::vector<std::string>{"16.01.2027 Ramipril 5 mg bestellen " + ramipril,
                                                     "02.02.2027 ASS 100 bestellen " + ass}));
}

}  // namespace
