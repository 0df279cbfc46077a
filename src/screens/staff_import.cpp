#include "screens/staff_import.h"

#include "platform/dialogs/dialogs.h"
#include "rgn/core/button.h"
#include "rgn/core/container.h"
#include "rgn/widgets/check_box.h"
#include "screens/staff_tests.h"

namespace {

TRgnButton& AddImportButton(TRgnContainer& page, int top, const std::string& caption) {
  auto& button = page.Add<TRgnButton>(120, 28, 6, 14);
  button.Left = 8;
  button.Top = top;
  button.FontRef().Color = TWinColor(0xFFFFFF);
  button.SetColor(TVeskDBRecordListBox::kButtonColor);
  button.SetCaption(caption);
  return button;
}

}  // namespace

TImportPage BuildImportPage(TRgnContainer& page, const TStaffContextPtr& context, TVeskDBRecordListBox* tests,
                            std::function<void()> importResults) {
  TImportPage built;
  built.TestButton = &AddImportButton(page, 8, "Импорт теста");
  built.PlanButton = &AddImportButton(page, 48, "Импорт данных");
  built.ResultsButton = &AddImportButton(page, 88, "Импорт оценок");

  auto& checkMode = page.Add<TRgnCheckBox>(240, 24);
  checkMode.Left = built.PlanButton->Right() + 8;
  checkMode.Top = built.PlanButton->Top;
  checkMode.SetBoxSize(16);
  checkMode.SetColor(0xFFFFFFFF);
  checkMode.SetCaption("Режим проверки");
  built.CheckMode = &checkMode;

  built.TestButton->OnClick = [context, tests](TRgnObject*) { ChooseImport(context, tests); };
  TRgnCheckBox* mode = &checkMode;
  built.PlanButton->OnClick = [context, mode](TRgnObject*) {
    TInfoScope info(context->Screen, "Загрузка данных...", 160, 40);
    if (context->Hooks.ImportPlan)
      context->Hooks.ImportPlan(*context->Db, mode->Checked());
    else
      ShowMessage(kNotAvailable);
  };
  built.ResultsButton->OnClick = [importResults = std::move(importResults)](TRgnObject*) {
    if (importResults)
      importResults();
    else
      ShowMessage(kNotAvailable);
  };
  return built;
}
