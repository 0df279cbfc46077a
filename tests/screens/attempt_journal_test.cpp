// The journal of a running attempt: what a cut, empty or foreign file reads as, and that what is
// appended is read back, also after a torn record was cut off on reopening.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screens/attempt_journal.h"

namespace {

const std::string kHeader = "vesk-attempt 1 7 21 5 3 2 1700000000\n";
const TAttemptKeys kKeys{7, 21, 5, 3, 2, 1700000000};

TEST(AttemptJournal, ReadsWhatACutOrDamagedFileHolds) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    std::vector<TAnswerChange> changes;
  };
  const std::vector<Case> cases = {
      {"empty file", "", false, {}},
      {"header cut", kHeader.substr(0, 20), false, {}},
      {"header without its line end", kHeader.substr(0, kHeader.size() - 1), false, {}},
      {"another file", "hello world 1 2 3 4 5 6\n", false, {}},
      {"header missing a field", "vesk-attempt 1 7 21 5 3 2\n", false, {}},
      {"negative account", "vesk-attempt 1 -7 21 5 3 2 1700000000\n", false, {}},
      {"header only", kHeader, true, {}},
      {"two records", kHeader + "101 1\n102 1\n", true, {{101, true}, {102, true}}},
      {"last record cut in its number", kHeader + "101 1\n10", true, {{101, true}}},
      {"last record without its line end", kHeader + "101 1\n102 0", true, {{101, true}}},
      {"zero-filled tail", kHeader + "101 1\n" + std::string(8, '\0'), true, {{101, true}}},
      {"garbage ends the journal", kHeader + "101 1\n1x2 1\n103 1\n", true, {{101, true}}},
      {"state other than 0 or 1", kHeader + "101 2\n", true, {}},
      {"empty line", kHeader + "\n101 1\n", true, {}},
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

TEST(AttemptJournal, LastChangeOfAnAnswerWins) {
  const auto record = ParseAttemptJournal(kHeader + "101 1\n102 1\n101 0\n103 1\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->FinalStates(), (std::map<int, bool>{{101, false}, {102, true}, {103, true}}));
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
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Folder() const { return (Dir / "attempts").string(); }
  std::filesystem::path Dir;
};

TEST_F(AttemptJournalFile, AppendedChangesAreReadBackFromAPrivateFile) {
  TAttemptJournal journal = TAttemptJournal::Create(Folder(), kKeys);
  EXPECT_EQ(journal.Path(), Folder() + "/7_21_2.journal");
  journal.Append(101, true);
  journal.Append(101, false);
  struct stat st {};
  ASSERT_EQ(::stat(journal.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ListAttemptJournals(Folder()), std::vector<std::string>{journal.Path()});

  const auto record = ReadAttemptJournal(journal.Path());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Keys, kKeys);
  EXPECT_EQ(record->Changes, (std::vector<TAnswerChange>{{101, true}, {101, false}}));
  journal.Remove();
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/7_21_2.journal"));
  EXPECT_TRUE(ListAttemptJournals(Folder()).empty());
}

TEST_F(AttemptJournalFile, ReopeningCutsATornRecordSoTheNextOneCounts) {
  std::string path;
  {
    TAttemptJournal journal = TAttemptJournal::Create(Folder(), kKeys);
    journal.Append(101, true);
    path = journal.Path();
  }
  std::ofstream(path, std::ios::app | std::ios::binary) << "10";  // power lost mid-write
  TAttemptJournal again = TAttemptJournal::Reopen(path);
  again.Append(102, true);
  const auto record = ReadAttemptJournal(path);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Changes, (std::vector<TAnswerChange>{{101, true}, {102, true}}));
}

TEST_F(AttemptJournalFile, CreatingAgainReplacesTheAttemptsEarlierJournal) {
  TAttemptJournal first = TAttemptJournal::Create(Folder(), kKeys);
  first.Append(101, true);
  TAttemptJournal second = TAttemptJournal::Create(Folder(), kKeys);
  const auto record = ReadAttemptJournal(second.Path());
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->Changes.empty());
  EXPECT_EQ(ListAttemptJournals(Folder()).size(), 1u);
}

}  // namespace
