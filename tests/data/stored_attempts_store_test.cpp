// The attempts a student may ask the sheet of: the started ones by number, with whether their
// answers are stored; a retake's cleared rows and other students' attempts are not among them.
#include "data/stored_attempts_store.h"

#include <gtest/gtest.h>

#include "testing/stored_attempts_fixture.h"

namespace {

class StoredAttemptsStoreDb : public StoredAttemptsFixture {};

TEST_F(StoredAttemptsStoreDb, AStudentsStartedAttemptsAreListedByNumber) {
  MakeTest(2);
  const int student = AddStudent("Ёлкина"), other = AddStudent("Борисов");
  AddAttempt(student, 2, "ab");
  AddAttempt(student, 1, "  ");  // started, nothing chosen: no answer stored
  AddAttempt(other, 3, "aa");
  Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(test_) +
       ", " + std::to_string(student) + ", 0, '2026-05-01 09:00:00')");
  const std::vector<TAttemptStart> attempts = TStoredAttemptsStore(db_).AttemptsOf(student, test_);
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].TryNum, 1);
  EXPECT_EQ(attempts[0].Started, "01.06.2026 10:01:00");
  EXPECT_FALSE(attempts[0].Finished);
  EXPECT_EQ(attempts[1].TryNum, 2);
  EXPECT_TRUE(attempts[1].Finished);
  EXPECT_TRUE(TStoredAttemptsStore(db_).AttemptsOf(student, test_ + 1000000).empty());
}

}  // namespace
