// The rows of one test as the database holds them, fetched in a fixed number of statements
// whatever the size of the test: the test; its questions (or the question set of one attempt);
// the pictures of those questions; their answers; the answers' pictures. Each question carries
// its own pictures and answers, in the order in which a query per question would return them
// (by id), and a question drawn twice into a set appears twice.
#pragma once

#include <string>
#include <vector>

class Connection;

struct TLoadedPicture {
  int Letter = 0;     // 1-based character position in the text where the picture stands
  std::string Image;  // the stored bytes (BMP as written by the import; PNG and JPEG too)
};

struct TLoadedAnswer {
  int Id = 0;
  std::string Text;
  int IsTrue = 0;  // tq_answers.is_true: 1 marks a correct answer
  std::vector<TLoadedPicture> Pictures;
};

struct TLoadedQuestion {
  int Id = 0;
  std::string Text;
  std::vector<TLoadedPicture> Pictures;
  std::vector<TLoadedAnswer> Answers;
};

struct TLoadedTestHeader {
  int Id = 0;
  std::string Name;  // tests.test_name
  std::string Note;  // tests.test_note
  int QCount = 0;    // questions per set
  int Time = 0;      // minutes
};

// Whether a load shows every question of the test (viewing) or one attempt's stored set.
inline bool IsAttempt(int tryNum, int accountId) { return accountId >= 1 && tryNum >= 1; }

struct TLoadedTest {
  TLoadedTestHeader Header;
  std::vector<TLoadedQuestion> Questions;
};

// The test's row and its questions (viewing) or the attempt's set, in the server's order, each
// question with its pictures and answers. Two statements. False when the test has no row (and
// then no questions either). Throws DbError.
bool FetchTest(Connection& connection, int testId, int tryNum, int accountId, TLoadedTest& test);
// The questions alone, as FetchTest gives them.
std::vector<TLoadedQuestion> FetchTestQuestions(Connection& connection, int testId, int tryNum,
                                                int accountId);

// The start of an attempt: its row in log_test_passing (the attempt counter reads these).
// Throws DbError. LoadTest writes it after loading an attempt and ignores a failure.
void LogAttemptStart(Connection& connection, int testId, int tryNum, int accountId);
