// The study plan from a Word table into discipline_to: table 1, a heading row, then one plan
// entry per row (speciality id, session, group number or empty, discipline, course-work note
// or empty, mark type). Disciplines are matched by name whatever the letter case and created
// when missing; mark types are matched by name only (0 when unknown). Each row is written in
// one transaction, a new discipline together with its plan row. In checking mode nothing is
// written to the database: the unknown disciplines and mark types are coloured red in a copy
// of the document, "<name> (проверка).docx" beside it (in the documents folder when its folder
// takes no file); the document itself is left as it is. A row that the plan has already (same
// speciality, session and discipline) is kept and counted. A row whose cells the columns cannot
// hold (a speciality or session that is not a number or no speciality of that id, a group
// number that is not one, no discipline, a text too long) is named with its reason in both
// modes before anything of it is written.
#pragma once

#include <string>
#include <vector>

#include "testing/list_import.h"

class Connection;

// A cell the check coloured red.
struct TColouredCell {
  int Row = 0;
  int Column = 0;  // 4: discipline, 6: mark type
  std::string Text;
};

struct TPlanImportResult {
  bool Opened = false;         // false: OpenError says why, nothing was written anywhere
  std::string OpenError;       // the whole message
  bool CheckOnly = false;
  int RowsWritten = 0;         // plan rows inserted (0 in checking mode)
  int RowsAlreadyInPlan = 0;   // rows whose speciality, session and discipline the plan has: kept
  int RowsChecked = 0;         // rows looked at in checking mode
  int DisciplinesCreated = 0;
  int UnknownMarkTypes = 0;    // rows written with mark type 0
  std::vector<TColouredCell> Coloured;
  std::vector<TSkippedRow> Skipped;
  std::string StopReason;      // why rows after the last one tried were not tried
  TDocumentSaving Saving;
};

// Imports (or, with `checkOnly`, checks) the document at `utf8Path`. Throws only what the
// document layer or the database throw outside a row.
TPlanImportResult ImportPlanFile(Connection& connection, const std::string& utf8Path, bool checkOnly,
                                 TDocumentSaveOptions saving = {});

// The summary shown at the end ("\r" between lines): rows written and disciplines
// created, or in checking mode the cells coloured; each skipped row with its reason; where the
// document was saved.
std::string PlanImportSummary(const TPlanImportResult& result);
