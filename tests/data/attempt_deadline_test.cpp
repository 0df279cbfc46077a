// The deadline of an attempt comes from the server's clock and the logged start, whatever the
// computer's clock says; an attempt is stored once its answers are in the database.
#include <gtest/gtest.h>

#include "platform/db/test_database.h"
#include "data/attempts_store.h"

namespace {

constexpr int kAccount = 101;    // a demo student
constexpr int kTest = 987653;    // no such test: these rows are the test's own
constexpr int kTestTo = 987653;

class AttemptDeadlineDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Db);
    Clean();
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    Run("delete from ravn.log_test_passing where id_test=" + std::to_string(kTest));
    Run("delete from ravn.test_answers_from where id_test_to=" + std::to_string(kTestTo));
  }
  void Run(const std::string& sql) {
    Command command(Db);
    command.SetSQL(sql);
    command.Execute();
  }
  long long ServerNow() {
    Query now(Db);
    now.SetSQL("select Unix_Timestamp(Now()) as N");
    now.Open();
    return now.FieldByName("N").AsLargeInt();
  }
  Connection Db;
};

TEST_F(AttemptDeadlineDb, TheLoggedStartPlusTheTestsTimeLessTheServersNow) {
  struct Case {
    const char* name;
    const char* startedAgo;  // interval before the server's now; null: no log row
    int tryNum;
    int minutes;
    long long secondsLeft;
  };
  const Case cases[] = {
      {"started ten minutes ago", "10 minute", 1, 30, 20 * 60},
      {"started before the time", "45 minute", 2, 30, 0},
      {"not logged: the whole time", nullptr, 3, 30, 30 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.startedAgo)
      Run("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values(" +
          std::to_string(kTest) + ", " + std::to_string(kAccount) + ", " + std::to_string(c.tryNum) +
          ", Now() - interval " + c.startedAgo + ")");
    const long long before = ServerNow();
    const TServerDeadline deadline = TAttemptsStore(Db).Deadline(kTest, kAccount, c.tryNum, c.minutes);
    EXPECT_GE(deadline.Now, before);
    EXPECT_LE(deadline.Now, before + 1);
    EXPECT_NEAR(double(deadline.SecondsLeft()), double(c.secondsLeft), 1.0);
    if (c.secondsLeft > 0) {
      EXPECT_EQ(deadline.Deadline - deadline.Now, deadline.SecondsLeft());
    }
  }
}

// The time starts when the student presses OK on the loaded test: the attempt's log row takes
// the server's time of that moment, so a wait at the message costs nothing and a restart reads
// the same deadline. Other attempts keep their start.
TEST_F(AttemptDeadlineDb, TheClockStartsWhenTheStudentIsReady) {
  Run("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values(" + std::to_string(kTest) +
      ", " + std::to_string(kAccount) + ", 1, Now() - interval 10 minute), (" + std::to_string(kTest) + ", " +
      std::to_string(kAccount) + ", 2, Now() - interval 10 minute)");
  const TServerDeadline started = TAttemptsStore(Db).StartClock(kTest, kAccount, 2, 30);
  EXPECT_NEAR(double(started.SecondsLeft()), 30.0 * 60, 1.0);
  const TServerDeadline later = TAttemptsStore(Db).Deadline(kTest, kAccount, 2, 30);
  EXPECT_EQ(later.Deadline, started.Deadline);
  EXPECT_NEAR(double(TAttemptsStore(Db).Deadline(kTest, kAccount, 1, 30).SecondsLeft()), 20.0 * 60, 1.0);
}

TEST_F(AttemptDeadlineDb, AnAttemptIsStoredWhenItsAnswersAre) {
  EXPECT_FALSE(TAttemptsStore(Db).Stored(kAccount, kTestTo, 1));
  TAttemptsStore(Db).SaveAnswers({5}, 1, kAccount, kTestTo);
  EXPECT_TRUE(TAttemptsStore(Db).Stored(kAccount, kTestTo, 1));
  EXPECT_FALSE(TAttemptsStore(Db).Stored(kAccount, kTestTo, 2));
}

}  // namespace
