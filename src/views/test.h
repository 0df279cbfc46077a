// TVeskTest: a test on screen, the view over a test model (testing/test_model.h): a header (the
// title and the count-down while a student takes the test, the score and mark once it is
// finished, the config panel otherwise) over a scrolling column of questions (TVeskQuestion). It
// loads a test through its model, either whole for viewing or as the stored question set of one
// attempt, and shows the verdict the model gives on the answers checked in it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rgn/widgets/scroll_box.h"
#include "rgn/widgets/timer_box.h"
#include "testing/test_model.h"
#include "views/question.h"
#include "views/test_config_panel.h"

class Connection;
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
  // Where the timer stood, once the attempt is finished: "Балл: 83 из 100, оценка 4".
  TRgnLabel* ResultLabel = nullptr;       // kResultWidth wide, right-aligned
  static constexpr int kResultWidth = 260;
  TVeskTestConfigPanel* ConfigPanel = nullptr;
  // What is shown: the test's id and header, every question's key, whether the attempt ended.
  TTestModel Model;
  int TestTime = 0;          // minutes
  bool TestingMode = false;  // a student takes the test: answers load unchecked
  TNotifyEvent OnTimeOut;    // the timer ran out or was stopped, with the test as sender

  // Replaces the content with the test `testId` as the model reads it (TTestModel::Load), for
  // staff: every question when accountId < 1 or tryNum < 1 (correct answers checked unless in
  // testing mode), otherwise the stored set of that student's attempt. False, with no
  // questions, when the test's row is missing or a database error stops the load. A picture that
  // does not decode is left out and the load goes on.
  bool LoadTest(Connection& connection, int testId, int tryNum, int accountId);
  // The same for the session's student's attempt as the server gives it (TTestModel::LoadAttempt):
  // no answer is known as right until the server finished the attempt.
  bool LoadAttempt(Connection& connection, int testToId, int tryNum);
  // The same for an attempt read already (TTestsStore::BeginAttempt); false without its test's row.
  bool ShowAttempt(TLoadedTest attempt);
  // Builds the questions from fetched rows (numbered from the next position) and adds them; the
  // model keys them from the rows.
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
  // panel's header in the discipline `disciplineId` (the loader's choice); otherwise the
  // questions are added to test testId, whose discipline stays. Ok when written (Model.TestId is
  // then the test's id); otherwise nothing was written and Error is the message for the user (no
  // questions, a header number that is not one, no discipline for a new test, the database's
  // refusal). A new test whose sets would hold more questions than it has is written only when
  // `confirm`, asked the question, says yes (without `confirm` it is written).
  TTestOutcome SaveToDB(Connection& connection, int testId, int disciplineId,
                        const std::function<bool(const std::string& question)>& confirm = {});

  void Clear();  // frees every question and empties the model
  // Places the question 8 pixels below the lowest one and adds it to the question area; the
  // model keys it as the question says (its answers' ids, CorrectIds the correct ones).
  TVeskQuestion& AddQuestion(std::unique_ptr<TVeskQuestion> question);
  int QuestionCount() const;
  TVeskQuestion& Questions(int index) const;  // 0-based, in the order added

  // Every checked answer: questions in order, answers in order within each; caller owns the list.
  std::vector<TVeskAnswer*> MarkedAnswers() const;
  // The ids of the checked answers of each question, in answer order: what the model scores.
  std::vector<std::vector<int>> ChosenAnswers() const;
  // The model's verdict on the answers checked now (ScoreAttempt); paints nothing.
  TAttemptScore Verdict() const;
  // Colours the chosen answers' check boxes as `verdict` judged them, right or wrong; the others
  // keep their colour.
  void ShowVerdict(const TAttemptScore& verdict);
  // Ends the attempt once: forgets OnTimeOut, stops the timer, asks the model for the verdict
  // and shows it for review: the chosen answers coloured, the score and mark in place of the
  // timer, each question's credit under it, and every answer's check box read-only, so the
  // screen keeps showing what was scored. Nothing when the attempt was finished already (the
  // time-out and the finish button may both arrive).
  std::optional<TAttemptScore> Finish();
  // Ends the attempt the same way when its key is not at hand (the server could not score it):
  // the answers read-only as chosen, uncoloured, and `note` in place of the timer. False when it
  // was finished already.
  bool FinishWithoutKey(const std::string& note);
  bool Finished() const { return Model.Finished(); }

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
  // The score, the mark and the questions' credits of a finished attempt; the questions are
  // laid out again under their grown heights.
  void ShowResult(const TAttemptScore& verdict);
  // The end common to both finishes: the model finished, the timer stopped and forgotten, the
  // answers read-only. False when the attempt was finished already.
  bool Stop();
  bool ShowLoaded(const std::function<std::optional<TLoadedTest>()>& load);
  std::unique_ptr<TVeskQuestion> BuildQuestion(const TLoadedQuestion& row, int number) const;
  void AddQuestions(std::vector<std::unique_ptr<TVeskQuestion>> questions);
};
