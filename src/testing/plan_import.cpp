#include "testing/plan_import.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "data/imports_store.h"
#include "platform/db/transaction.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/office/word_document.h"
#include "platform/text/functions.h"

namespace {

constexpr TWinColor kRed{255};

// A cell's text without the control characters and blanks (codes 1 to 32) around it.
std::string PlanCell(const TWordTable& table, int row, int column) {
  static const std::vector<char> kTrimmed = [] {
    std::vector<char> chars;
    for (int c = 1; c <= 32; ++c) chars.push_back(static_cast<char>(c));
    return chars;
  }();
  return TrimChars(table.Cell(row, column).Text(), kTrimmed);
}

struct TPlanRow {
  std::string Faculty, Session, GroupNumber, Discipline, Project, MarkType;
  bool Empty() const {
    return Faculty.empty() && Session.empty() && GroupNumber.empty() && Discipline.empty() && Project.empty() &&
           MarkType.empty();
  }
};

TPlanRow ReadRow(const TWordTable& table, int row) {
  return {PlanCell(table, row, 1), PlanCell(table, row, 2), PlanCell(table, row, 3),
          PlanCell(table, row, 4), PlanCell(table, row, 5), PlanCell(table, row, 6)};
}

// The numbers of a row, read before anything is written.
struct TPlanNumbers {
  int Faculty = 0, Session = 0;
  std::optional<int> GroupNumber;
};

// Reads a cell that must hold a whole number written in decimal digits (no sign, no blanks
// inside); the reason when it does not, naming the column and the cell's text.
std::string ReadNumber(const std::string& text, const char* column, int& value) {
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::string(column) + " \"" + text + "\" не число";
  if (!TryStrToInt(text, value)) return std::string(column) + " \"" + text + "\" слишком большое число";
  return {};
}

// Why the row cannot become a plan entry, in the staff's words; empty when it can. Checked
// before any statement runs, so that a fault of the document is named as such and never
// reaches the server, and so that the check warns of every row the import will refuse.
std::string RowProblem(const TImportsStore& store, const TPlanRow& row, TPlanNumbers& numbers) {
  std::string problem = ReadNumber(row.Faculty, "специальность", numbers.Faculty);
  if (problem.empty() && !store.FacultyExists(numbers.Faculty))
    problem = "специальность \"" + row.Faculty + "\" не найдена";
  if (problem.empty()) problem = ReadNumber(row.Session, "сессия", numbers.Session);
  if (problem.empty() && !row.GroupNumber.empty()) {
    int group = 0;
    problem = ReadNumber(row.GroupNumber, "номер группы", group);
    numbers.GroupNumber = group;
  }
  // A plan entry needs a discipline; a discipline without a name helps nobody.
  if (problem.empty() && row.Discipline.empty()) problem = "не указана дисциплина";
  if (problem.empty() && CharCount(row.Discipline) > kDisciplineNameChars)
    problem = "название дисциплины длиннее " + std::to_string(kDisciplineNameChars) + " знаков";
  if (problem.empty() && CharCount(row.Project) > kPlanProjectChars)
    problem = "к/р \"" + row.Project + "\" длиннее " + std::to_string(kPlanProjectChars) + " знаков";
  return problem;
}

// The row's plan entry, with its discipline when that is new, in one transaction.
void WriteRow(Connection& connection, const TPlanRow& row, const TPlanNumbers& numbers, TPlanImportResult& result) {
  const TImportsStore store(connection);
  Transaction transaction(connection);
  int disciplineId = store.FindDiscipline(row.Discipline);
  const bool newDiscipline = disciplineId == 0;
  if (newDiscipline) disciplineId = store.AddDiscipline(row.Discipline);
  // A plan imported twice keeps one row per speciality, session and discipline.
  if (!newDiscipline && store.PlanRowExists(numbers.Faculty, numbers.Session, disciplineId)) {
    ++result.RowsAlreadyInPlan;
    return;
  }
  const int markTypeId = store.FindMarkType(row.MarkType);
  store.AddPlanRow({.Faculty = numbers.Faculty,
                    .Session = numbers.Session,
                    .GroupNumber = numbers.GroupNumber,
                    .DisciplineId = disciplineId,
                    .Project = row.Project,
                    .MarkTypeId = markTypeId});
  transaction.Commit();
  ++result.RowsWritten;
  if (newDiscipline) ++result.DisciplinesCreated;
  if (markTypeId == 0) ++result.UnknownMarkTypes;
}

// Colours what the database does not know; writes nothing to it.
void CheckRow(Connection& connection, const TWordTable& table, int r, const TPlanRow& row,
              TPlanImportResult& result) {
  const TImportsStore store(connection);
  const bool knownDiscipline = store.FindDiscipline(row.Discipline) != 0;
  const bool knownMarkType = store.FindMarkType(row.MarkType) != 0;
  ++result.RowsChecked;
  if (!knownDiscipline) {
    table.Cell(r, 4).SetColor(kRed);
    result.Coloured.push_back({r, 4, row.Discipline});
  }
  if (!knownMarkType) {
    table.Cell(r, 6).SetColor(kRed);
    result.Coloured.push_back({r, 6, row.MarkType});
  }
}

void ImportRows(Connection& connection, const TWordTable& table, TPlanImportResult& result) {
  ImportEachRow(2, table.RowCount(), result.Skipped, result.StopReason, [&](int r) {
    const TPlanRow row = ReadRow(table, r);
    if (row.Empty()) {
      result.Skipped.push_back({r, kEmptyRowReason});
      return;
    }
    TPlanNumbers numbers;
    const std::string problem = RowProblem(TImportsStore(connection), row, numbers);
    if (!problem.empty()) result.Skipped.push_back({r, problem});
    // The check still marks the row's unknown names, so that one check shows all to correct.
    if (result.CheckOnly) CheckRow(connection, table, r, row, result);
    else if (problem.empty()) WriteRow(connection, row, numbers, result);
  });
}

}  // namespace

TPlanImportResult ImportPlanFile(Connection& connection, const std::string& utf8Path, bool checkOnly,
                                 TDocumentSaveOptions saving) {
  // The red marks of a check go into a copy beside the document, never into the user's file.
  if (checkOnly) saving.CopyLabel = "проверка";
  TPlanImportResult result;
  result.CheckOnly = checkOnly;
  std::unique_ptr<WordDocument> document;
  try {
    document = std::make_unique<WordDocument>(utf8Path);
    document->Table(1);
  } catch (const OfficeError& error) {
    result.OpenError = error.what();
    return result;
  }
  result.Opened = true;
  try {
    ImportRows(connection, document->Table(1), result);
  } catch (...) {
    // The red marks made so far are kept, as the students' passwords are.
    result.Saving = SaveImportedDocument(*document, utf8Path, saving);
    throw;
  }
  result.Saving = SaveImportedDocument(*document, utf8Path, saving);
  return result;
}

std::string PlanImportSummary(const TPlanImportResult& result) {
  if (!result.Opened) return result.OpenError;
  std::string text;
  if (result.CheckOnly) {
    text = "Проверка плана завершена, в базу ничего не записано.\rПроверено строк: " +
           std::to_string(result.RowsChecked) + ".";
    if (result.Coloured.empty()) {
      text += "\rВсе дисциплины и виды контроля известны.";
    } else {
      text += "\rВыделено красным: " + std::to_string(result.Coloured.size()) + ":";
      for (const TColouredCell& cell : result.Coloured)
        text += "\rстрока " + std::to_string(cell.Row) + (cell.Column == 4 ? ", дисциплина \"" : ", вид контроля \"") +
                cell.Text + "\"";
    }
  } else {
    text = "Импорт плана завершён.\rЗаписано строк: " + std::to_string(result.RowsWritten) +
           " (новых дисциплин: " + std::to_string(result.DisciplinesCreated) +
           ", с неизвестным видом контроля: " + std::to_string(result.UnknownMarkTypes) + ").";
    if (result.RowsAlreadyInPlan > 0)
      text += "\rуже в плане: " + std::to_string(result.RowsAlreadyInPlan) + " (оставлены как были).";
  }
  // A check writes no row: what it lists are the rows the import would not take.
  text += SkippedLines(result.Skipped, result.StopReason, result.CheckOnly ? "Импорт не примет строк" : "Пропущено строк");
  if (result.CheckOnly && result.Saving.Saved)
    text += "\rОтметки записаны в копию документа: " + result.Saving.Path;
  else if (result.CheckOnly || !result.Saving.Saved)
    text += "\r" + SavingLine(result.Saving);
  return text;
}
