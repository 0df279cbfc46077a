// The regrade against the test database: a key of question 3 moves from answer a to answer b;
// the dry run lists without writing, the applied run changes, empties and inserts marks in one
// go and keeps a mark staff set by hand, and a second run finds nothing to change.
#include "testing/regrade_store.h"

#include <gtest/gtest.h>

#include "testing/stored_attempts_fixture.h"

namespace {

class RegradeDb : public StoredAttemptsFixture {};

TEST_F(RegradeDb, KeyFixRescoresAttemptsAndMarks) {
  MakeTest(3);
  struct TStudent {
    const char* Name;
    const char* Choice;
    int Mark;  // on record before; -1 none
    int After;  // expected after the applied regrade; -1 none, 0 emptied
    TMarkAction Action;
  };
  const std::vector<TStudent> students = {
      {"Ёлкина", "aaa", 5, 3, TMarkAction::Change},      // 100 -> 67
      {"Борисов", "aab", 3, 5, TMarkAction::Change},     // 67 -> 100
      {"Власова", "abb", -1, 3, TMarkAction::Insert},    // 33 -> 67
      {"Гусев", "abb", 5, 5, TMarkAction::KeptByHand},   // computed 2, but staff gave 5
      {"Дёмина", "aa ", 3, 3, TMarkAction::None},        // 67 either way
      {"Ершов", "a a", 3, 0, TMarkAction::Empty},        // 67 -> 33
  };
  std::vector<int> accounts;
  for (const TStudent& s : students) {
    accounts.push_back(AddStudent(s.Name));
    AddAttempt(accounts.back(), 1, s.Choice);
    if (s.Mark >= 0) SetMark(accounts.back(), s.Mark);
  }
  const std::vector<TKeyFix> fixes = {{answers_[2][0], false}, {answers_[2][1], true}};
  auto plan = [&](const TRegradeInput& input) {
    std::vector<TKeyAnswer> keys = input.Rows.Answers;
    for (TKeyAnswer& key : keys)
      for (const TKeyFix& fix : fixes)
        if (key.Id == fix.AnswerId) key.IsTrue = fix.IsTrue;
    return PlanRegrade(input.Rows, keys, input.DisciplineOfTestTo, input.Marks);
  };

  const std::optional<TRegradeInput> input = ReadRegradeInput(db_, test_);
  ASSERT_TRUE(input);
  const TRegradePlan first = plan(*input);
  ASSERT_EQ(first.Attempts.size(), students.size());
  EXPECT_EQ(first.Attempts[0].OldScore, 100);
  EXPECT_EQ(first.Attempts[0].NewScore, 67);
  ASSERT_EQ(first.Marks.size(), students.size());
  for (std::size_t i = 0; i < students.size(); ++i) {
    SCOPED_TRACE(students[i].Name);
    EXPECT_EQ(first.Marks[i].AccountId, accounts[i]);
    EXPECT_EQ(first.Marks[i].Action, students[i].Action);
    EXPECT_EQ(MarkOf(accounts[i]), students[i].Mark);  // nothing written yet
  }
  const std::vector<std::string> lines = RegradeLines(first, input->Names);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Гусев Анна Петровна (" + std::to_string(accounts[3]) + "), дисциплина " +
                          std::to_string(disTo_) + ": оценка 5 изменена вручную, оставлена (по тесту 2 -> 3)"),
            lines.end());

  ApplyRegrade(db_, test_, fixes, first);
  for (std::size_t i = 0; i < students.size(); ++i) EXPECT_EQ(MarkOf(accounts[i]), students[i].After) << students[i].Name;
  EXPECT_EQ(Int("select is_true from ravn.tq_answers where id=" + std::to_string(answers_[2][1])), 1);

  // Again, with the keys as they now stand: nothing to write, the hand-set mark still listed.
  const std::optional<TRegradeInput> again = ReadRegradeInput(db_, test_);
  const TRegradePlan second = PlanRegrade(again->Rows, again->Rows.Answers, again->DisciplineOfTestTo, again->Marks);
  EXPECT_FALSE(second.Writes());
  EXPECT_EQ(second.Marks[3].Action, TMarkAction::KeptByHand);
  for (const TRegradeAttempt& a : second.Attempts) EXPECT_EQ(a.OldScore, a.NewScore);
}

TEST_F(RegradeDb, AFailedApplyLeavesEveryMarkAndKey) {
  MakeTest(2);
  const int account = AddStudent("Жукова");
  AddAttempt(account, 1, "ab");
  SetMark(account, 3);
  const std::optional<TRegradeInput> input = ReadRegradeInput(db_, test_);
  std::vector<TKeyAnswer> keys = input->Rows.Answers;
  for (TKeyAnswer& key : keys) key.IsTrue = key.Id == answers_[1][1] || key.Id == answers_[0][0];
  TRegradePlan plan = PlanRegrade(input->Rows, keys, input->DisciplineOfTestTo, input->Marks);
  ASSERT_EQ(plan.Marks.at(0).Action, TMarkAction::Change);
  // A mark the server refuses (out of TINYINT) after the key fix was written: all rolled back.
  plan.Marks[0].After = 1000;
  EXPECT_ANY_THROW(ApplyRegrade(db_, test_, {{answers_[1][1], true}}, plan));
  EXPECT_EQ(MarkOf(account), 3);
  EXPECT_EQ(Int("select is_true from ravn.tq_answers where id=" + std::to_string(answers_[1][1])), 0);
}

}  // namespace
