// At login the journals left on the computer are sorted out before anything is asked: the
// journal of an attempt whose answers the database holds goes without a question; another
// account's journal and a file that is no journal stay untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/db/test_database.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/host/headless_host.h"
#include "rgn/core/screen.h"
#include "screens/attempt_run.h"

namespace {

constexpr int kAccount = 101;     // a demo student
constexpr int kTestTo = 987652;   // no such test_to: these rows are the test's own

class AttemptResumeDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Session.MainConnection);
    Session.AccountId = kAccount;
    Clean();
    Folder = (std::filesystem::temp_directory_path() / ("vesk-resume-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Folder);
    auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});
    Dialogs_ = dialogs.get();
    SetDialogs(std::move(dialogs));
  }
  void TearDown() override {
    SetDialogs(nullptr);
    std::filesystem::remove_all(Folder);
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    Command clean(Session.MainConnection);
    clean.SetSQL("delete from ravn.test_answers_from where id_test_to=:t");
    clean.SetIntegerParam("t", kTestTo);
    clean.Execute();
  }
  std::string Journal(const TAttemptKeys& keys) {
    return TAttemptJournal::Create(Folder, keys).Path();  // closed again, left on disk
  }
  TSession Session;
  THeadlessHost Host{1024, 720};
  TRgnScreen Screen{1024, 720, &Host};
  std::string Folder;
  TScriptedDialogs* Dialogs_ = nullptr;
};

TEST_F(AttemptResumeDb, StoredAttemptsGoWithoutAQuestionOthersStay) {
  TAttemptsStore(Session.MainConnection).SaveAnswers({7}, 2, kAccount, kTestTo);
  const std::string stored = Journal({kAccount, kTestTo, 1, 1, 2, 0});
  const std::string otherAccount = Journal({kAccount + 1, kTestTo, 1, 1, 1, 0});
  const std::string empty = Folder + "/101_5_1.journal";
  std::ofstream{empty};

  TAttemptRun run(Session, Screen, Folder);
  run.JournalFolder = Folder;
  run.ResumeAttempts();

  EXPECT_TRUE(Dialogs_->Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(stored));
  EXPECT_TRUE(std::filesystem::exists(otherAccount));
  EXPECT_TRUE(std::filesystem::exists(empty));
}

}  // namespace
