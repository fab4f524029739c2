#pragma once

#include <string>
#include <string_view>

// The calendar file of order-by dates beside the supply file: it is there while the user has it
// kept, and each write replaces it whole.
namespace storage {

// The calendar file's name, in the supply file's folder.
inline constexpr std::string_view kCalendarFileName = "Tabletten-Bestelltage.ics";

// Where the calendar file of the supply file at `supply_path` lies.
std::string calendar_file_path(std::string const& supply_path);

// Whether anything has the calendar file's name, a link to nowhere included: its being there is
// the user's choice to keep it.
bool calendar_file_there(std::string const& path);

// Replaces the file at `path` whole with `text`, for the user alone (0600), never half-written.
// Empty when done, else the file's shown path, ": " and a German reason.
[[nodiscard]] std::string write_calendar_file(std::string const& path, std::string_view text);

// Removes the file at `path`; one that is not there is no fault. Empty when done, else the
// file's shown path, ": " and a German reason.
[[nodiscard]] std::string remove_calendar_file(std::string const& path);

}  // namespace storage
