#include "ui/HistoryBox.h"

#include <algorithm>
#include <string>

#include "program/SaveRecord.h"
#include "program/TableTexts.h"
#include "supply/SupplyFileName.h"
#include "ui/WindowTexts.h"
#include "widgets/Dialog.h"
#include "widgets/LineList.h"
#include "widgets/PartRow.h"
#include "widgets/PushButton.h"
#include "widgets/TextLine.h"

namespace ui {
namespace {

using namespace history_texts;
using Record = program::HistoryRecord;

Record const* numbered(program::History const& history, std::size_t number) {
  auto const found = std::find_if(history.records.begin(), history.records.end(),
                                  [number](Record const& record) { return record.number == number; });
  return found != history.records.end() ? &*found : nullptr;
}

std::string joined(std::vector<std::string> const& parts) {
  std::string text;
  for (std::string const& part : parts) {
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

std::string record_line(program::History const& history, Record const& record) {
  std::string line = record.when + "  ";
  if (record.kind == Record::Kind::TakenBack) {
    line += std::string(kTakenBack) + ": ";
    Record const* taken = numbered(history, record.takes_back);
    if (taken == nullptr) {
      line += texts::kOlderSave;
    } else {
      line += texts::taken_back(taken->kind == Record::Kind::TakenBack, taken->when);
      if (!taken->changes.empty()) line += " (" + joined(taken->changes) + ")";
    }
    return line;
  }
  line += record.changes.empty() ? std::string(program::texts::kNoChange) : joined(record.changes);
  return line;
}

class HistoryBox {
 public:
  HistoryBox(widgets::Form& form, HistoryRequest const& request)
      : request_(request),
        dialog_(form, "HistoryBox", texts::kHistoryName, texts::kClose),
        damage_(dialog_, "HistoryBox_damage"),
        empty_(dialog_, "HistoryBox_empty"),
        list_(dialog_, "HistoryBox_list", texts::kHistoryList, 680, 320),
        actions_(dialog_),
        take_back_(actions_, "HistoryBox_take_back", kTakeBack),
        undo_(actions_, "HistoryBox_undo", kUndoTakeBack) {
    dialog_.set_description(texts::history_description());
    take_back_.on_click([this] { act(false); });
    undo_.on_click([this] { act(true); });
    show();
  }

  void run() { dialog_.run(); }

 private:
  // The record pressed is the one the button's tooltip names.
  void act(bool undo) {
    if (request_.take_back) request_.take_back(undo, undo ? named_redo_ : named_take_back_);
    show();
  }

  void show() {
    program::History const history = request_.read();
    damage_.set_text(history_damage_note(history));
    empty_.set_text(history.records.empty() ? kNothingRecorded : "");
    list_.set_lines(history_lines(history));
    Record const* to_take_back = program::record_to_take_back(history);
    named_take_back_ = to_take_back != nullptr ? to_take_back->number : 0;
    take_back_.set_enabled(to_take_back != nullptr);
    if (to_take_back != nullptr) {
      take_back_.set_tooltip(texts::take_back_tip(false, to_take_back->when));
    } else {
      take_back_.set_tooltip(history.records.empty() ? kNothingToTakeBack : kAllTakenBack);
    }
    Record const* to_redo = program::take_back_to_redo(history);
    named_redo_ = to_redo != nullptr ? to_redo->number : 0;
    undo_.set_visible(to_redo != nullptr);
    if (to_redo != nullptr) {
      undo_.set_tooltip(texts::take_back_tip(true, to_redo->when));
    }
  }

  HistoryRequest const& request_;
  widgets::Dialog dialog_;
  widgets::TextLine damage_;
  widgets::TextLine empty_;
  widgets::LineList list_;
  widgets::PartRow actions_;
  widgets::PushButton take_back_;
  widgets::PushButton undo_;
  // The numbers of the records the buttons name, as last shown.
  std::size_t named_take_back_ = 0;
  std::size_t named_redo_ = 0;
};

}  // namespace

std::vector<std::string> history_lines(program::History const& history) {
  std::vector<std::string> lines;
  lines.reserve(history.records.size());
  for (auto record = history.records.rbegin(); record != history.records.rend(); ++record) {
    lines.push_back(record_line(history, *record));
  }
  return lines;
}

std::string history_damage_note(program::History const& history) {
  if (history.file.kind == program::FileKind::Unreadable) {
    return texts::unreadable_history(history.file.reason);
  }
  if (history.unreadable == 0) return {};
  return program::texts::unreadable_records(history.unreadable);
}

void show_history(widgets::Form& form, HistoryRequest const& request) { HistoryBox(form, request).run(); }

}  // namespace ui
