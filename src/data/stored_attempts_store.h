// The stored attempts of a test as plain rows (the keys, the drawn sets, the answers chosen),
// what stands around them (the test's attachments to disciplines, the marks and names of the
// students who took it) and one attempt's heading and answers: what the item analysis, the
// regrade and the attempt sheet read. Read only: each read calls procedures of the server
// (db/procedures/stored_attempts.sql) that administrators, methodists and directors may run;
// any other role's session gets DbError, as does a failed read.
//
// An attempt is a started attempt (a log row with try_num > 0): its questions are the set
// stored for that try, its answers the ones stored for the account, the test and the try. A
// question drawn twice into one set has two slots; the stored answers cannot tell the slots
// apart, so an answer stored k times counts as chosen in the first k slots of its question.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class Connection;

struct TKeyQuestion {
  int Id = 0;
  int Group = 0;     // test_quests.gr_num
  std::string Text;  // as stored
};

struct TKeyAnswer {
  int Id = 0;
  int QuestionId = 0;
  bool IsTrue = false;  // tq_answers.is_true = 1
  std::string Text;
};

struct TStoredAttempt {
  int AccountId = 0;
  int TryNum = 0;
  int TestToId = 0;               // the test-in-discipline its answers were stored under; 0: no answer stored
  std::vector<int> QuestionIds;   // the set's slots
  std::vector<int> AnswerIds;     // the answers stored for it (an id may repeat, see above)
};

struct TTestAttempts {
  int TestId = 0;
  std::string TestName;
  std::string Discipline;  // the name of the test's discipline, empty when it has none
  std::vector<TKeyQuestion> Questions;
  std::vector<TKeyAnswer> Answers;
  std::vector<TStoredAttempt> Attempts;  // by account, then try
};

// A mark of a student who took the test, in one of the disciplines the test is attached to.
struct TMarkRow {
  int AccountId = 0;
  int DisciplineToId = 0;
  std::optional<int> Mark;  // NULL: emptied by staff
};

// What heads an attempt's sheet.
struct TAttemptHeading {
  std::string Student;  // "Фамилия Имя Отчество", the login when there is no name
  std::string TestName, Discipline;
  std::string Started;  // the start's time as "ДД.ММ.ГГГГ ЧЧ:ММ:СС"
};

// A started attempt of one student, for choosing among them.
struct TAttemptStart {
  int TryNum = 0;
  std::string Started;  // as in TAttemptHeading
  bool Finished = false;  // answers are stored for it
};

class TStoredAttemptsStore {
 public:
  explicit TStoredAttemptsStore(Connection& connection) : db_(connection) {}

  // The test, its keys and every started attempt with its set and answers, one statement each
  // whatever the number of attempts (grouped by question: the order of a set's slots is the
  // attempt sheet's business). Nothing when the test has no row.
  std::optional<TTestAttempts> TestAttempts(int testId) const;
  // The test's attachments: test_to id -> discipline_to id.
  std::map<int, int> DisciplinesOfAttachments(int testId) const;
  // The marks rows of the students who started the test, in the disciplines it is attached to.
  std::vector<TMarkRow> MarksOfTakers(int testId) const;
  // The names of the students who started the test, by account.
  std::map<int, std::string> TakerNames(int testId) const;

  // Nothing when the account never started that attempt (no log row with that try > 0).
  std::optional<TAttemptHeading> AttemptHeading(int accountId, int testId, int tryNum) const;
  // The answers stored for the attempt, in the order they were stored.
  std::vector<int> AttemptAnswers(int accountId, int testId, int tryNum) const;
  // The student's started attempts of the test, by number.
  std::vector<TAttemptStart> AttemptsOf(int accountId, int testId) const;

 private:
  Connection& db_;
};
