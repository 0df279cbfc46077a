// The journal of a running attempt: what a cut, empty or foreign file reads as, and that what is
// appended is read back, also after a torn record was cut off on reopening.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "screens/attempt_journal.h"

namespace {

const std::string kHeader = "vesk-attempt 2 7 21 2\n";
const TAttemptKeys kKeys{7, 21, 2};
constexpr long long kT = 1700000000;  // a time of the server's clock

TEST(AttemptJournal, ReadsWhatACutOrDamagedFileHolds) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    std::vector<TAnswerChange> changes;
  };
  const std::vector<Case> cases = {
      {"empty file", "", false, {}},
      {"header cut", kHeader.substr(0, 16), false, {}},
      {"header without its line end", kHeader.substr(0, kHeader.size() - 1), false, {}},
      {"another file", "hello world 1 2 3\n", false, {}},
      {"header missing a field", "vesk-attempt 2 7 21\n", false, {}},
      {"header with a field too many", "vesk-attempt 2 7 21 5 2\n", false, {}},
      {"negative account", "vesk-attempt 2 -7 21 2\n", false, {}},
      {"unknown version", "vesk-attempt 3 7 21 2\n", false, {}},
      {"header only", kHeader, true, {}},
      {"two records", kHeader + "101 1 100\n102 1 101\n", true, {{101, true, 100}, {102, true, 101}}},
      {"last record cut in its time", kHeader + "101 1 100\n102 1 1", true, {{101, true, 100}}},
      {"last record without its time", kHeader + "101 1 100\n102 0\n", true, {{101, true, 100}}},
      {"zero-filled tail", kHeader + "101 1 100\n" + std::string(8, '\0'), true, {{101, true, 100}}},
      {"garbage ends the journal", kHeader + "101 1 100\n1x2 1 100\n103 1 100\n", true, {{101, true, 100}}},
      {"state other than 0 or 1", kHeader + "101 2 100\n", true, {}},
      {"empty line", kHeader + "\n101 1 100\n", true, {}},
      // The first version: its discipline, test and deadline are not read, its changes have no time.
      {"first version", "vesk-attempt 1 7 21 5 3 2 1700000000\n101 1\n102 0\n", true,
       {{101, true, std::nullopt}, {102, false, std::nullopt}}},
      {"first version with a timed line", "vesk-attempt 1 7 21 5 3 2 1700000000\n101 1 100\n", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = ParseAttemptJournal(c.text);
    ASSERT_EQ(record.has_value(), c.valid);
    if (!record) continue;
    EXPECT_EQ(record->Keys, kKeys);
    EXPECT_EQ(record->Changes, c.changes);
  }
}

// A journal is the student's file: only changes dated within the time count, a change with no
// date (an older journal) only while the time lasts, and the last change of an answer wins.
TEST(AttemptJournal, OnlyChangesDatedWithinTheTimeCount) {
  const std::string journal = kHeader + "101 1 " + std::to_string(kT - 60) + "\n102 1 " + std::to_string(kT) +
                              "\n101 0 " + std::to_string(kT + 1) + "\n103 1 " + std::to_string(kT + 3600) + "\n";
  const std::string old = "vesk-attempt 1 7 21 5 3 2 " + std::to_string(kT + 9999) + "\n101 1\n102 1\n101 0\n";
  struct Case {
    const char* name;
    std::string text;
    long long now;
    std::map<int, bool> states;
  };
  const Case cases[] = {
      {"within the time", journal, kT - 10, {{101, true}, {102, true}}},
      {"after the time: still only what was dated before it", journal, kT + 7200, {{101, true}, {102, true}}},
      {"an older journal within the time", old, kT - 10, {{101, false}, {102, true}}},
      {"an older journal after the time", old, kT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = ParseAttemptJournal(c.text);
    ASSERT_TRUE(record);
    const std::vector<TAnswerChange> counted = record->CountedChanges(kT, c.now);
    EXPECT_EQ(FinalStates(counted), c.states);
    for (const TAnswerChange& change : counted) EXPECT_TRUE(change.Time && *change.Time <= kT);
  }
}

TEST(AttemptJournal, FolderFollowsXdgStateHome) {
  EXPECT_EQ(AttemptJournalFolder("/s", "/home/a"), "/s/vesk/attempts");
  EXPECT_EQ(AttemptJournalFolder("", "/home/a"), "/home/a/.local/state/vesk/attempts");
  EXPECT_EQ(AttemptJournalFolder("relative", "/home/a"), "/home/a/.local/state/vesk/attempts");
}

class AttemptJournalFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() / ("vesk-journal-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
  }
  void TearDown() override {
    Unmount();
    std::filesystem::remove_all(Dir);
  }
  void Unmount() {
    if (mounted_) ::umount2(Dir.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  bool mounted_ = false;
  std::string Folder() const { return (Dir / "attempts").string(); }
  std::filesystem::path Dir;
};

TEST_F(AttemptJournalFile, AppendedChangesAreReadBackFromAPrivateFile) {
  TAttemptJournal journal = TAttemptJournal::Create(Folder(), kKeys);
  EXPECT_EQ(journal.Path(), Folder() + "/7_21_2.journal");
  journal.Append(101, true, kT);
  journal.Append(101, false, kT + 5);
  struct stat st {};
  ASSERT_EQ(::stat(journal.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ListAttemptJournals(Folder()), std::vector<std::string>{journal.Path()});

  const auto record = ReadAttemptJournal(journal.Path());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Keys, kKeys);
  EXPECT_EQ(record->Changes, (std::vector<TAnswerChange>{{101, true, kT}, {101, false, kT + 5}}));
  journal.Remove();
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/7_21_2.journal"));
  EXPECT_TRUE(ListAttemptJournals(Folder()).empty());
}

// A continued attempt starts its journal afresh with the changes that counted: a torn record
// of the old file is gone and the next change is read back after them.
TEST_F(AttemptJournalFile, ARenewedJournalCarriesTheCountedChanges) {
  std::string path;
  {
    TAttemptJournal journal = TAttemptJournal::Create(Folder(), kKeys);
    journal.Append(101, true, kT);
    path = journal.Path();
  }
  std::ofstream(path, std::ios::app | std::ios::binary) << "10";  // power lost mid-write
  const auto old = ReadAttemptJournal(path);
  ASSERT_TRUE(old);
  TAttemptJournal again = TAttemptJournal::Create(Folder(), kKeys, old->CountedChanges(kT + 60, kT + 1));
  again.Append(102, true, kT + 2);
  const auto record = ReadAttemptJournal(path);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Changes, (std::vector<TAnswerChange>{{101, true, kT}, {102, true, kT + 2}}));
}

TEST_F(AttemptJournalFile, CreatingAgainReplacesTheAttemptsEarlierJournal) {
  TAttemptJournal first = TAttemptJournal::Create(Folder(), kKeys);
  first.Append(101, true, kT);
  TAttemptJournal second = TAttemptJournal::Create(Folder(), kKeys);
  const auto record = ReadAttemptJournal(second.Path());
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->Changes.empty());
  EXPECT_EQ(ListAttemptJournals(Folder()).size(), 1u);
}

// A folder that takes no journal: Create throws with a reason the student can read and leaves
// no file (no half-written ".journal.new"). A full and a read-only disk are small tmpfs mounts
// when the test may mount; a read-only folder is one without write permission otherwise.
TEST_F(AttemptJournalFile, AFolderThatTakesNoJournalGivesTheReasonAndKeepsNoFile) {
  struct Case {
    const char* name;
    std::string reason;  // the start of the reason
    std::function<bool()> prepare;  // false: not possible here
  };
  const auto mountTmpfs = [this](unsigned long flags) {
    std::filesystem::create_directories(Dir);
    if (::mount("tmpfs", Dir.c_str(), "tmpfs", flags, "size=4k") != 0) return false;
    mounted_ = true;
    return true;
  };
  const std::vector<Case> cases = {
      {"a file where the folder goes", "не удаётся создать папку " + Folder(),
       [this] {
         std::filesystem::create_directories(Dir);
         std::ofstream(Folder()) << "x";
         return true;
       }},
      {"a full disk", "нет места на диске",
       [&] {
         if (!mountTmpfs(0)) return false;
         std::filesystem::create_directories(Folder());
         std::ofstream((Dir / "filler").string()) << std::string(64 * 1024, 'x');  // as much as fits
         return true;
       }},
      {"a read-only disk", "диск доступен только для чтения", [&] { return mountTmpfs(MS_RDONLY); }},
      {"a folder without write permission", "нет прав на запись в папку " + Folder(),
       [this] {
         if (::geteuid() == 0) return false;  // root writes anyway
         std::filesystem::create_directories(Folder());
         std::filesystem::permissions(Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unmount();
    std::filesystem::remove_all(Dir);
    if (!c.prepare()) {
      std::cout << "not checked here: " << c.name << "\n";
      continue;
    }
    try {
      TAttemptJournal::Create(Folder(), kKeys);
      ADD_FAILURE() << "a journal was made";
    } catch (const std::system_error& error) {
      const std::string reason = JournalFailureReason(error, Folder());
      EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << reason;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(Folder(), ec)) {
      EXPECT_TRUE(std::filesystem::is_empty(Folder(), ec)) << "a file was left behind";
    }
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all, ec);
  }
  Unmount();
}

}  // namespace
