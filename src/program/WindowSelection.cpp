#include "program/WindowSelection.h"

#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "handles/GLibPtr.h"
#include "program/BuildFacts.h"
#include "storage/FileDescriptor.h"
#include "storage/SupplyFolder.h"

namespace program {

namespace {

// The path with every link and "." and ".." resolved: of the file where it exists, else of its
// folder, else the path as given. A supply file need not exist yet for a window to show it.
std::optional<std::string> real_path(char const* path) {
  std::unique_ptr<char, decltype(&std::free)> const resolved(realpath(path, nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string resolved_path(std::string const& path) {
  if (std::optional<std::string> file = real_path(path.c_str())) return std::move(*file);
  std::string const folder = storage::folder_of(path);
  std::optional<std::string> const resolved_folder = real_path(folder.empty() ? "." : folder.c_str());
  if (!resolved_folder) return path;
  return *resolved_folder + (resolved_folder->ends_with('/') ? "" : "/") + path.substr(folder.size());
}

// What a symbolic link names; nullopt when it cannot be read.
std::optional<std::string> link_target(std::string const& link) {
  std::array<char, PATH_MAX + 1> target{};
  ssize_t const length = readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  return std::string(target.data(), static_cast<std::size_t>(length));
}

// The real user of a process, from the "Uid:" line of its status file. Not the owner of its
// folder in /proc: that is root for a process that changed its user. Read without streams,
// which the window's start would otherwise set up for this alone.
std::optional<uid_t> real_user(std::string const& status_file) {
  storage::FileDescriptor const file(open(status_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string text;
  std::array<char, 4096> chunk{};
  ssize_t length = 0;
  while ((length = read(file.get(), chunk.data(), chunk.size())) > 0)
    text.append(chunk.data(), static_cast<std::size_t>(length));
  std::size_t const line = text.find("\nUid:");
  if (line == std::string::npos) return std::nullopt;
  char const* const first = text.c_str() + line + 5;
  char* end = nullptr;
  unsigned long const user = std::strtoul(first, &end, 10);
  if (end == first) return std::nullopt;
  return static_cast<uid_t>(user);
}

}  // namespace

std::string window_selection_name(std::string const& supply_file) {
  std::string const path = resolved_path(supply_file);
  handles::GFreePtr<gchar> const digest(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar const*>(path.data()), path.size()));
  return std::string(kAppId) + ".Window." + digest.get();
}

std::string raise_message_name() { return std::string(kAppId) + ".Raise"; }

bool owner_believed(OwnerClaim const& claim, std::optional<ProcessIdentity> const& claimed_process,
                    ThisProcess const& self) {
  // A claim of this very process is false: this process owns no window yet when it asks.
  if (claim.pid <= 0 || claim.pid == self.pid) return false;
  if (claim.host.empty() || claim.host != self.host) return false;
  if (!claimed_process || self.identity.program_file.empty()) return false;
  return *claimed_process == self.identity;
}

std::optional<ProcessIdentity> process_identity(long pid) {
  if (pid <= 0) return std::nullopt;
  std::string const folder = "/proc/" + std::to_string(pid);
  std::optional<uid_t> const user = real_user(folder + "/status");
  if (!user) return std::nullopt;
  std::optional<std::string> program_file = link_target(folder + "/exe");
  if (!program_file) return std::nullopt;
  return ProcessIdentity{.program_file = std::move(*program_file), .user = *user};
}

ThisProcess this_process() {
  std::array<char, HOST_NAME_MAX + 1> host{};
  std::string host_name;
  if (gethostname(host.data(), host.size() - 1) == 0) host_name = host.data();
  long const pid = getpid();
  return {.pid = pid,
          .host = std::move(host_name),
          .identity = process_identity(pid).value_or(ProcessIdentity{.program_file = {}, .user = getuid()})};
}

}  // namespace program
