#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/FileOperations.h"
#include "storage/History.h"
#include "window/WindowFixture.h"

namespace window_testing {
namespace {

// Where the file is saved, and a fault while saving: the window shows a "Fehler" box naming the
// file and the reason, stays in edit mode with the input, and the file on disk is unchanged.
class SaveFaultTest : public WindowTest {
 protected:
  // Opens the filled file, edits a stock, makes `fault` happen, and presses "Speichern".
  void save_with_fault(std::function<void()> const& fault) {
    write_file(directory + "Tabletten.ini", fixture("filled.ini"));
    auto& w = open();
    before_ = w.SavedValues();
    w.Button_Bearbeiten.click();
    w.row(1).Edit_Vorrat.set_text("77");
    fault();
    w.Button_Bearbeiten.click();
    window_ = &w;
  }

  // What a refused save leaves where the file was.
  struct OnDisk {
    enum Kind { File, Nothing, Directory } kind;
    std::string content;  // the file's
  };

  void expect_refused(std::string const& reason, OnDisk const& on_disk) {
    ui::TForm_Tabletten& w = *window_;
    std::string const path = directory + "Tabletten.ini";
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0],
              (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + path + ": " + reason}));
    expect_editing(w);
    EXPECT_EQ(w.row(1).Edit_Vorrat.text(), "77");
    EXPECT_EQ(w.SavedValues(), before_);
    EXPECT_EQ(w.Label_Altdatum.caption(), "01.12.2026");
    switch (on_disk.kind) {
      case OnDisk::Nothing:
        EXPECT_FALSE(std::filesystem::exists(path));
        if (!std::filesystem::exists(directory)) return;
        break;
      case OnDisk::Directory: EXPECT_TRUE(std::filesystem::is_directory(path)); break;
      case OnDisk::File: EXPECT_EQ(read_file(path), on_disk.content); break;
    }
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".Tabletten.ini")) << entry.path();
    }
  }

  static void write_file(std::string const& path, std::string const& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  ui::TForm_Tabletten* window_ = nullptr;
  storage::SavedValues before_;
};

// A file in a directory that may not be written is saved into itself; only a new file is refused.
TEST_F(SaveFaultTest, a_read_only_directory_saves_its_file_in_place_and_refuses_a_new_one) {
  write_supply_file(fixture("filled.ini"));
  auto& w = open();
  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("77");
  ::chmod(box.dir().c_str(), 0555);
  w.Button_Bearbeiten.click();
  expect_viewing(w);
  // Only the history, a new file there, is refused.
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].text.find(storage::kHistoryFileName), std::string::npos) << messages[0];
  EXPECT_NE(supply_file().find("Vorrat1=77\nVorlauf1=7\n"), std::string::npos);

  ::chmod(box.dir().c_str(), 0777);
  std::filesystem::remove(box.path("Tabletten.ini"));
  auto& first_start = open();
  messages.clear();
  ::chmod(box.dir().c_str(), 0555);
  first_start.row(1).Edit_M.set_text("Neu");
  first_start.row(1).ListBox_M.select(3);
  first_start.row(1).Edit_Vorrat.set_text("5");
  first_start.Button_Bearbeiten.click();
  ::chmod(box.dir().c_str(), 0777);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" +
                                                box.path("Tabletten.ini") + ": Keine Berechtigung\nDer Ordner „" +
                                                without_end(box.dir()) + "“ kann nicht beschrieben werden."}));
  expect_editing(first_start);
  EXPECT_EQ(box.listing(), "");
}

// A program folder the user may not write and that holds no file sends the file to the user's
// data folder, which only the first save makes, for the user alone.
TEST_F(SaveFaultTest, a_first_save_into_the_data_folder_makes_it_for_the_user_alone) {
  ::chmod(box.dir().c_str(), 0555);
  std::string const data_file = data_home + "/tabletten/Tabletten.ini";
  auto& w = open();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].text, "Tabletten.ini nicht gefunden\nBitte Daten eingeben und speichern");
  EXPECT_EQ(w.SupplyFilePath(), data_file);
  EXPECT_EQ(home_box.listing(), "") << "reading made a folder";

  messages.clear();
  w.row(1).Edit_M.set_text("Eisen");
  w.row(1).ListBox_M.select(3);
  w.row(1).Edit_Vorrat.set_text("20");
  w.Button_Bearbeiten.click();
  EXPECT_TRUE(messages.empty()) << messages.front();
  expect_viewing(w);
  EXPECT_EQ(read_file(data_file),
            "LetztesDatum=14.12.2026\nMedikament1=Eisen\nEinnahme1=1 tgl.\nVorrat1=20\nVorlauf1=7\n");
  for (std::string const& folder : {home_box.path("daten"), data_home, data_home + "/tabletten"}) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_mode & 07777, 0700U) << folder;
  }
  EXPECT_EQ(box.listing(), "");

  // The next opening reads the file back from there.
  today += 1.0;
  switch_away_and_back();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(shown(w, 1), (ShownRow{"Eisen", "1 tgl.", "19", "19", "03.01.2027", clYellow}));
}

// A readable file in a program folder the user may not write is the user's file: it is shown,
// and a save it cannot take names the folder.
TEST_F(SaveFaultTest, a_read_only_program_folder_shows_its_file_and_a_failed_save_names_the_folder) {
  write_supply_file(fixture("filled.ini"));
  ::chmod(box.path("Tabletten.ini").c_str(), 0444);
  ::chmod(box.dir().c_str(), 0555);
  auto& w = open();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(w.SupplyFilePath(), box.path("Tabletten.ini"));
  EXPECT_EQ(shown(w, 1), filled_row(1));
  EXPECT_EQ(shown(w, 3), filled_row(3));

  w.Button_Bearbeiten.click();
  w.row(1).Edit_Vorrat.set_text("77");
  w.Button_Bearbeiten.click();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0],
            (Message{"Fehler", "Tabletten.ini kann nicht gespeichert werden:\n" + box.path("Tabletten.ini") +
                                   ": Die Datei ist schreibgeschützt\nDer Ordner „" + without_end(box.dir()) +
                                   "“ kann nicht beschrieben werden."}));
  expect_editing(w);
  EXPECT_EQ(supply_file(), fixture("filled.ini"));
  EXPECT_EQ(box.listing(), "Tabletten.ini ");
  EXPECT_EQ(home_box.listing(), "");
}

TEST_F(SaveFaultTest, a_full_disk) {
  SmallFileSystem disk(std::size_t{64} * 1024);
  RecordProperty("real_full_disk", disk.mounted() ? "yes" : "no");
  if (disk.mounted()) {
    directory = disk.dir();
    save_with_fault([&] { disk.fill(); });
  } else {
    // No file system of our own here: the write reports the full disk instead.
    storage::FileOperations full_disk = storage::file_operations();
    full_disk.write = [](int, void const*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    std::optional<storage::ReplacedFileOperations> fault;
    save_with_fault([&] { fault.emplace(full_disk); });
  }
  expect_refused("Auf dem Gerät ist kein Speicherplatz mehr verfügbar", {OnDisk::File, fixture("filled.ini")});
}

// Once the fault is gone, the next "Speichern" saves the input that was kept.
TEST_F(SaveFaultTest, a_failed_save_keeps_the_input_until_a_save_succeeds) {
  std::optional<storage::ReplacedFileOperations> replaced;
  auto const system_call_fault = [&replaced](void (*inject)(storage::FileOperations&)) {
    return [&replaced, inject] {
      storage::FileOperations faulty = storage::file_operations();
      inject(faulty);
      replaced.emplace(faulty);
    };
  };
  auto const system_calls_restored = [&replaced] { replaced.reset(); };
  OnDisk const file_as_read{OnDisk::File, fixture("filled.ini")};
  struct Case {
    char const* fault;
    std::function<void()> make, remove;
    std::size_t questions;  // whether to overwrite a file changed since it was read
    char const* reason;
    OnDisk on_disk;
  };
  std::vector<Case> const cases = {
      {"fsync", system_call_fault([](storage::FileOperations& o) { o.fsync = [](int) { return errno = EIO, -1; }; }),
       system_calls_restored, 0, "Eingabe-/Ausgabefehler", file_as_read},
      {"rename", system_call_fault([](storage::FileOperations& o) {
         o.rename = [](char const*, char const*) { return errno = EXDEV, -1; };
       }),
       system_calls_restored, 0, "Ungültiger Link über Gerätegrenzen hinweg", file_as_read},
      // A device that takes nothing and reports no error must not keep the save waiting forever.
      {"write taking nothing", system_call_fault([](storage::FileOperations& o) {
         o.write = [](int, void const*, size_t) -> ssize_t { return 0; };
       }),
       system_calls_restored, 0, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar", file_as_read},
      // The file vanished with its directory: the change question is answered with overwriting it.
      {"the directory vanished",
       [&] { std::filesystem::remove_all(box.dir()); },
       [&] { std::filesystem::create_directory(box.dir()); },
       1,
       "Datei oder Verzeichnis nicht gefunden",
       {OnDisk::Nothing, ""}},
      {"a directory in place of the file",
       [&] {
         std::filesystem::remove(box.path("Tabletten.ini"));
         std::filesystem::create_directory(box.path("Tabletten.ini"));
       },
       [&] { std::filesystem::remove(box.path("Tabletten.ini")); },
       0,
       "Ist ein Verzeichnis",
       {OnDisk::Directory, ""}},
  };
  answer = Overwrite;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.fault);
    messages.clear();
    questions.clear();
    save_with_fault(c.make);
    EXPECT_EQ(questions.size(), c.questions);
    expect_refused(c.reason, c.on_disk);

    c.remove();
    messages.clear();
    window_->Button_Bearbeiten.click();
    EXPECT_TRUE(messages.empty()) << messages.front();
    expect_viewing(*window_);
    EXPECT_NE(read_file(directory + "Tabletten.ini").find("Vorrat1=77\nVorlauf1=7\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace window_testing
