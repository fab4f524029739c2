#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/FileAccess.h"
#include "storage/SupplyFile.h"
#include "support/FileBytes.h"
#include "support/Fixtures.h"
#include "support/OutcomeDescriptions.h"
#include "support/RunInChild.h"
#include "support/Sandbox.h"

namespace {

using namespace storage;
using testing_support::ChildUser;
using testing_support::describe;
using testing_support::hex;
using testing_support::kOrdinaryUserId;
using testing_support::read_file;
using testing_support::run_in_child;
using testing_support::Sandbox;

// The file found is longer than the one saved, so a save in place must also cut it.
constexpr std::string_view kOldFile =
    "LetztesDatum=01.03.2026\n"
    "Medikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=49\n"
    "Medikament2=Vitamin D\nEinnahme2=½ tgl.\nVorrat2=20\n";
constexpr std::string_view kNewFile =
    "LetztesDatum=05.03.2026\nMedikament1=Blutdruck 5 mg\nEinnahme1=1 tgl.\nVorrat1=45\nVorlauf1=7\n";

SavedValues new_values() {
  SavedValues values;
  values.at(1, RowField::Medikament) = "Blutdruck 5 mg";
  values.at(1, RowField::Einnahme) = "1 tgl.";
  values.at(1, RowField::Vorrat) = "45";
  return values;
}

// Every extended attribute of what `path` leads to, ACLs included.
std::string attributes_of(std::string const& path) {
  std::string names(4096, '\0');
  ssize_t const length = ::listxattr(path.c_str(), names.data(), names.size());
  if (length < 0) return "?";
  names.resize(static_cast<std::size_t>(length));
  std::set<std::string> sorted;
  for (std::size_t start = 0; start < names.size();) {
    std::size_t const end = names.find('\0', start);
    sorted.insert(names.substr(start, end - start));
    start = end + 1;
  }
  std::string text;
  for (std::string const& name : sorted) {
    std::string value(4096, '\0');
    ssize_t const size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    text += " " + name + "=" + hex(value);
  }
  return text;
}

std::string stat_facts(struct stat const& status) {
  char const* const type = S_ISREG(status.st_mode)    ? "file"
                           : S_ISDIR(status.st_mode)  ? "directory"
                           : S_ISLNK(status.st_mode)  ? "link"
                           : S_ISFIFO(status.st_mode) ? "fifo"
                           : S_ISCHR(status.st_mode)  ? "character device"
                                                      : "other";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  std::string text = std::string(type) + " mode " + mode + " owner " + std::to_string(status.st_uid) + ":" +
                     std::to_string(status.st_gid) + " links " + std::to_string(status.st_nlink);
  if (S_ISCHR(status.st_mode)) {
    text += " device " + std::to_string(major(status.st_rdev)) + "," + std::to_string(minor(status.st_rdev));
  }
  return text;
}

// What a save could change about one name in the sandbox.
struct Entry {
  std::string facts;                   // type, mode, owner, links, device, link target and what it leads to, attributes
  std::optional<std::string> content;  // regular files
  ino_t inode = 0;
};

std::map<std::string, Entry> entries_of(Sandbox const& box) {
  std::map<std::string, Entry> entries;
  for (auto const& item : std::filesystem::recursive_directory_iterator(box.dir())) {
    std::string const path = item.path().string();
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) continue;
    Entry entry;
    entry.facts = stat_facts(own);
    entry.inode = own.st_ino;
    if (S_ISLNK(own.st_mode)) {
      entry.facts += " -> " + std::filesystem::read_symlink(item.path()).string();
      struct stat target {};
      entry.facts += ::stat(path.c_str(), &target) == 0 ? " (" + stat_facts(target) + ")" : " (dangling)";
    }
    entry.facts += attributes_of(path);
    if (S_ISREG(own.st_mode)) entry.content = read_file(path);
    entries.emplace(path.substr(box.dir().size()), entry);
  }
  return entries;
}

// The entries as text; the inodes of `replaced` names are left out, since a save in one step
// gives the file a new one.
std::string render(std::map<std::string, Entry> const& entries, std::set<std::string> const& replaced) {
  std::string text;
  for (auto const& [name, entry] : entries) {
    text += name + ": " + entry.facts;
    if (!replaced.contains(name)) text += " inode " + std::to_string(entry.inode);
    if (entry.content) {
      text += " content " + std::to_string(entry.content->size()) + " bytes #" +
              std::to_string(std::hash<std::string>{}(*entry.content));
    }
    text += "\n";
  }
  return text;
}

void give_to_ordinary_user(std::string const& path, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), kOrdinaryUserId, kOrdinaryUserId), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// What the child reports: the load, the save over what the load saw and, when that does not
// save, the save over whatever is there.
std::string load_and_save(std::string const& path) {
  SavedValues values;
  LoadResult const loaded = LoadSupplyFile(path, values);
  SaveResult const saved = SaveSupplyFile(path, "05.03.2026", new_values(), loaded.snapshot);
  std::string report = "load: " + describe(loaded) + "\nsave: " + describe(saved) + "\n";
  if (!saved.ok()) {
    report += "save over anything: " + describe(SaveSupplyFile(path, "05.03.2026", new_values(), std::nullopt));
  }
  return report;
}

struct FileKind {
  char const* kind;
  std::function<void(Sandbox const&)> make;  // puts the kind at Tabletten.ini
  ChildUser user;                            // who loads and saves
  char const* unreadable;                    // the load's reason, nullptr when it loads
  char const* refused;                       // the save's reason, nullptr when it saves
  std::set<std::string> saved_names;         // the names that show the new content once saved
  bool in_place;                             // the file keeps its inode
};

// Each kind of thing at the supply file's path, loaded and then saved over what the load saw:
// the outcome of both, and afterwards everything in the directory as it was, but for the new
// content where the save succeeded. Loading never blocks, a failed save changes nothing, a
// successful one keeps owner, mode, ACL, attributes and links, and no temporary file remains.
TEST(FileKinds, load_and_save_each_kind_of_thing_at_the_path) {
  if (::geteuid() != 0) GTEST_SKIP() << "makes device nodes and files of other owners: needs root";
  auto const old_file = [](Sandbox const& box) { box.write("Tabletten.ini", kOldFile); };
  std::string const big_file = std::string(kOldFile) + std::string(kMaxSupplyFileSize - kOldFile.size(), '\n');

  std::vector<FileKind> const kinds = {
      {"FIFO",
       [](Sandbox const& box) { ASSERT_EQ(::mkfifo(box.path("Tabletten.ini").c_str(), 0666), 0); },
       ChildUser::Same,
       "Keine gewöhnliche Datei",
       "Keine gewöhnliche Datei",
       {},
       false},
      {"link to /dev/zero",
       [](Sandbox const& box) { ASSERT_EQ(::symlink("/dev/zero", box.path("Tabletten.ini").c_str()), 0); },
       ChildUser::Same,
       "Keine gewöhnliche Datei",
       "Keine gewöhnliche Datei",
       {},
       false},
      {"link to a device node",
       [](Sandbox const& box) {
         ASSERT_EQ(::mknod(box.path("nulldevice").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         ASSERT_EQ(::symlink("nulldevice", box.path("Tabletten.ini").c_str()), 0);
       },
       ChildUser::Same,
       "Keine gewöhnliche Datei",
       "Keine gewöhnliche Datei",
       {},
       false},
      {"directory",
       [](Sandbox const& box) {
         ASSERT_EQ(::mkdir(box.path("Tabletten.ini").c_str(), 0755), 0);
         box.write("Tabletten.ini/inhalt", kOldFile);
       },
       ChildUser::Same,
       "Ist ein Verzeichnis",
       "Ist ein Verzeichnis",
       {},
       false},
      {"file larger than 1 MiB",
       [&](Sandbox const& box) { box.write("Tabletten.ini", big_file + "\n"); },
       ChildUser::Same,
       "Die Datei ist größer als 1 MiB",
       "Die Datei ist größer als 1 MiB",
       {},
       false},
      {"file of exactly 1 MiB",
       [&](Sandbox const& box) { box.write("Tabletten.ini", big_file); },
       ChildUser::Same,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       false},
      {"file holding a NUL byte",
       [](Sandbox const& box) { box.write("Tabletten.ini", std::string(kOldFile) + '\0' + "\n"); },
       ChildUser::Same,
       "enthält Nullbytes",
       "enthält Nullbytes",
       {},
       false},
      {"file in UTF-16 after a byte-order mark",
       [](Sandbox const& box) { box.write("Tabletten.ini", testing_support::read_fixture("utf16le.ini")); },
       ChildUser::Same,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       false},
      {"file without a write bit, saved as root",
       [&](Sandbox const& box) {
         old_file(box);
         ASSERT_EQ(::chmod(box.path("Tabletten.ini").c_str(), 0444), 0);
       },
       ChildUser::Same,
       nullptr,
       "Die Datei ist schreibgeschützt",
       {},
       false},
      {"file without read permission",
       [&](Sandbox const& box) {
         old_file(box);
         give_to_ordinary_user(box.path("Tabletten.ini"), 0200);
       },
       ChildUser::Ordinary,
       "Keine Berechtigung",
       "Keine Berechtigung",
       {},
       false},
      {"file of another owner and group, saved as root",
       [&](Sandbox const& box) {
         old_file(box);
         give_to_ordinary_user(box.path("Tabletten.ini"), 0640);
       },
       ChildUser::Same,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       false},
      {"two hard links",
       [&](Sandbox const& box) {
         old_file(box);
         ASSERT_EQ(::link(box.path("Tabletten.ini").c_str(), box.path("zweiter-name.ini").c_str()), 0);
       },
       ChildUser::Same,
       nullptr,
       nullptr,
       {"Tabletten.ini", "zweiter-name.ini"},
       true},
      {"ACL and extended attribute",
       [&](Sandbox const& box) {
         old_file(box);
         std::string const path = box.path("Tabletten.ini");
         ASSERT_EQ(std::system(("setfacl -m u:65534:rw '" + path + "'").c_str()), 0);
         ASSERT_GT(::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), 0);
         ASSERT_EQ(::setxattr(path.c_str(), "user.herkunft", "Apotheke", 8, 0), 0);
       },
       ChildUser::Same,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       false},
      {"writable file in a read-only directory",
       [&](Sandbox const& box) {
         old_file(box);
         give_to_ordinary_user(box.path("Tabletten.ini"), 0644);
         ASSERT_EQ(::chmod(box.dir().c_str(), 0555), 0);
       },
       ChildUser::Ordinary,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       true},
      {"directory that cannot be listed (0333)",
       [&](Sandbox const& box) {
         old_file(box);
         give_to_ordinary_user(box.path("Tabletten.ini"), 0644);
         ASSERT_EQ(::chmod(box.dir().c_str(), 0333), 0);
       },
       ChildUser::Ordinary,
       nullptr,
       nullptr,
       {"Tabletten.ini"},
       false},
  };

  for (FileKind const& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    Sandbox box;
    kind.make(box);
    if (HasFatalFailure()) return;
    std::string const path = box.path("Tabletten.ini");
    struct stat found {};
    bool const regular = ::stat(path.c_str(), &found) == 0 && S_ISREG(found.st_mode);
    std::string const old_content = regular ? read_file(path) : std::string();
    auto const before = entries_of(box);

    std::string const error = kind.refused != nullptr ? "Failed: " + path + ": " + kind.refused : std::string();
    std::string expected_report = "load: ";
    expected_report += kind.unreadable != nullptr ? std::string("Unreadable: ") + kind.unreadable + ", Unreadable"
                                                  : "Loaded, " + describe(FileSnapshot::of_contents(old_content));
    expected_report += "\nsave: ";
    expected_report += kind.refused != nullptr ? error + "\nsave over anything: " + error
                                               : "Saved, " + describe(FileSnapshot::of_contents(kNewFile)) + "\n";
    EXPECT_EQ(run_in_child([&] { return load_and_save(path); }, kind.user), expected_report);

    auto expected = before;
    for (std::string const& name : kind.saved_names) expected.at(name).content = std::string(kNewFile);
    std::set<std::string> const replaced = kind.in_place ? std::set<std::string>() : kind.saved_names;
    EXPECT_EQ(render(entries_of(box), replaced), render(expected, replaced));
  }
}

}  // namespace
