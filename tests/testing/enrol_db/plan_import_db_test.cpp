// The study-plan import against the private test database, on tests/fixtures/enrol/plan.docx:
// disciplines found whatever their letter case and created once, NULL for empty cells, a row
// the server refuses written not at all (its new discipline neither), and the checking mode
// that leaves every table as it was and colours exactly the unknown names, read back by
// python-docx from the saved document.
#include "testing/plan_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/dialogs/scripted_dialogs.h"
#include "screens/import_dialogs.h"
#include "platform/text/encoding.h"
#include "testing/enrol_db/enrol_db.h"
#include "admin/admin_command.h"

namespace {

class PlanImport : public TEnrolDbTest {
 protected:
  void SetUp() override {
    TEnrolDbTest::SetUp();
    if (IsSkipped()) return;
    Exec("insert into ravn.disciplines(dname) values ('Энр-Математика')");
    MathId = IntOf("select LAST_INSERT_ID()");
  }

  // Counts and largest ids of the tables the import may write.
  std::string TablesState() {
    return TextOf("select Concat((select Count(*) from ravn.disciplines), '/', "
                  "(select Coalesce(Max(id), 0) from ravn.disciplines), '/', "
                  "(select Count(*) from ravn.discipline_to), '/', "
                  "(select Coalesce(Max(id), 0) from ravn.discipline_to), '/', "
                  "(select Count(*) from ravn.mark_types))");
  }

  int MathId = 0;
};

TEST_F(PlanImport, RowsBecomePlanEntriesEachWholeOrNotAtAll) {
  const TPlanImportResult result = ImportPlanFile(Db, CopyFixture("plan.docx"), false);
  EXPECT_EQ(result.RowsWritten, 3);
  EXPECT_EQ(result.DisciplinesCreated, 1);
  EXPECT_EQ(result.UnknownMarkTypes, 1);
  ASSERT_EQ(result.Skipped.size(), 1u);
  EXPECT_EQ(result.Skipped[0].Row, 5);
  EXPECT_EQ(result.Skipped[0].Reason, "специальность \"abc\" не число");
  EXPECT_TRUE(result.Coloured.empty());

  // Created once, with the letter case of its first row; the refused row's discipline not at all.
  EXPECT_EQ(TextOf("select group_concat(dname order by id separator '|') from ravn.disciplines "
                   "where dname like 'Энр-%'"),
            "Энр-Математика|Энр-Новая дисциплина");
  const std::string newId = std::to_string(IntOf("select id from ravn.disciplines where dname='Энр-Новая дисциплина'"));
  EXPECT_EQ(TextOf("select group_concat(Concat_ws(',', session, Coalesce(gr_num, 'NULL'), id_discipline, "
                   "Coalesce(project, 'NULL'), id_mark_type) order by id separator '|') "
                   "from ravn.discipline_to where id_faculty=9101"),
            "1,NULL," + std::to_string(MathId) + ",NULL,2|1,2," + newId + ",к/р,1|2,NULL," + newId + ",NULL,0");

  const std::string summary = PlanImportSummary(result);
  EXPECT_EQ(summary.rfind("Импорт плана завершён.\rЗаписано строк: 3 (новых дисциплин: 1, с неизвестным видом "
                          "контроля: 1).\rПропущено строк: 1:\rстрока 5: ", 0), 0u) << summary;
}

// The same plan imported again adds no row: each entry already there is kept and counted.
TEST_F(PlanImport, APlanImportedTwiceKeepsOneRowPerEntry) {
  ImportPlanFile(Db, CopyFixture("plan.docx"), false);
  const std::string after = TablesState();
  const TPlanImportResult again = ImportPlanFile(Db, CopyFixture("plan.docx", "again.docx"), false);
  EXPECT_EQ(TablesState(), after);
  EXPECT_EQ(again.RowsWritten, 0);
  EXPECT_EQ(again.RowsAlreadyInPlan, 3);
  EXPECT_EQ(again.DisciplinesCreated, 0);
  EXPECT_NE(PlanImportSummary(again).find("Записано строк: 0 (новых дисциплин: 0, с неизвестным видом контроля: 0)."
                                          "\rуже в плане: 3 (оставлены как были)."),
            std::string::npos)
      << PlanImportSummary(again);
}

TEST_F(PlanImport, CheckingChangesNoTableAndColoursExactlyTheUnknownNames) {
  const std::string original = CopyFixture("plan.docx");
  const std::string originalBytes = FileBytes(original);
  // The marks go into a copy beside the document; the document itself stays as it was.
  const std::string path = Folder.Path + "/plan" + " (проверка)" + ".docx";
  const std::string before = TablesState();
  std::ostringstream out, err;
  EXPECT_EQ(RunAdminOn(Db, {"import-plan", original, "--check"}, out, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(TablesState(), before);
  EXPECT_EQ(FileBytes(original), originalBytes);
  EXPECT_EQ(out.str(),
            "Проверка плана завершена, в базу ничего не записано.\nПроверено строк: 4.\nВыделено красным: 4:\n"
            "строка 3, дисциплина \"Энр-Новая дисциплина\"\nстрока 4, дисциплина \"ЭНР-НОВАЯ ДИСЦИПЛИНА\"\n"
            "строка 4, вид контроля \"неведомый\"\nстрока 5, дисциплина \"Энр-Откатная\"\n"
            "Импорт не примет строк: 1:\nстрока 5: специальность \"abc\" не число\n"
            "Отметки записаны в копию документа: " + path + "\n");

  // Another reader sees red (FF0000) in those cells and in no other.
  std::FILE* pipe = popen(("/usr/bin/python3 -c \"import docx,sys\n"
                           "t=docx.Document(sys.argv[1]).tables[0]\n"
                           "print(' '.join('%d,%d' % (r+1, c+1) for r, row in enumerate(t.rows) "
                           "for c, cell in enumerate(row.cells) if any(str(run.font.color.rgb) == 'FF0000' "
                           "for p in cell.paragraphs for run in p.runs)))\" '" + path + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  if (status != 0) GTEST_SKIP() << "no /usr/bin/python3 with python-docx";
  ASSERT_TRUE(read);
  EXPECT_STREQ(line, "3,4 4,4 4,6 5,4\n");
}

// A cell the server would refuse (or convert) is named with its row and text in both modes, before
// any statement of the row runs: the import writes nothing of the row, the check warns of it.
TEST_F(PlanImport, CellsThatAreNotWhatTheColumnHoldsAreNamedInBothModes) {
  const std::vector<std::pair<int, std::string>> refused = {
      {2, "специальность \"abc\" не число"},
      {3, "специальность \"9199\" не найдена"},
      {4, "специальность \"99999999999\" слишком большое число"},
      {5, "сессия \"первая\" не число"},
      {6, "сессия \"-1\" не число"},
      {7, "номер группы \"II\" не число"},
      {8, "название дисциплины длиннее 255 знаков"},
      {9, "к/р \"курсовая работа по теории игр, 2 часть\" длиннее 32 знаков"},
      {10, "не указана дисциплина"},
  };
  const auto reasons = [](const TPlanImportResult& result) {
    std::vector<std::pair<int, std::string>> rows;
    for (const TSkippedRow& row : result.Skipped) rows.emplace_back(row.Row, row.Reason);
    return rows;
  };
  Exec("delete from ravn.faculties where id=9199");

  const std::string before = TablesState();
  const TPlanImportResult check = ImportPlanFile(Db, CopyFixture("plan_cells.docx"), true);
  EXPECT_EQ(reasons(check), refused);
  EXPECT_EQ(TablesState(), before);
  EXPECT_NE(PlanImportSummary(check).find("\rИмпорт не примет строк: 9:\rстрока 2: специальность \"abc\" не число\r"),
            std::string::npos)
      << PlanImportSummary(check);

  const TPlanImportResult result = ImportPlanFile(Db, CopyFixture("plan_cells.docx", "import.docx"), false);
  EXPECT_EQ(reasons(result), refused);
  EXPECT_EQ(result.RowsWritten, 1);
  EXPECT_EQ(TextOf("select group_concat(d.dname) from ravn.disciplines d where d.dname like 'Энр-%' and "
                   "d.id <> " + std::to_string(MathId)),
            "Энр-Ячейки 11");
  EXPECT_EQ(TextOf("select group_concat(Concat_ws(',', session, gr_num, project)) from ravn.discipline_to "
                   "where id_faculty=9101"),
            "3,1,к/р");
}

TEST_F(PlanImport, TheWindowProgramShowsTheSummaryAndTheCommandFailsWhenNothingIsWritten) {
  const std::string path = CopyFixture("plan.docx");
  auto scripted = std::make_unique<TScriptedDialogs>(std::vector<std::string>{path});
  TScriptedDialogs& dialogs = *scripted;
  SetDialogs(std::move(scripted));
  ImportDisciplinePlan(Db, false);
  const std::vector<TShownDialog> shown = dialogs.Shown();
  SetDialogs(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].Text.rfind("Импорт плана завершён.\rЗаписано строк: 3", 0), 0u);

  // A plan whose every row is refused: exit code 1.
  RefuseInsertsOf("discipline_to", "1=1");
  std::ostringstream out, err;
  EXPECT_EQ(RunAdminOn(Db, {"import-plan", CopyFixture("plan.docx", "again.docx")}, out, err), 1);
  EXPECT_EQ(err.str(), "vesk-admin import-plan: обработаны не все строки; записанные строки сохранены\n");
  EXPECT_NE(out.str().find("Записано строк: 0"), std::string::npos);
}

}  // namespace
