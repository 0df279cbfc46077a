/*
 * Builds the import page: three stacked buttons, a check box beside the middle one, and one
 * description line per button row, then attaches each button's action. The test button passes the
 * tests list to ChooseImport. The plan button runs the context's ImportPlan hook under a busy
 * indicator, passing whether the check box is ticked. The results button runs the callback the
 * caller supplied. A missing hook or callback makes its button show kNotAvailable instead.
 */
#include "screens/staff_import.h"

#include <algorithm>

#include "platform/dialogs/dialogs.h"
#include "rgn/core/button.h"
#include "rgn/core/container.h"
#include "rgn/core/label.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/busy_scope.h"
#include "screens/staff_tests.h"

namespace {

// Every button is 120 by 28 at x 8; the caller's tops 8, 48 and 88 leave a 12-pixel gap between
// rows.
TRgnButton& AddImportButton(TRgnContainer& page, int top, const std::string& caption) {
  auto& button = page.Add<TRgnButton>(120, 28, 6, 14);
  button.SetPos(8, top);
  button.SetFontColor(TWinColor(0xFFFFFF));
  button.SetColor(TVeskDBRecordListBox::kButtonColor);
  button.SetCaption(caption);
  return button;
}

// One line beside a button saying what the document must look like.
void AddDescription(TRgnContainer& page, int left, int top, const std::string& text) {
  // The label runs from `left` to 8 pixels short of the page's right edge, but is never narrower
  // than 100 pixels, even when little room is left.
  auto& label = page.Add<TRgnLabel>(std::max(100, page.Width() - left - 8), 28);
  label.SetPos(left, top);
  label.SetFontSize(9);
  label.SetFontColor(TWinColor(0x000000));
  label.SetLineAlignment(saCenter);
  label.SetText(text);
}

}  // namespace

TImportPage BuildImportPage(TRgnContainer& page, const TStaffContextPtr& context, TVeskDBRecordListBox* tests,
                            std::function<void()> importResults) {
  TImportPage built;
  built.TestButton = &AddImportButton(page, 8, "Импорт теста");
  built.PlanButton = &AddImportButton(page, 48, "Импорт данных");
  built.ResultsButton = &AddImportButton(page, 88, "Импорт оценок");

  // The check box goes on the plan button's row, 8 pixels to its right, because its tick is passed
  // to the plan import.
  auto& checkMode = page.Add<TRgnCheckBox>(240, 24);
  checkMode.SetPos(built.PlanButton->Right() + 8, built.PlanButton->Top());
  checkMode.SetBoxSize(16);
  checkMode.SetColor(0xFFFFFFFF);
  checkMode.SetCaption("Режим проверки");
  built.CheckMode = &checkMode;

  // After the check box's caption, which is far narrower than the box's area.
  const int described = checkMode.Left() + 130;
  // Each description takes its button's top, so it lines up with that button's row.
  AddDescription(page, described, built.TestButton->Top(),
                 "Word: таблица 1 - название, вопросов на вариант, минут; таблица 2 - группа, вопрос, ответы (верные с «+»)");
  AddDescription(page, described, built.PlanButton->Top(),
                 "Word: специальность, сессия, группа, дисциплина, к/р, вид контроля; проверка - в копию «(проверка)»");
  AddDescription(page, described, built.ResultsButton->Top(),
                 "Файлы результатов, записанные программой на компьютерах студентов");

  // The context's shared pointer is captured by value, so the handler keeps the context alive.
  built.TestButton->OnClick = [context, tests](TRgnObject*) { ChooseImport(context, tests); };
  // The check box is captured by pointer so that its state is read at click time, not when the
  // page is built.
  TRgnCheckBox* mode = &checkMode;
  built.PlanButton->OnClick = [context, mode](TRgnObject*) {
    // The busy scope lasts until the lambda returns, so it covers the whole import and any message
    // shown.
    TBusyScope busy(context->Screen, "Загрузка данных...", 160, 40, true);
    if (context->Hooks.ImportPlan)
      context->Hooks.ImportPlan(*context->Db, mode->Checked());
    else
      ShowMessage(kNotAvailable);
  };
  // The callback is moved into the handler; the parameter is empty afterwards.
  built.ResultsButton->OnClick = [importResults = std::move(importResults)](TRgnObject*) {
    if (importResults)
      importResults();
    else
      ShowMessage(kNotAvailable);
  };
  return built;
}
