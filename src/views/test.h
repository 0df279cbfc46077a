// TVeskTest: a test on screen, which is also the test in memory: a header (the title and the
// count-down while a student takes the test, the config panel otherwise) over a scrolling column
// of questions (TVeskQuestion). It loads a test from the database, either whole for viewing or
// as the stored question set of one attempt, and scores the answers checked in it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "rgn/widgets/scroll_box.h"
#include "rgn/widgets/timer_box.h"
#include "testing/question.h"
#include "testing/test_config_panel.h"
#include "testing/test_data.h"

class Connection;
class TRgnComboBox;
struct TImportedTest;
struct TImportRemark;

// What reading or saving a test came to: Ok, or the message for the user (none when the user
// chose not to save).
struct TTestOutcome {
  bool Ok = false;
  std::string Error;
  explicit operator bool() const { return Ok; }
};

class TVeskTest : public TRgnContainer {
 public:
  static constexpr TArgb kRightColor = 0xFF80C080;  // a chosen correct answer's check box
  static constexpr TArgb kWrongColor = 0xFFC08080;  // a chosen wrong answer's check box
  static constexpr TArgb kAnswerBoxColor = 0xFFE0E0E0;
  static constexpr const char* kMultipleMarker = " (несколько вариантов ответа)";

  // Title and timer in the top row, the question area under them, the config panel over the
  // full width; starts out of testing mode.
  TVeskTest(int width, int height);

  TRgnScrollBox* QuestionArea = nullptr;  // white; its content holds only the questions
  TRgnLabel* TitleLabel = nullptr;        // the test's name in testing mode
  TRgnTimerBox* Timer = nullptr;          // 80 wide: the time left in testing mode
  TVeskTestConfigPanel* ConfigPanel = nullptr;
  int TestId = 0;
  int TestTime = 0;          // minutes
  bool TestingMode = false;  // a student takes the test: answers load unchecked
  TNotifyEvent OnTimeOut;    // the timer ran out or was stopped, with the test as sender
  // The discipline chooser of the window holding the test (the loader), if it has one: a new
  // test written by SaveToDB belongs to its selected discipline (0 when none is selected).
  TRgnComboBox* DisciplineCombo = nullptr;

  // Replaces the content with the test `testId`: every question when accountId < 1 or
  // tryNum < 1 (correct answers checked unless in testing mode), otherwise the stored set of
  // that attempt, whose start is then logged (a failure of the log is ignored). False when the
  // test's row is missing or a database error stops the load (what was built stays). A picture
  // that does not decode is left out and the load goes on. `logStart` false loads an attempt
  // that was started before (continued after a restart) without logging it again.
  bool LoadTest(Connection& connection, int testId, int tryNum, int accountId, bool logStart = true);
  // Builds the questions from fetched rows (numbered from the next position) and adds them.
  void AddLoadedQuestions(const std::vector<TLoadedQuestion>& questions);

  // Replaces the questions by those of a Word document (UTF-8 path) and fills the config panel
  // with its name, questions per set and time. Not Ok, with the message for the user, when the
  // file cannot be opened or is not laid out as a test; the test is then left without
  // questions. `report` receives what the author should look at (by document row).
  TTestOutcome ParseWordTest(const std::string& fileName, std::vector<TImportRemark>* report = nullptr);
  // Shows a test read from a document: the header in the config panel, the questions built.
  void ShowImportedTest(const TImportedTest& test);
  // The test as shown, with the author's edits: texts, groups, pictures and checked answers;
  // the header (config panel) only when `withHeader`, a number that is not one taken as 0.
  TImportedTest ImportedFromView(bool withHeader) const;
  // Writes the questions shown, in one transaction: testId 0 makes a new test of the config
  // panel's header and DisciplineCombo's discipline; otherwise the questions are added to test
  // testId. Ok when written; otherwise nothing was written and Error is the message for the
  // user (no questions, a header number that is not one, no discipline chosen in the
  // DisciplineCombo there is, the database's refusal). A new test
  // whose sets would hold more questions than it has is written only when `confirm`, asked the
  // question, says yes (without `confirm` it is written).
  TTestOutcome SaveToDB(Connection& connection, int testId,
                        const std::function<bool(const std::string& question)>& confirm = {});

  void Clear();  // frees every question
  // Places the question 8 pixels below the lowest one and adds it to the question area.
  TVeskQuestion& AddQuestion(std::unique_ptr<TVeskQuestion> question);
  int QuestionCount() const;
  TVeskQuestion& Questions(int index) const;  // 0-based, in the order added

  // Every checked answer: questions in order, answers in order within each; caller owns the list.
  std::vector<TVeskAnswer*> MarkedAnswers() const;
  // 0..100: each question weighs the same; a question earns right / (correct + wrong chosen).
  // Colours the chosen answers' check boxes right or wrong. A test without questions gives 0.
  int ComputeScore();
  // Ends the attempt once: forgets OnTimeOut, stops the timer and scores. Nothing when the
  // attempt was finished already (the time-out and the finish button may both arrive).
  std::optional<int> Finish();
  bool Finished() const { return finished_; }

  // The keyboard. Every answer of the test, questions in order; the one whose box has the focus
  // (null when none); focusing an answer scrolls it into view.
  std::vector<TVeskAnswer*> AllAnswers() const;
  TVeskAnswer* FocusedAnswer() const;
  void FocusAnswer(TVeskAnswer& answer);
  // Up/Down move the focus to the answer above or below within its question (without a focused
  // answer they scroll a wheel step); PageUp/PageDown scroll the question area by a view less a
  // wheel step, Home/End to its top or bottom. True when the key is one of these.
  bool NavigationKey(int key);
  // Opens the picture enlarged in a window of its own over the screen (picture_window.h).
  void ShowPicture(const TBitmap& picture);

  void SetTestingMode(bool on);
  void SetTestTime(int minutes);  // the timer gets that many minutes, ticking every 1000 ms
  void SetTimerActive(bool on);   // stopping fires OnTimeOut
  void Resize() override;         // applies the current mode again

 private:
  // A click on a picture of the question or of its answers shows it enlarged.
  void WatchPictures(TVeskQuestion& question);
  std::unique_ptr<TVeskQuestion> BuildQuestion(const TLoadedQuestion& row, int number) const;
  void AddQuestions(std::vector<std::unique_ptr<TVeskQuestion>> questions);
  bool finished_ = false;
};

// The mark on the five-point scale: below 50 gives 2, 50..69 gives 3, 70..89 gives 4, else 5.
int MarkFromScore(int score);
