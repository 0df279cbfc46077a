// The staff page "Ход тестирования": every attempt of the chosen group and test, or all that run
// now, as the server sees it (time left by its clock, questions answered, the desk's last word,
// the state), read again every few seconds with the highlighted attempt kept; the counts above
// the list; and, for the roles that change marks, more minutes, finish now and a new try.
#pragma once

#include "platform/host/timer.h"
#include "screens/staff_common.h"

class TRgnLabel;
class TRgnCheckBox;

// How often the page reads the rows again while it is shown.
constexpr int kExamRefreshSeconds = 5;

struct TExamPage {
  TVeskDBRecordListBox* Attempts = nullptr;
  TRgnComboBox* GroupCombo = nullptr;  // "Все группы" first (id 0)
  TRgnComboBox* TestCombo = nullptr;   // "Все тесты" first (id 0)
  TRgnCheckBox* RunningOnly = nullptr;
  TRgnLabel* Counts = nullptr;         // "Идут: 3   Завершены: 10   Нет связи: 1"
  std::shared_ptr<TTimer> Refresh;     // reads the rows again while the page shows
};

// The roles that act on attempts; the consultant only watches.
bool ActsOnAttempts(TRole role);

TExamPage BuildExamPage(TRgnContainer& page, const TStaffContextPtr& context);

// Reads the rows again, keeping the highlighted attempt highlighted (by its id, wherever it moved),
// and renews the counts. False when the rows could not be read (the list says why).
bool RefreshExamPage(const TExamPage& page);
