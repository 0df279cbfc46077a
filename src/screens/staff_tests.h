// The staff page "Тесты": every test, with the import of a new test or of more questions for the
// selected one from a Word document, deleting a test and viewing it whole (double click).
#pragma once

#include "screens/staff_common.h"

TVeskDBRecordListBox& BuildTestsPage(TRgnContainer& page, const TStaffContextPtr& context);

// "Выберите действие": a new test, or more questions for the test selected in `tests`; after a
// saved import the list is read again.
void ChooseImport(const TStaffContextPtr& context, TVeskDBRecordListBox* tests);
// The whole test `testId` in the view window (correct answers shown), on top of the screen.
void ViewTest(const TStaffContextPtr& context, int testId);
