// "Правка теста": one test corrected by an administrator or a methodist without SQL: its settings
// (name, questions per set, minutes, attempts), a question's text, an answer's text and whether
// it is right, answers added and answers and questions removed where no attempt used them (the
// server refuses the rest and says why). Every answer whose key changed is noted, and the
// regrade of the test is offered at once with all of them named; a regrade that ran forgets them.
#pragma once

#include "screens/staff_common.h"

// Opens the editor of test `testId` on top of the screen; `tests`, when given, is read again
// after the settings change. A failed read of the test is told and nothing opens.
void EditTest(const TStaffContextPtr& context, int testId, TVeskDBRecordListBox* tests);
