/*
 * Reads a Word test into the loader window's test view, reports on it, and opens that window for
 * saving a test to the database. The reading runs under a loading scope that hides the view behind
 * a centred information window and undoes both when the scope ends. The outcome then sets the
 * summary label, the remark text kept for ShowReport and whether the report button shows.
 * OpenTestLoader fills the discipline list, wires OK to SaveToDB and hands the window to the
 * screen.
 */
#include "testing/test_loader.h"

#include "data/plan_store.h"
#include "rgn/widgets/combo_box.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "rgn/core/screen.h"
#include "testing/word_test_reader.h"

namespace {

// The information window of a long operation, centred on the screen; closed (and the test
// view shown again) when the scope ends, however it ends.
class TLoadingScope {
 public:
  // Without a screen no information window is made, but the view is still hidden.
  TLoadingScope(TRgnScreen* screen, TVeskTest& test) : screen_(screen), test_(test) {
    if (screen_) {
      auto info = std::make_unique<TRgnInfoWnd>(240, 80, 8, 8);
      info->SetPos((screen_->Width() - info->Width()) / 2, (screen_->Height() - info->Height()) / 2);
      info->SetText("Загрузка теста...");
      info_ = info.get();
      screen_->AddWindow(std::move(info));
      screen_->RefreshObject(info_);
    }
    test_.SetVisible(false);
  }
  // Runs on every exit from the scope, an exception from the parse included; info_ is null when no
  // window was made.
  ~TLoadingScope() {
    test_.SetVisible(true);
    if (info_) info_->Close();
    if (screen_) screen_->RefreshObject(&test_);
  }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  TRgnScreen* screen_;
  TVeskTest& test_;
  TRgnInfoWnd* info_ = nullptr;
};

// Only a remark on the same row as the one before it is skipped, so rows come in report order:
// rows 3, 3, 5, 3 give "3, 5, 3", and a row of 0 at the start is dropped.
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
  // Pictures are counted in the question's own text and in each answer's text.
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

void TVeskTestLoaderWnd::LoadFromFile() {
  const std::optional<std::string> file = Dialogs().OpenFile("Загрузка теста", "Документы Word|*.doc*");
  if (!file) return;
  std::vector<TImportRemark> report;
  TTestOutcome read;
  {
    TLoadingScope loading(OwnerScreen(), *Test);
    read = Test->ParseWordTest(*file, &report);
  }
  if (!read) ShowMessage(read.Error);
  // The global ::ReportText is named because the member of that name hides it; the text stays for
  // ShowReport.
  ReportText = ::ReportText(report);
  std::string summary;
  if (read) {
    summary = "Прочитано. " + ViewSummary(*Test);
    summary += report.empty() ? ". Замечаний нет."
                              : ". Замечаний: " + std::to_string(report.size()) + " (строки " + RowList(report) + ").";
  } else {
    summary = "Тест не прочитан.";
  }
  DebugLog("loader: " + summary);
  ReportLabel->SetText(summary);
  ReportButton->SetVisible(!report.empty());
}

void TVeskTestLoaderWnd::ShowReport() {
  if (ReportText.empty()) return;
  Dialogs().Message(TDialogKind::Information, "Замечания по документу", ReportText, OkButtons());
}

TVeskTestLoaderWnd& OpenTestLoader(TRgnScreen& screen, Connection& connection, int testId,
                                   const std::string& testName, std::function<void()> onSaved) {
  auto owned = std::make_unique<TVeskTestLoaderWnd>(800, 600, 10, 10);
  TVeskTestLoaderWnd& window = *owned;
  if (testId != 0) window.SetCaption("Дополнение теста \"" + testName + "\"");
  for (const TNamedId& discipline : TPlanStore(connection).Disciplines())
    window.DisciplineCombo->List->AddItem(discipline.Id, discipline.Name);
  // Captures the window and the connection by reference, so both must outlive the button. A failed
  // save keeps the window open and shows a message only when the outcome carries one.
  window.OKButton->OnClick = [&window, &connection, testId, onSaved = std::move(onSaved)](TRgnObject*) {
    const TTestOutcome saved = window.Test->SaveToDB(connection, testId);
    if (!saved) {
      if (!saved.Error.empty()) ShowMessage(saved.Error);
      return;
    }
    if (onSaved) onSaved();
    window.Close();
  };
  window.SetPos((screen.Width() - window.Width()) / 2, (screen.Height() - window.Height()) / 2);
  screen.AddWindow(std::move(owned));
  return window;
}
