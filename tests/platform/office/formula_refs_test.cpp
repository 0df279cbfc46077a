// References in formulas follow inserted, deleted and copied rows and columns.
#include <gtest/gtest.h>

#include "platform/office/formula_refs.h"
#include "platform/text/encoding.h"

namespace {

struct TShiftCase {
  const char* Formula;
  const char* Expected;
};

// Every case is shifted as seen from the sheet Лист1. Unqualified references, and those qualified
// with Лист1 in any letter case, move; references to other sheets stay.
void CheckShift(const TGridChange& change, std::initializer_list<TShiftCase> cases) {
  const std::string sheet = "Лист1";
  for (const TShiftCase& c : cases) {
    SCOPED_TRACE(c.Formula);
    EXPECT_EQ(ShiftFormula(c.Formula, change, true, sheet), c.Expected);
  }
}

TEST(FormulaRefs, InsertedRowsMoveReferencesAndGrowSpanningRanges) {
  // Two rows inserted at row 7 shift every row from 7 on by 2: B7 goes to B9, and B5:B9 grows to
  // B5:B11. B1048575 would move past the sheet's last row and becomes #REF!.
  CheckShift({TGridChange::InsertRows, 7, 2},
             {{"SUM(B5:B9)", "SUM(B5:B11)"},
              {"SUM(B7:B9)", "SUM(B9:B11)"},  // inserting at a range's first row moves it whole
              {"SUM(B5:B6)", "SUM(B5:B6)"},
              {"B6+B7", "B6+B9"},
              {"$B$9*2", "$B$11*2"},
              {"Лист2!B7", "Лист2!B7"},
              {"Лист1!B7", "Лист1!B9"},
              {"'лист1'!B7+'Отчёт за год'!B7", "'лист1'!B9+'Отчёт за год'!B7"},
              {"\"B7\"&B7", "\"B7\"&B9"},
              {"\"say \"\"B7\"\"\"&B7", "\"say \"\"B7\"\"\"&B9"},
              {"SUM(7:9)+SUM($5:$6)", "SUM(9:11)+SUM($5:$6)"},
              {"SUM(A:B)", "SUM(A:B)"},
              {"LOG10(B8)+ABS(-2.5E+3)", "LOG10(B10)+ABS(-2.5E+3)"},
              {"IF(TRUE,Итого,#N/A)", "IF(TRUE,Итого,#N/A)"},
              {"B1048575", "#REF!"}});
}

TEST(FormulaRefs, DeletedRowsGiveRefErrorsAndShrinkRanges) {
  // Rows 6 and 7 are removed. A reference to either becomes #REF!, and B8 lands on B6. B7:B10
  // loses its first row and becomes B6:B8, while B6:B7 lies wholly inside the deletion and becomes
  // #REF!.
  CheckShift({TGridChange::DeleteRows, 6, 2},
             {{"B6", "#REF!"},
              {"B7+B8", "#REF!+B6"},
              {"SUM(B5:B9)", "SUM(B5:B7)"},
              {"SUM(B6:B7)", "SUM(#REF!)"},
              {"SUM(B7:B10)", "SUM(B6:B8)"},
              {"Лист2!B8", "Лист2!B8"},
              {"Лист1!B8", "Лист1!B6"}});
}

TEST(FormulaRefs, DeletedColumnMovesReferencesLeft) {
  CheckShift({TGridChange::DeleteColumns, 1, 1},
             {{"B5+C5", "A5+B5"}, {"A5", "#REF!"}, {"SUM(A1:C1)", "SUM(A1:B1)"}, {"$C$1", "$B$1"}, {"SUM(3:3)", "SUM(3:3)"}});
}

TEST(FormulaRefs, CopiedFormulasMoveTheirRelativeParts) {
  struct TCase {
    const char* Formula;
    int Rows, Columns;
    const char* Expected;
  };
  // Only the parts without a $ move. Moving A1 up one row goes above row 1 and gives #REF!.
  const TCase cases[] = {
      {"B5*2", 1, 0, "B6*2"},
      {"$B$5+B9", 3, 0, "$B$5+B12"},
      {"B$5+$C6", 2, 1, "C$5+$C8"},
      {"SUM(B5:B9)", 10, 0, "SUM(B15:B19)"},
      {"A1", -1, 0, "#REF!"},
      {"Лист2!B7", 1, 0, "Лист2!B8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Formula);
    EXPECT_EQ(MoveFormula(c.Formula, c.Rows, c.Columns), c.Expected);
  }
}

TEST(FormulaRefs, RangeListsDropRangesDeletedWhole) {
  const TGridChange change{TGridChange::DeleteRows, 3, 2};
  // Rows 3 and 4 are deleted. C3:C4 is gone whole and dropped from the list, D5 moves to D3, and
  // E2:E9 shrinks to E2:E7.
  EXPECT_EQ(ShiftRangeList("A1:B2 C3:C4 D5 E2:E9", change), "A1:B2 D3 E2:E7");
}

}  // namespace
