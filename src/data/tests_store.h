// The tests: the list of every test with the number of questions it holds, deleting one (its
// questions, answers and pictures go with it by the schema's cascades), and reading one test
// with its questions (viewing) or one attempt's stored set, for loading into the test view.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/rows.h"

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
  // More than one of its answers is right: an attempt's load says so without the key.
  bool Several = false;
};

struct TLoadedTestHeader {
  int Id = 0;
  std::string Name;  // tests.test_name
  std::string Note;  // tests.test_note
  int QCount = 0;    // questions per set
  int Time = 0;      // minutes
};

struct TLoadedTest {
  TLoadedTestHeader Header;
  std::vector<TLoadedQuestion> Questions;
};

// A test's settings as the editor shows and stores them.
struct TTestSettings {
  int Id = 0;
  std::string Name;       // tests.test_name, at most 255 characters
  std::string Note;       // tests.test_note, the description
  int QCount = 0;         // questions per set
  int Time = 0;           // minutes
  int Tries = 0;          // attempts a student has (tests.try_count)
  int QuestionCount = 0;  // questions the test holds
  int Attempts = 0;       // attempts logged
};

// Ids of questions and answers whose text staff corrected after a moment.
struct TChangedTexts {
  std::set<int> Questions, Answers;
};

// Whether a load shows every question of the test (viewing) or one attempt's stored set.
inline bool IsAttempt(int tryNum, int accountId) { return accountId >= 1 && tryNum >= 1; }

class TTestsStore {
 public:
  explicit TTestsStore(Connection& connection) : db_(connection) {}

  // Every test by name: its row and question_count.
  std::unique_ptr<TQueryRows> TestRows() const;
  bool TestExists(int testId) const;
  // Every test for a listing, by name: id, name, discipline (name), discipline_id, questions.
  TTextTable TestTable() const;
  // Deletes the test with its questions, answers and plan attachments; refused (DbError, nothing
  // deleted) while students' attempts of it are logged.
  void DeleteTest(int testId) const;

  // Correcting a test (administrators and methodists; any other role gets DbError). A question
  // or an answer that attempts used keeps its id and cannot be removed, nor its question take a
  // new answer: those writes are refused with the reason (DbError, nothing written). Texts keep
  // one placeholder character (code 1) per picture, where the picture stands.
  //
  // The questions of the test in kTestParam (id, qtext, shown: the text with "[рис.]" for each
  // picture, gr_num, answers, right, pictures, used) and the answers of the question in
  // kQuestionParam (id, atext, shown, is_true, pictures, used).
  static constexpr const char* kTestParam = "id_test";
  static constexpr const char* kQuestionParam = "id_question";
  std::unique_ptr<TQueryRows> QuestionRows() const;
  std::unique_ptr<TQueryRows> AnswerRows() const;
  // Nothing when the test has no row.
  std::optional<TTestSettings> Settings(int testId) const;
  // Stores Name, Note, QCount, Time and Tries of `settings`; refused with the limit named when one is
  // out of it.
  void SaveSettings(int testId, const TTestSettings& settings) const;
  void SaveQuestionText(int questionId, const std::string& text) const;
  // Stores the answer's text and key; true when the key changed (the regrade must name it).
  bool SaveAnswer(int answerId, const std::string& text, bool right) const;
  // A new question without answers in group `group` (0 to 1000); its id.
  int AddQuestion(int testId, const std::string& text, int group) const;
  // The new answer's id.
  int AddAnswer(int questionId, const std::string& text, bool right) const;
  void DeleteAnswer(int answerId) const;
  void DeleteQuestion(int questionId) const;
  // A picture (the bytes of a PNG, JPEG or BMP file) added at the end of the text of a question
  // or an answer no attempt used; every picture of one removed with its places. Refused with the
  // reason for an item attempts used.
  enum class TItemKind { Question = 0, Answer = 1 };
  void AddPicture(TItemKind kind, int itemId, std::string bytes) const;
  void RemovePictures(TItemKind kind, int itemId) const;
  // The questions and answers of the test whose text was corrected after the account started
  // the attempt (administrators, methodists and directors, who read attempt sheets).
  TChangedTexts TextsChangedSince(int accountId, int testId, int tryNum) const;

  // The test's row and its questions (viewing) or the attempt's set (IsAttempt), in the
  // server's order, each question with its pictures and answers, a question drawn twice into a
  // set twice. Two selects whatever the size of the test. False when the test has no row (and
  // then no questions either). Throws DbError.
  bool FetchTest(int testId, int tryNum, int accountId, TLoadedTest& test) const;
  // The session's student's attempt `tryNum` at the test of plan row test_to `testToId`, as the
  // server gives it in one call (attempt_load): its set in the drawn order, the
  // answers without their key (IsTrue 0, Several said) until the server finished the attempt,
  // with the key after. False when the test has no row. Throws DbError (an attempt the student
  // did not start included).
  bool FetchAttempt(int testToId, int tryNum, TLoadedTest& test) const;
  // Starts the session's student's next attempt at the test of `testToId` (attempt_begin: the
  // server claims attempt `expectedTry` and logs the start; the sets were drawn when the number
  // was asked for, or are drawn now)
  // and returns it as FetchAttempt reads it, in the same call. A refusal (no attempt left, a
  // mark, another desk claimed the attempt) is a DbError with the server's words.
  TLoadedTest BeginAttempt(int testToId, int expectedTry) const;

 private:
  Connection& db_;
};
