#include "testing/plan_import.h"

#include <exception>
#include <memory>
#include <optional>

#include "app/session.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/office/word_document.h"
#include "platform/text/case_mapping.h"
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

int FindDiscipline(Connection& connection, const std::string& name) {
  return FindId(connection, "select id from ravn.disciplines where Lower(dname)=:dname", "dname", LowerCase(name));
}

int FindMarkType(Connection& connection, const std::string& name) {
  return FindId(connection, "select id from ravn.mark_types where Lower(mname)=:mname", "mname", LowerCase(name));
}

// An empty cell goes to the server as NULL, not as an empty text.
void SetTextOrNull(Command& command, const char* name, const std::string& text) {
  if (text.empty()) command.SetNullParam(name, TDataType::String);
  else command.SetStringParam(name, text);
}

// The row's plan entry, with its discipline when that is new, in one transaction.
void WriteRow(Connection& connection, const TPlanRow& row, TPlanImportResult& result) {
  Transaction transaction(connection);
  int disciplineId = FindDiscipline(connection, row.Discipline);
  const bool newDiscipline = disciplineId == 0;
  Command command(connection);
  if (newDiscipline) {
    command.SetSQL("insert into ravn.disciplines(dname) values(:dname)");
    command.SetStringParam("dname", row.Discipline);
    command.Execute();
    disciplineId = LastInsertId(connection);
  }
  if (!newDiscipline) {
    // A plan imported twice keeps one row per speciality, session and discipline.
    Query existing(connection);
    existing.SetSQL("select id from ravn.discipline_to where id_faculty=:id_faculty and session=:session and "
                    "id_discipline=:id_discipline");
    existing.SetStringParam("id_faculty", row.Faculty);
    existing.SetStringParam("session", row.Session);
    existing.SetIntegerParam("id_discipline", disciplineId);
    existing.Open();
    if (existing.RecordCount() > 0) {
      ++result.RowsAlreadyInPlan;
      return;
    }
  }
  const int markTypeId = FindMarkType(connection, row.MarkType);
  // The speciality and the session go as text, as the document has them; the server converts
  // them, and refuses what is not a number.
  command.SetSQL(
      "insert into ravn.discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type) "
      "values(:id_faculty, :session, :gr_num, :id_discipline, :project, :id_mark_type)");
  command.SetStringParam("id_faculty", row.Faculty);
  command.SetStringParam("session", row.Session);
  SetTextOrNull(command, "gr_num", row.GroupNumber);
  command.SetIntegerParam("id_discipline", disciplineId);
  SetTextOrNull(command, "project", row.Project);
  command.SetIntegerParam("id_mark_type", markTypeId);
  command.Execute();
  transaction.Commit();
  ++result.RowsWritten;
  if (newDiscipline) ++result.DisciplinesCreated;
  if (markTypeId == 0) ++result.UnknownMarkTypes;
}

// Colours what the database does not know; writes nothing to it.
void CheckRow(Connection& connection, const TWordTable& table, int r, const TPlanRow& row,
              TPlanImportResult& result) {
  const bool knownDiscipline = FindDiscipline(connection, row.Discipline) != 0;
  const bool knownMarkType = FindMarkType(connection, row.MarkType) != 0;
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
    } else if (result.CheckOnly) {
      CheckRow(connection, table, r, row, result);
    } else if (row.Discipline.empty()) {
      // A plan entry needs a discipline; a discipline without a name helps nobody.
      result.Skipped.push_back({r, "не указана дисциплина"});
    } else {
      WriteRow(connection, row, result);
    }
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
  text += SkippedLines(result.Skipped, result.StopReason);
  if (result.CheckOnly && result.Saving.Saved)
    text += "\rОтметки записаны в копию документа: " + result.Saving.Path;
  else if (result.CheckOnly || !result.Saving.Saved)
    text += "\r" + SavingLine(result.Saving);
  return text;
}
