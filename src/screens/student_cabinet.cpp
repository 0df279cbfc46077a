/*
 * Builds the student's cabinet on three pages (past sessions, the current session and academic
 * debts), each a list of disciplines with detail lists of attached files and, except on the past
 * page, of tests. The discipline lists are filtered by the session's account and opened at once.
 * Each detail list is opened by OpenDetail or ReloadDetails with the id of a discipline row; for
 * the current and debt pages that row is kept in Chosen, updated on clicks and cursor moves.
 * Double clicks download an attachment through a save dialog or hand a test row to run_. In
 * return, run_ calls the cabinet through three hooks set in the constructor: checking the current
 * mark, reopening lists closed by a reconnect, and refreshing lists after an attempt. Busy keeps a
 * click from reloading details while an earlier click's reload is running.
 */
#include "screens/student_cabinet.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "data/marks_store.h"
#include "data/plan_store.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/busy_scope.h"
#include "rgn/widgets/page_control.h"
#include "screens/staff_common.h"
#include "screens/list_panel.h"
#include "screens/record_list_box.h"
#include "testing/list_import.h"

namespace {

// Each column is a field name, its heading and its width.
const std::vector<TListColumn> kPastDisciplinesColumns = {{"session", "Сессия", 60},
                                           {"dname", "Дисциплина", 420},
                                           {"mname", "Вид оценки", 60},
                                           {"project", "К/р", 30},
                                           {"mark", "Оценка", 60}};

const std::vector<TListColumn> kCurrentDisciplinesColumns = {
    {"dname", "Дисциплина", 420}, {"mname", "Вид оценки", 80}, {"project", "К/р", 30}, {"mark", "Оценка", 60}};

const std::vector<TListColumn> kAttachmentsColumns = {{"attach_fname", "Имя файла (двойной клик для загрузки)", 320},
                                       {"attach_size", "Размер (КБ)", 80},
                                       {"attach_date", "Дата изменения", 120}};

// Whether the test can still be taken stands next to its name, where it is read first, and the
// finished attempts' scores and marks after it.
const std::vector<TListColumn> kTestsColumns = {{"test_name", "Название теста", 200},
                                 {"status", "Можно сдавать", 150},
                                 {"results", "Результаты попыток", 280},
                                 {"qcount", "Вопр. на вариант", 120},
                                 {"test_time", "Время тестирования", 140}};

const std::vector<TListColumn> kDebtsColumns = {
    {"session", "Сессия", 50}, {"dname", "Дисциплина", 420}, {"mname", "Вид оценки", 80}, {"project", "К/р", 30}};

// A list of the cabinet: no tool bar; its rows are read once their parameters are set.
TVeskDBRecordListBox& AddCabinetList(TRgnContainer& page, std::unique_ptr<TQueryRows> rows, int left, int top,
                                     int width, int height, const std::vector<TListColumn>& columns) {
  return AddListPanel(page, {.Rows = std::move(rows),
                             .Left = left,
                             .Top = top,
                             .Width = width,
                             .Height = height,
                             .Columns = columns,
                             .ToolBar = false,
                             .OpenNow = false});
}

Query& QueryOf(TVeskDBRecordListBox& box) { return *box.OwnQuery; }

// The key of record `recNo` of the list, 0 when the list is empty or closed. The list's rows move
// the query's cursor as they load, so every read names its record.
int IdAt(TVeskDBRecordListBox& box, int recNo) {
  Query& query = QueryOf(box);
  if (!query.Active() || query.RecordCount() == 0) return 0;
  // A recNo below 1, such as 0 before any row was chosen, reads the first record.
  query.SetRecNo(recNo < 1 ? 1 : recNo);
  return query.FieldByName("id").AsInteger();
}

// What a list shows, row by row, for the end-to-end tests: "cabinet: <name> row <n> <cells>".
void LogRows(const char* name, const TVeskDBRecordListBox& box) {
  const TRgnDBRecordList& records = *box.RecordList;
  for (int i = 0; i < records.RowCount(); ++i) {
    const TRgnDBRecordItem& row = *records.Row(i);
    // Rows with record number 0 are left out of the log.
    if (row.RecNo() == 0) continue;
    std::string cells;
    // Cells are joined by "|": two cells "a" and "b" give "a|b".
    for (const TFieldValue& value : row.Values()) cells += (cells.empty() ? "" : "|") + value.Text;
    DebugLog(std::string("cabinet: ") + name + " row " + std::to_string(row.RecNo()) + " " + cells);
  }
}

// Opens a list's query, showing what went wrong when it cannot.
void OpenList(TVeskDBRecordListBox& box) {
  // A failure is only shown, so the constructor carries on building the other lists.
  try {
    QueryOf(box).Open();
  } catch (const std::exception& error) {
    ShowMessage(error.what());
  }
}

// Opens the detail list of a discipline row.
void OpenDetail(TVeskDBRecordListBox& detail, int disciplineId) {
  // The query is closed before its parameter is set and is then opened again, so it reads with the
  // new discipline id; an id of 0, from an empty or closed discipline list, is passed as it is.
  QueryOf(detail).Close();
  QueryOf(detail).SetIntegerParam(TPlanStore::kPlanRowParam, disciplineId);
  OpenList(detail);
}

// Saves `bytes` as `path` (UTF-8), replacing a file of that name only once all is written.
void SaveBytes(const std::string& path, const std::string& bytes) {
  // The bytes go to "<path>.part" first, so a failed write leaves no half-written file under the
  // chosen name; the partial file is removed on every failure.
  const std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // The stream is checked after close, so a failure while flushing is caught as well.
    if (!out) {
      std::remove(partial.c_str());
      throw std::runtime_error("не удалось записать файл " + path);
    }
  }
  std::error_code error;
  // The rename replaces an existing file at `path`; the error_code form turns its failure into the
  // same cleanup and exception.
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::remove(partial.c_str());
    throw std::runtime_error(path + ": " + error.message());
  }
}

}  // namespace

std::string DebtNoticeText(const std::string& centrePhone) {
  return "Просьба по всем возникающим вопросам касательно оценок обращаться в ВЕСК в рабочее время по тел. " +
         centrePhone;
}

TStudentCabinet::TStudentCabinet(TRgnPageControl& pages, const TRolePages& rolePages, TSession& session,
                                 TRgnScreen& screen,
                                 const std::string& programDir, const std::string& centrePhone)
    : session_(session), screen_(screen), run_(session, screen, programDir) {
  const int w = pages.PageWidth(), h = pages.PageHeight();
  const auto pageOf = [&rolePages](TPageId id) -> TRgnPagePanel* {
    const auto page = rolePages.find(id);
    return page == rolePages.end() ? nullptr : page->second;
  };
  TRgnPagePanel* past = pageOf(TPageId::PastSessions);
  TRgnPagePanel* current = pageOf(TPageId::CurrentSession);
  TRgnPagePanel* debts = pageOf(TPageId::Debts);
  // If any of the three pages is missing from rolePages, the constructor returns before building
  // any list or setting any hook.
  if (!past || !current || !debts) return;

  const TMarksStore marks(session.MainConnection);
  const TPlanStore plan(session.MainConnection);
  // Past sessions.
  PastDisciplines = &AddCabinetList(*past, marks.PastDisciplineRows(), 4, 4, w - 8, h / 2 - 8, kPastDisciplinesColumns);
  PastAttachments = &AddCabinetList(*past, plan.AttachmentRows(), 4, PastDisciplines->Bottom() + 8, w - 8,
                             h - PastDisciplines->Bottom() - 12, kAttachmentsColumns);
  // Current session.
  CurrentDisciplines = &AddCabinetList(*current, marks.CurrentDisciplineRows(), 4, 4, w - 8, h / 2 - 8, kCurrentDisciplinesColumns);
  // The lower half of the current page is split in two: attachments take the left half less 8, and
  // the tests sit 8 to the right of them with the same top and height. With w = 800, each is 392
  // wide.
  CurrentAttachments = &AddCabinetList(*current, plan.AttachmentRows(), 4, CurrentDisciplines->Bottom() + 8, w / 2 - 8,
                                h - CurrentDisciplines->Bottom() - 12, kAttachmentsColumns);
  CurrentTests = &AddCabinetList(*current, plan.StudentTestRows(kMaxTries), CurrentAttachments->Right() + 8,
                          CurrentAttachments->Top(), w / 2 - 8, CurrentAttachments->Height(), kTestsColumns);
  // Academic debts.
  auto& notice = debts->Add<TRgnLabel>(w - 8, 16);
  notice.SetPos(4, 4);
  notice.SetFontSize(11);
  notice.SetFontColor(TWinColor(0x000080));
  notice.SetAlignment(saNear);
  // The notice grows to fit its text, so the debt list is placed under its actual bottom and takes
  // half of the height left below it.
  notice.SetAutoHeight(true);
  notice.SetText(DebtNoticeText(centrePhone));
  DebtNotice = &notice;
  Debts = &AddCabinetList(*debts, marks.DebtRows(), 4, notice.Bottom() + 4, w - 8, (h - notice.Bottom()) / 2, kDebtsColumns);
  DebtAttachments =
      &AddCabinetList(*debts, plan.AttachmentRows(), 4, Debts->Bottom() + 8, w / 2 - 8, h - Debts->Bottom() - 12, kAttachmentsColumns);
  DebtTests = &AddCabinetList(*debts, plan.StudentTestRows(kMaxTries), DebtAttachments->Right() + 8,
                       DebtAttachments->Top(), w / 2 - 8, DebtAttachments->Height(), kTestsColumns);

  // Only the discipline lists are opened here, each filtered to the session's account; the test
  // lists get the account parameter now and wait for a discipline id before opening.
  for (TVeskDBRecordListBox* box : {PastDisciplines, CurrentDisciplines, Debts}) {
    TMarksStore::ForStudent(QueryOf(*box), session.AccountId);
    OpenList(*box);
  }
  for (TVeskDBRecordListBox* box : {CurrentTests, DebtTests})
    QueryOf(*box).SetIntegerParam(TPlanStore::kAccountParam, session.AccountId);
  // The details of the discipline shown first.
  OpenDetail(*PastAttachments, IdAt(*PastDisciplines, 1));
  OpenDetail(*CurrentAttachments, IdAt(*CurrentDisciplines, 1));
  OpenDetail(*CurrentTests, IdAt(*CurrentDisciplines, 1));
  OpenDetail(*DebtAttachments, IdAt(*Debts, 1));
  OpenDetail(*DebtTests, IdAt(*Debts, 1));

  // A click on a past discipline only reopens its attachments; the past page keeps no chosen row
  // and skips the Busy guard.
  PastDisciplines->RecordList->OnRecordClick = [this](TRgnObject*, int recNo) {
    OpenDetail(*PastAttachments, IdAt(*PastDisciplines, recNo));
  };
  CurrentDisciplines->RecordList->OnRecordClick = [this](TRgnObject*, int recNo) {
    // The row is stored in Chosen before the reload, which reads the discipline id from it, and
    // the click goes through the Busy guard.
    Chosen[CurrentDisciplines] = recNo;
    ReloadDetails(*CurrentDisciplines, *CurrentAttachments, *CurrentTests, true);
  };
  CurrentDisciplines->RecordList->OnCurrentChange = [this](TRgnObject*) {
    // A cursor move stores the current record and reloads with click false, so it is not dropped
    // while a click's reload holds Busy.
    Chosen[CurrentDisciplines] = CurrentDisciplines->RecordList->CurrentRecNo();
    ReloadDetails(*CurrentDisciplines, *CurrentAttachments, *CurrentTests, false);
  };
  Debts->RecordList->OnRecordClick = [this](TRgnObject*, int recNo) {
    Chosen[Debts] = recNo;
    ReloadDetails(*Debts, *DebtAttachments, *DebtTests, true);
  };
  Debts->RecordList->OnCurrentChange = [this](TRgnObject*) {
    Chosen[Debts] = Debts->RecordList->CurrentRecNo();
    ReloadDetails(*Debts, *DebtAttachments, *DebtTests, false);
  };
  for (TVeskDBRecordListBox* box : {PastAttachments, CurrentAttachments, DebtAttachments})
    box->RecordList->OnRecordDblClick = [this, box](TRgnObject*, int recNo) { DownloadFile(*box, recNo); };
  // Current-session tests are started with the mark check, and debt tests without it.
  CurrentTests->RecordList->OnRecordDblClick = [this](TRgnObject*, int recNo) {
    StartFrom(*CurrentTests, recNo, true);
  };
  DebtTests->RecordList->OnRecordDblClick = [this](TRgnObject*, int recNo) {
    StartFrom(*DebtTests, recNo, false);
  };

  run_.CurrentDisciplineHasMark = [this] {
    // Reads the mark of the current discipline last stored in Chosen, and answers false when that
    // list is closed or empty.
    Query& query = QueryOf(*CurrentDisciplines);
    if (!query.Active() || query.RecordCount() == 0) return false;
    query.SetRecNo(Chosen[CurrentDisciplines]);
    return !query.FieldByName("mark").IsNull();
  };
  run_.ReopenLists = [this] { ReopenClosedLists(); };
  run_.RefreshLists = [this] {
    // Whether the tests can still be taken changed with the attempt, as well as the marks.
    for (TVeskDBRecordListBox* box : {CurrentDisciplines, Debts, CurrentTests, DebtTests})
      if (!box->Refresh()) ShowLoadFailure(*box);
    // The logged rows let the end-to-end tests see the new marks and test statuses.
    LogRows("current", *CurrentDisciplines);
    LogRows("debts", *Debts);
    LogRows("current-tests", *CurrentTests);
    LogRows("debt-tests", *DebtTests);
  };

  // The names the end-to-end tests click by ("tab2", "current-tests/row1"), and the debts.
  for (std::size_t i = 0; i < pages.Tabs().size(); ++i) pages.Tabs()[i]->Name = "tab" + std::to_string(i + 1);
  const struct {
    const char* Name;
    TVeskDBRecordListBox* Box;
  } named[] = {{"past", PastDisciplines}, {"past-files", PastAttachments},
               {"current", CurrentDisciplines}, {"current-files", CurrentAttachments},
               {"current-tests", CurrentTests}, {"debts", Debts},
               {"debt-files", DebtAttachments}, {"debt-tests", DebtTests}};
  for (const auto& list : named) list.Box->Name = list.Name;
  // The starting rows of three lists are logged for the end-to-end tests; the past lists are not
  // logged.
  LogRows("debts", *Debts);
  LogRows("current-tests", *CurrentTests);
  LogRows("debt-tests", *DebtTests);
  DebugLog("cabinet: shown");
}

void TStudentCabinet::ReloadDetails(TVeskDBRecordListBox& disciplines, TVeskDBRecordListBox& attachments,
                                    TVeskDBRecordListBox& tests, bool click) {
  // A click (click true) is dropped while Busy is set, and otherwise sets Busy itself. clearBusy
  // resets it on every exit, exceptions included, but only for the call that set it.
  if (click) {
    if (Busy) return;
    Busy = true;
  }
  struct TClearBusy {
    bool& Flag;
    bool Set;
    ~TClearBusy() {
      if (Set) Flag = false;
    }
  } clearBusy{Busy, click};

  // The busy notice covers the discipline list while both detail lists reload.
  TBusyScope busy(disciplines, "Загрузка данных...");

  try {
    for (TVeskDBRecordListBox* detail : {&attachments, &tests}) {
      QueryOf(*detail).Close();
      // The discipline query is reopened when closed, because IdAt returns 0 for a closed list.
      if (!QueryOf(disciplines).Active()) QueryOf(disciplines).Open();
      QueryOf(*detail).SetIntegerParam(TPlanStore::kPlanRowParam, IdAt(disciplines, Chosen[&disciplines]));
      // When the connection check fails, the detail list stays closed, and ReopenClosedLists can
      // open it later.
      if (session_.CheckConnection()) QueryOf(*detail).Open();
    }
  } catch (const std::exception& error) {
    // The busy notice is closed first so the error message is not shown under it.
    busy.Close();
    ShowMessage(error.what());
  }
}

// Nothing is saved for a closed or empty list, or when either dialog is cancelled.
void TStudentCabinet::DownloadFile(TVeskDBRecordListBox& attachments, int recNo) {
  Query& list = QueryOf(attachments);
  if (!list.Active() || list.RecordCount() == 0) return;
  list.SetRecNo(recNo);
  if (Dialogs().Message(TDialogKind::Question, "Подтверждение", "Загрузить выбранный файл?",
                        OkCancelButtons()) != mrOk)
    return;
  // The dialog may let the rows repaint, which moves the cursor: read the row first.
  const int id = list.FieldByName("id").AsInteger();
  const std::string fileName = list.FieldByName("attach_fname").AsString();
  // The dialog opens in the user's documents folder, proposing the file's own name; a folder in
  // the stored name leads nowhere else.
  std::string proposed = fileName;
  for (char& c : proposed)
    if (c == '/') c = '_';
  const std::optional<std::string> path =
      Dialogs().SaveFile("Сохранить файл", "Все файлы|*.*", UserDocumentsFolder() + "/" + proposed);
  if (!path) return;
  TBusyScope saving(&screen_, "Выполняется сохранение файла...", 280, 80);
  try {
    // A failed connection check ends the download with no message.
    if (!session_.CheckConnection()) return;
    const std::optional<std::string> body = TPlanStore(session_.MainConnection).AttachmentBody(id);
    // A missing body is turned into an exception, so it ends in the same error message as a failed
    // write.
    if (!body) throw std::runtime_error("файл не найден в базе данных");
    SaveBytes(*path, *body);
    DebugLog("cabinet: file saved " + *path);
  } catch (const std::exception& error) {
    saving.Close();
    ShowMessage(std::string("Ошибка при сохранении файла. Операция прервана.\n\rТекст ошибки:\r") + error.what());
  }
}

// Copies the row's ids, minutes and questions per set into a TTestRow for run_; nothing starts
// from a closed or empty list.
void TStudentCabinet::StartFrom(TVeskDBRecordListBox& tests, int recNo, bool checkMark) {
  Query& query = QueryOf(tests);
  if (!query.Active() || query.RecordCount() == 0) return;
  query.SetRecNo(recNo);
  TTestRow row;
  row.Id = query.FieldByName("id").AsInteger();
  row.DisToId = query.FieldByName("id_discipline_to").AsInteger();
  row.TestId = query.FieldByName("id_test").AsInteger();
  row.Minutes = query.FieldByName("test_time").AsInteger();
  row.Questions = query.FieldByName("qcount").AsInteger();
  run_.StartTest(row, checkMark);
}

// A reconnect closes every query of the connection: the lists open theirs again.
void TStudentCabinet::ReopenClosedLists() {
  // Null lists and lists whose query is still active are skipped; each list whose refresh fails
  // shows its own load failure.
  for (TVeskDBRecordListBox* box : {PastDisciplines, PastAttachments, CurrentDisciplines, CurrentAttachments,
                                    CurrentTests, Debts, DebtAttachments, DebtTests})
    if (box && !QueryOf(*box).Active() && !box->Refresh()) ShowLoadFailure(*box);
}
