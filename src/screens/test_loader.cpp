/*
 * Drives the window that reads a test from a Word document and saves it, either as a new test
 * under a chosen discipline or as questions added to an existing test. The load button parses the
 * file into the window's test view while the view is hidden and a busy notice shows. It then puts
 * a count summary and the remark rows into the report label. The OK button first checks the header
 * fields, discipline and question count, showing each problem beside its input through
 * TLoaderProblems. Only then does it save, asking the save's yes/no questions in a warning dialog.
 */
#include "screens/test_loader.h"

#include "data/plan_store.h"
#include "rgn/widgets/combo_box.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/busy_scope.h"
#include "platform/text/functions.h"
#include "screens/dialog_checks.h"
#include "testing/word_test_reader.h"

#include <algorithm>
#include <memory>

namespace {

// The test view is hidden while a document is read into it (half-built questions are not
// shown) and shown again however the reading ends.
struct THiddenWhileLoading {
  TVeskTest& Test;
  // The constructor hides the view and the destructor shows it, so an exception from the parse
  // still leaves the view visible.
  explicit THiddenWhileLoading(TVeskTest& test) : Test(test) { Test.SetVisible(false); }
  ~THiddenWhileLoading() { Test.SetVisible(true); }
  THiddenWhileLoading(const THiddenWhileLoading&) = delete;
  THiddenWhileLoading& operator=(const THiddenWhileLoading&) = delete;
};

// Lists each remark's row once, skipping only a row equal to the one just before it. For example,
// rows 3, 3, 5 give "3, 5", but 3, 5, 3 give "3, 5, 3".
std::string RowList(const std::vector<TImportRemark>& report) {
  std::string rows;
  int last = 0;
  for (const TImportRemark& remark : report) {
    if (remark.Row == last) continue;
    last = remark.Row;
    rows += (rows.empty() ? "" : ", ") + std::to_string(remark.Row);
  }
  return rows;
}

// "Вопросов: 12, ответов: 48, рисунков: 3" of what the view shows.
std::string ViewSummary(const TVeskTest& test) {
  int answers = 0, pictures = 0;
  for (int i = 0; i < test.QuestionCount(); ++i) {
    const TVeskQuestion& question = test.Questions(i);
    // Counts the pictures in both the question text and each answer text.
    pictures += question.TextBlock->PictureCount();
    answers += question.AnswerCount();
    for (int j = 0; j < question.AnswerCount(); ++j) pictures += question.Answers(j).TextBlock->PictureCount();
  }
  return "Вопросов: " + std::to_string(test.QuestionCount()) + ", ответов: " + std::to_string(answers) +
         ", рисунков: " + std::to_string(pictures);
}

// The loader's problems, each in small red letters to the right of the input it concerns (the
// header's edits, the discipline) or, for the test as a whole, in place of the reading's summary.
class TLoaderProblems {
 public:
  explicit TLoaderProblems(TVeskTestLoaderWnd& window) : window_(window) {}
  // True when there are none.
  bool Show(const TFieldProblems& problems) {
    // Each check clears every existing problem line first, so problems that were fixed disappear.
    for (auto& [field, line] : lines_) line->SetText("");
    for (const TFieldProblem& problem : problems) {
      // A problem of the whole test replaces the text of the report label, since it has no input
      // of its own.
      if (problem.Field == "questions") {
        window_.ReportLabel->SetText(problem.Message);
        continue;
      }
      // Keeps only the first message per field on a line. A field with no known input gets no
      // line, and its message is not shown.
      if (TRgnLabel* line = Line(problem.Field); line && line->Text().empty()) line->SetText(problem.Message);
    }
    return problems.empty();
  }

 private:
  TRgnLabel* Line(const std::string& field) {
    // Reuses the label already made for this field, so repeated checks do not add labels.
    for (const auto& [name, line] : lines_)
      if (name == field) return line;
    TVeskTestConfigPanel& panel = *window_.Test->ConfigPanel;
    const struct {
      const char* Field;
      TRgnObject* Input;
    } inputs[] = {{"test_name", panel.NameEdit}, {"qcount", panel.CountEdit}, {"test_time", panel.TimeEdit},
                  {"discipline", window_.DisciplineCombo}};
    for (const auto& input : inputs) {
      if (field != input.Field) continue;
      auto* parent = static_cast<TRgnContainer*>(input.Input->ParentObject());
      const int left = input.Input->Right() + 8;
      // The label fills the parent from 8 pixels right of the input to 8 pixels from the parent's
      // edge, with a width of at least 40 pixels.
      auto label = std::make_unique<TRgnLabel>(std::max(40, parent->Width() - left - 8), input.Input->Height());
      label->Name = field + "/problem";
      label->SetPos(left, input.Input->Top());
      label->SetFontSize(8);
      label->SetFontColor(TWinColor(0x0000B0));
      label->SetLineAlignment(saCenter);
      TRgnLabel* line = label.get();
      parent->AddChild(std::move(label));
      lines_.emplace_back(field, line);
      return line;
    }
    return nullptr;
  }
  TVeskTestLoaderWnd& window_;
  std::vector<std::pair<std::string, TRgnLabel*>> lines_;
};

}  // namespace

void LoadTestDocument(TVeskTestLoaderWnd& window) {
  const std::optional<std::string> file = Dialogs().OpenFile("Загрузка теста", "Документы Word|*.doc*");
  if (!file) return;
  std::vector<TImportRemark> report;
  TTestOutcome read;
  {
    THiddenWhileLoading hidden(*window.Test);
    TBusyScope loading(window.OwnerScreen(), "Загрузка теста...");
    read = window.Test->ParseWordTest(*file, &report);
  }
  if (!read) ShowMessage(read.Error);
  // Stored even when the reading failed, so the report button shows the remarks of this file, not
  // those of an earlier one.
  window.ReportText = ReportText(report);
  std::string summary;
  if (read) {
    summary = "Прочитано. " + ViewSummary(*window.Test);
    // The remark count counts every remark, while RowList names each row once. For example, 4
    // remarks on rows 3, 3, 5, 8 read "Замечаний: 4 (строки 3, 5, 8)".
    summary += report.empty() ? ". Замечаний нет."
                              : ". Замечаний: " + std::to_string(report.size()) + " (строки " + RowList(report) + ").";
  } else {
    summary = "Тест не прочитан.";
  }
  DebugLog("loader: " + summary);
  window.ReportLabel->SetText(summary);
  // The report button shows only when the last reading left remarks.
  window.ReportButton->SetVisible(!report.empty());
}

void WireTestLoader(TVeskTestLoaderWnd& window) {
  window.LoadButton->OnClick = [&window](TRgnObject*) { LoadTestDocument(window); };
  // The remarks never keep the test from being saved: they are only shown.
  window.ReportButton->OnClick = [&window](TRgnObject*) {
    // Shows nothing when there is no report text yet.
    if (window.ReportText.empty()) return;
    Dialogs().Message(TDialogKind::Information, "Замечания по документу", window.ReportText, OkButtons());
  };
}

TTestOutcome SaveLoadedTest(TVeskTestLoaderWnd& window, Connection& connection, int testId) {
  // A new test belongs to the discipline chosen in the loader; added questions keep their test's.
  return window.Test->SaveToDB(connection, testId, window.DisciplineCombo->SelectedId(), [](const std::string& question) {
    // Any answer but Yes counts as No.
    return Dialogs().Message(TDialogKind::Warning, "Сохранение теста", question, YesNoButtons()) == mrYes;
  });
}

TVeskTestLoaderWnd& OpenTestLoader(TRgnScreen& screen, Connection& connection, int testId,
                                   const std::string& testName, std::function<void()> onSaved) {
  auto owned = std::make_unique<TVeskTestLoaderWnd>(800, 600, 10, 10);
  TVeskTestLoaderWnd& window = *owned;
  WireTestLoader(window);
  // A non-zero testId means questions are added to that test. Zero means a new test is created.
  if (testId != 0) {
    window.SetCaption("Дополнение теста \"" + testName + "\"");
    // Questions added to a test keep its discipline, name, questions per set and time: fields
    // that would be ignored are not offered.
    window.DisciplineLabel->SetVisible(false);
    window.DisciplineCombo->SetVisible(false);
    window.Test->ConfigPanel->SetVisible(false);
  }
  // The discipline list is filled in both modes, though the combo is hidden when adding to an
  // existing test.
  for (const TNamedId& discipline : TPlanStore(connection).Disciplines())
    window.DisciplineCombo->List()->AddItem(discipline.Id, discipline.Name);
  // Held by the OK handler, so the problem lines and their labels are tracked across every press
  // of OK.
  auto problems = std::make_shared<TLoaderProblems>(window);
  window.OKButton->OnClick = [&window, &connection, testId, testName, problems,
                              onSaved = std::move(onSaved)](TRgnObject*) {
    TVeskTestConfigPanel& panel = *window.Test->ConfigPanel;
    // The first argument tells the check whether this is a new test, since the header fields are
    // not offered when adding.
    if (!problems->Show(CheckLoadedTest(testId == 0, panel.GetName(), panel.CountEdit->Text(), panel.TimeEdit->Text(),
                                        window.DisciplineCombo->SelectedId(), window.Test->QuestionCount())))
      return;
    const TTestOutcome saved = SaveLoadedTest(window, connection, testId);
    if (!saved) {
      // A failed save with an empty error text shows no message. Either way, the window stays
      // open.
      if (!saved.Error.empty()) ShowMessage(saved.Error);
      return;
    }
    // The window's test model holds the test number after the save, and that number is shown in
    // both messages.
    const std::string number = std::to_string(window.Test->Model.TestId);
    DebugLog("loader: saved " + number);
    ShowMessage(testId == 0 ? "Тест «" + TrimChars(panel.GetName(), " ") + "» сохранён, № " + number + "."
                            : "Вопросы добавлены в тест «" + testName + "», № " + number + ": " +
                                  std::to_string(window.Test->QuestionCount()) + ".");
    // onSaved runs before the window closes.
    if (onSaved) onSaved();
    window.Close();
  };
  screen.AddWindowCentred(std::move(owned));
  return window;
}
