// The staff page "Тесты": every test, with the import of a new test or of more questions for the
// selected one from a Word document, deleting a test and viewing it whole (double click).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screens/staff_common.h"

TVeskDBRecordListBox& BuildTestsPage(TRgnContainer& page, const TStaffContextPtr& context);

// "Выберите действие": a new test, or more questions for the test selected in `tests`; after a
// saved import the list is read again.
void ChooseImport(const TStaffContextPtr& context, TVeskDBRecordListBox* tests);
// The whole test `testId` in the view window (correct answers shown), on top of the screen; an
// administrator or a methodist saves the header typed there, and `tests` is then read again.
void ViewTest(const TStaffContextPtr& context, int testId, TVeskDBRecordListBox* tests = nullptr);
// "Пересчёт оценок" of the test: the codes of the answers whose key was corrected since the
// attempts, `fixed` typed in already, then what the regrade changes and, agreed, the marks
// written. `regraded` runs once the marks were written or none needed writing.
void AskRegrade(const TStaffContextPtr& context, int testId, const std::string& testName,
                const std::vector<int>& fixed = {}, std::function<void()> regraded = {});
