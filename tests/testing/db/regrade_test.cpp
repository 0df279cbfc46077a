// The regrade against the test database: the students were scored with answer a correct in
// every question; then the key of question 3 was corrected in the database (b is right, a is
// not). Named as corrected, the two answers give the old scores back: the dry run lists without
// writing, the applied run changes, empties and inserts marks in one go and keeps the ones
// staff set by hand, and a second run finds nothing to write.
#include "testing/regrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/db/db_error.h"
#include "testing/stored_attempts_fixture.h"

namespace {

class RegradeDb : public StoredAttemptsFixture {
 protected:
  void FixKeyOfLastQuestion() {
    Exec("update ravn.tq_answers set is_true=(id=" + std::to_string(answers_[2][1]) +
         ") where id_quest=" + std::to_string(questions_[2]));
  }
  std::vector<int> Fixed() const { return {answers_[2][0], answers_[2][1]}; }
  TRegradePlan Plan(const std::vector<int>& fixed) {
    const std::optional<TRegradeInput> input = ReadRegradeInput(db_, test_);
    EXPECT_TRUE(input);
    return PlanRegrade(input->Rows, fixed, input->DisciplineOfTestTo, input->Marks);
  }
};

TEST_F(RegradeDb, KeyFixedInTheDatabaseRescoresAttemptsAndMarks) {
  MakeTest(3);
  struct TStudent {
    const char* Name;
    std::vector<const char*> Tries;
    int Mark;   // on record before: -1 no row, 0 emptied
    int After;  // expected after the applied regrade, the same way
    TMarkAction Action;
  };
  const std::vector<TStudent> students = {
      {"Ёлкина", {"aaa"}, 5, 3, TMarkAction::Change},             // 100 -> 67
      {"Борисов", {"bbb", "aab"}, 3, 5, TMarkAction::Change},     // the best try: 67 -> 100
      {"Власова", {"abb"}, -1, 3, TMarkAction::Insert},           // 33 -> 67
      {"Гусев", {"abb"}, 5, 5, TMarkAction::KeptByHand},          // 33 -> 67, but staff gave 5
      {"Дёмина", {"aa "}, 3, 3, TMarkAction::None},               // 67 either way
      {"Ершов", {"a a"}, 3, 0, TMarkAction::Empty},               // 67 -> 33
      {"Жукова", {"abb"}, 0, 3, TMarkAction::Insert},             // emptied while failing: filled
      {"Зуева", {"aab"}, 0, 0, TMarkAction::KeptByHand},          // staff emptied a passing mark
      {"Иванова", {"a a"}, 0, 0, TMarkAction::None},              // fails either way
  };
  std::vector<int> accounts;
  for (const TStudent& s : students) {
    accounts.push_back(AddStudent(s.Name));
    for (std::size_t t = 0; t < s.Tries.size(); ++t) AddAttempt(accounts.back(), int(t) + 1, s.Tries[t]);
    if (s.Mark >= 0) SetMark(accounts.back(), s.Mark);
  }
  FixKeyOfLastQuestion();

  const TRegradePlan first = Plan(Fixed());
  ASSERT_EQ(first.Attempts.size(), students.size() + 1);
  EXPECT_EQ(first.Attempts[0].OldScore, 100);
  EXPECT_EQ(first.Attempts[0].NewScore, 67);
  ASSERT_EQ(first.Marks.size(), students.size());
  for (std::size_t i = 0; i < students.size(); ++i) {
    SCOPED_TRACE(students[i].Name);
    EXPECT_EQ(first.Marks[i].AccountId, accounts[i]);
    EXPECT_EQ(first.Marks[i].Action, students[i].Action);
    EXPECT_EQ(MarkOf(accounts[i]), students[i].Mark);  // nothing written yet
  }
  const std::optional<TRegradeInput> input = ReadRegradeInput(db_, test_);
  const std::vector<std::string> lines = RegradeLines(first, input->Names);
  for (const std::string& expected :
       {"Исправлены ключи ответов: " + std::to_string(answers_[2][0]) + " (теперь неверный), " +
            std::to_string(answers_[2][1]) + " (теперь верный).",
        "Гусев Анна Петровна (" + std::to_string(accounts[3]) + "), дисциплина " + std::to_string(disTo_) +
            ": оценка 5 изменена вручную, оставлена (по тесту 2 -> 3)",
        "Ёлкина Анна Петровна (" + std::to_string(accounts[0]) + "), попытка 1: балл 100 -> 67, оценка 5 -> 3"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;

  ApplyRegrade(db_, first);
  for (std::size_t i = 0; i < students.size(); ++i) EXPECT_EQ(MarkOf(accounts[i]), students[i].After) << students[i].Name;

  // Again, with the same answers named or none: nothing to write, the hand-set marks still listed.
  for (const std::vector<int>& fixed : {Fixed(), std::vector<int>{}}) {
    const TRegradePlan again = Plan(fixed);
    EXPECT_FALSE(again.Writes());
    EXPECT_EQ(again.Marks[3].Action, TMarkAction::KeptByHand);
  }
  for (const TRegradeAttempt& a : Plan({}).Attempts) EXPECT_EQ(a.OldScore, a.NewScore);
}

// The second of two changes fails: the server refuses its mark (out of TINYINT), or staff
// set that student's mark after the plan was made. The first change is rolled back too.
TEST_F(RegradeDb, AFailedApplyLeavesEveryMark) {
  MakeTest(3);
  const int first = AddStudent("Жукова"), second = AddStudent("Зуева");
  AddAttempt(first, 1, "aaa");
  AddAttempt(second, 1, "aaa");
  FixKeyOfLastQuestion();
  struct TCase {
    const char* Name;
    std::function<void(TRegradePlan&)> Spoil;
    int SecondAfter;
  } cases[] = {
      {"refused", [](TRegradePlan& plan) { plan.Marks[1].After = 1000; }, 5},
      {"changed meanwhile", [&](TRegradePlan&) { SetMark(second, 4); }, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetMark(first, 5);
    SetMark(second, 5);
    TRegradePlan plan = Plan(Fixed());
    ASSERT_EQ(plan.Marks.size(), 2u);
    ASSERT_EQ(plan.Marks[0].Action, TMarkAction::Change);
    ASSERT_EQ(plan.Marks[1].Action, TMarkAction::Change);
    c.Spoil(plan);
    EXPECT_ANY_THROW(ApplyRegrade(db_, plan));
    EXPECT_EQ(MarkOf(first), 5);
    EXPECT_EQ(MarkOf(second), c.SecondAfter);
  }
}

// Two staff regrade the same test at once: both plans insert the same student's mark and change
// another's; the second to write is refused in plain words, with nothing of its own written.
TEST_F(RegradeDb, ARegradeThatMeetsAnotherSaysTheMarksWereChanged) {
  MakeTest(3);
  const int changed = AddStudent("Жукова"), inserted = AddStudent("Зуева");
  AddAttempt(changed, 1, "aaa");
  AddAttempt(inserted, 1, "abb");
  SetMark(changed, 5);
  FixKeyOfLastQuestion();
  for (const bool insertFirst : {true, false}) {
    SCOPED_TRACE(insertFirst ? "the inserted mark meets a duplicate" : "the changed mark is no longer expected");
    Exec("delete from ravn.marks where id_account=" + std::to_string(inserted));
    SetMark(changed, 5);
    const TRegradePlan mine = Plan(Fixed()), theirs = Plan(Fixed());
    ASSERT_EQ(mine.Marks.size(), 2u);
    ASSERT_EQ(mine.Marks[0].Action, TMarkAction::Change);
    ASSERT_EQ(mine.Marks[1].Action, TMarkAction::Insert);
    // The other one's write lands first: only its insert, or only its change.
    TRegradePlan other = theirs;
    other.Marks[insertFirst ? 0 : 1].Action = TMarkAction::None;
    ApplyRegrade(db_, other);
    const int changedBefore = MarkOf(changed), insertedBefore = MarkOf(inserted);
    try {
      ApplyRegrade(db_, mine);
      ADD_FAILURE() << "the second regrade wrote";
    } catch (const DbError& error) {
      EXPECT_STREQ(error.what(), "Оценки уже изменены другим пользователем: ничего не записано. Пересчитайте оценки заново.");
    }
    EXPECT_EQ(MarkOf(changed), changedBefore);
    EXPECT_EQ(MarkOf(inserted), insertedBefore);
  }
}

}  // namespace
