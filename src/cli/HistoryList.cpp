#include "cli/HistoryList.h"

#include <vector>

#include "program/ExitCode.h"
#include "program/SafeText.h"
#include "program/TableTexts.h"
#include "storage/DisplayPath.h"

namespace cli {
namespace {

using namespace program::texts;

std::string shown_path(std::string_view path) {
  return program::safe_to_show(storage::display_path(std::string(path)));
}

std::string_view kind_word(storage::HistoryRecord::Kind kind) {
  switch (kind) {
    case storage::HistoryRecord::Kind::Save: return kSaved;
    case storage::HistoryRecord::Kind::TakenBack: return kTakenBack;
  }
  return {};
}

// What was taken comes first: it happened before the save that changed the rest.
void add_record_lines(storage::HistoryRecord const& record, std::vector<std::vector<std::string>>& lines) {
  std::string const number = std::to_string(record.number);
  std::string const when = program::safe_to_show(record.when);
  std::string const kind(kind_word(record.kind));
  for (std::string const& taken : record.taken)
    lines.push_back({number, when, std::string(kTaken), program::safe_to_show(taken)});
  if (record.kind == storage::HistoryRecord::Kind::TakenBack) {
    lines.push_back({number, when, kind, "nimmt Nr. " + std::to_string(record.takes_back) + " zurück"});
  }
  for (std::string const& change : record.changes) lines.push_back({number, when, kind, program::safe_to_show(change)});
  if (record.changes.empty() && record.kind == storage::HistoryRecord::Kind::Save) {
    lines.push_back({number, when, kind, std::string(kNoChange)});
  }
}

std::string unreadable_line(std::size_t unreadable) { return unreadable_records(unreadable) + ".\n"; }

}  // namespace

std::string history_list_text(storage::History const& history, std::string_view path) {
  std::string text = "Verlauf: " + shown_path(path) + "\n\n";
  if (history.records.empty()) {
    text += "Keine lesbaren Einträge.\n";
  } else {
    std::vector<std::vector<std::string>> lines = {
        {std::string(kNumberHead), std::string(kWhenHead), std::string(kKindHead), std::string(kChangeHead)}};
    for (storage::HistoryRecord const& record : history.records) add_record_lines(record, lines);
    text += table_text(lines, {Align::Right, Align::Left, Align::Left, Align::Left});
  }
  if (history.unreadable > 0) {
    text += '\n';
    text += unreadable_line(history.unreadable);
  }
  return text;
}

CommandOutput history_list(storage::History const& history, std::string_view path) {
  switch (history.file.kind) {
    case storage::FileState::Kind::Missing:
      return {program::ExitCode::Ok, "Noch kein Verlauf: " + shown_path(path) + "\n", {}};
    case storage::FileState::Kind::Unreadable:
      return {program::ExitCode::UsageOrSupplyError,
              {},
              std::string(storage::kHistoryFileName) + " kann nicht gelesen werden: " + shown_path(path) + ": " +
                  program::safe_to_show(history.file.reason) + "\n"};
    case storage::FileState::Kind::Read: break;
  }
  return {program::ExitCode::Ok, history_list_text(history, path), {}};
}

}  // namespace cli
