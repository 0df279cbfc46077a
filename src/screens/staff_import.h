// The administrator's page "Импорт": a test from Word, a discipline plan from Word (optionally
// only checked), and the result files that students send when the server could not be reached.
#pragma once

#include <functional>

#include "screens/staff_common.h"

class TRgnButton;
class TRgnCheckBox;

struct TImportPage {
  TRgnButton* TestButton = nullptr;    // "Импорт теста"
  TRgnButton* PlanButton = nullptr;    // "Импорт данных"
  TRgnButton* ResultsButton = nullptr; // "Импорт оценок"
  TRgnCheckBox* CheckMode = nullptr;   // "Режим проверки"
};

// `tests` is the list of the "Тесты" page (for "Дополнить текущий"); `importResults` runs the
// result-file import (none: the button tells the user it is not available).
TImportPage BuildImportPage(TRgnContainer& page, const TStaffContextPtr& context, TVeskDBRecordListBox* tests,
                            std::function<void()> importResults);
