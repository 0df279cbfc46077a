#include "screens/test_loader.h"

#include "data/plan_store.h"
#include "rgn/widgets/combo_box.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/busy_scope.h"
#include "testing/word_test_reader.h"

namespace {

// The test view is hidden while a document is read into it (half-built questions are not
// shown) and shown again however the reading ends.
struct THiddenWhileLoading {
  TVeskTest& Test;
  explicit THiddenWhileLoading(TVeskTest& test) : Test(test) { Test.SetVisible(false); }
  ~THiddenWhileLoading() { Test.SetVisible(true); }
  THiddenWhileLoading(const THiddenWhileLoading&) = delete;
  THiddenWhileLoading& operator=(const THiddenWhileLoading&) = delete;
};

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
    pictures += question.TextBlock->PictureCount();
    answers += question.AnswerCount();
    for (int j = 0; j < question.AnswerCount(); ++j) pictures += question.Answers(j).TextBlock->PictureCount();
  }
  return "Вопросов: " + std::to_string(test.QuestionCount()) + ", ответов: " + std::to_string(answers) +
         ", рисунков: " + std::to_string(pictures);
}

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
  window.ReportText = ReportText(report);
  std::string summary;
  if (read) {
    summary = "Прочитано. " + ViewSummary(*window.Test);
    summary += report.empty() ? ". Замечаний нет."
                              : ". Замечаний: " + std::to_string(report.size()) + " (строки " + RowList(report) + ").";
  } else {
    summary = "Тест не прочитан.";
  }
  DebugLog("loader: " + summary);
  window.ReportLabel->SetText(summary);
  window.ReportButton->SetVisible(!report.empty());
}

void WireTestLoader(TVeskTestLoaderWnd& window) {
  window.LoadButton->OnClick = [&window](TRgnObject*) { LoadTestDocument(window); };
  // The remarks never keep the test from being saved: they are only shown.
  window.ReportButton->OnClick = [&window](TRgnObject*) {
    if (window.ReportText.empty()) return;
    Dialogs().Message(TDialogKind::Information, "Замечания по документу", window.ReportText, OkButtons());
  };
}

TTestOutcome SaveLoadedTest(TVeskTestLoaderWnd& window, Connection& connection, int testId) {
  // A new test belongs to the discipline chosen in the loader; added questions keep their test's.
  return window.Test->SaveToDB(connection, testId, window.DisciplineCombo->SelectedId(), [](const std::string& question) {
    return Dialogs().Message(TDialogKind::Warning, "Сохранение теста", question, YesNoButtons()) == mrYes;
  });
}

TVeskTestLoaderWnd& OpenTestLoader(TRgnScreen& screen, Connection& connection, int testId,
                                   const std::string& testName, std::function<void()> onSaved) {
  auto owned = std::make_unique<TVeskTestLoaderWnd>(800, 600, 10, 10);
  TVeskTestLoaderWnd& window = *owned;
  WireTestLoader(window);
  if (testId != 0) {
    window.SetCaption("Дополнение теста \"" + testName + "\"");
    // Questions added to a test keep its discipline, name, questions per set and time: fields
    // that would be ignored are not offered.
    window.DisciplineLabel->SetVisible(false);
    window.DisciplineCombo->SetVisible(false);
    window.Test->ConfigPanel->SetVisible(false);
  }
  for (const TNamedId& discipline : TPlanStore(connection).Disciplines())
    window.DisciplineCombo->List()->AddItem(discipline.Id, discipline.Name);
  window.OKButton->OnClick = [&window, &connection, testId, onSaved = std::move(onSaved)](TRgnObject*) {
    const TTestOutcome saved = SaveLoadedTest(window, connection, testId);
    if (!saved) {
      if (!saved.Error.empty()) ShowMessage(saved.Error);
      return;
    }
    if (onSaved) onSaved();
    window.Close();
  };
  screen.AddWindowCentred(std::move(owned));
  return window;
}
