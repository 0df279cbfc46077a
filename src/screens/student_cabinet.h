// The student's cabinet: three pages of the main screen's page control for the account of the
// session. "Дисциплины": the disciplines of past sessions with their marks, and the files of the
// chosen one. "Текущая сессия": the disciplines of the current session with their files and
// tests. "Академическая задолженность": past disciplines without a mark, with their files and
// tests, under a notice with the centre's telephone number. A double click downloads a file or
// starts a test (attempt_run.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "session/session.h"
#include "screens/page_registry.h"
#include "screens/attempt_run.h"

class TRgnLabel;
class TRgnPageControl;
class TRgnPagePanel;
class TRgnScreen;
class TVeskDBRecordListBox;

class TStudentCabinet {
 public:
  // Fills the student's three pages of `rolePages` (added to `pages` by BuildRolePages) and opens
  // every list. A list whose query fails shows the error and stays empty.
  TStudentCabinet(TRgnPageControl& pages, const TRolePages& rolePages, TSession& session, TRgnScreen& screen,
                  const std::string& programDir, const std::string& centrePhone);

  // "Дисциплины"
  TVeskDBRecordListBox* PastDisciplines = nullptr;
  TVeskDBRecordListBox* PastAttachments = nullptr;
  // "Текущая сессия"
  TVeskDBRecordListBox* CurrentDisciplines = nullptr;
  TVeskDBRecordListBox* CurrentAttachments = nullptr;
  TVeskDBRecordListBox* CurrentTests = nullptr;
  // "Академическая задолженность"
  TRgnLabel* DebtNotice = nullptr;
  TVeskDBRecordListBox* Debts = nullptr;
  TVeskDBRecordListBox* DebtAttachments = nullptr;
  TVeskDBRecordListBox* DebtTests = nullptr;

  // Set while a reload that a click started runs: a second click waits for none.
  bool Busy = false;
  // The record chosen last in each discipline list (1 until the student chooses): the row whose
  // files and tests are shown, whatever list has the focus now.
  std::map<const TVeskDBRecordListBox*, int> Chosen;

  // The files and tests of the discipline row now current in `disciplines`, under a covering
  // "Загрузка данных..." window. `click`: started by a click (guarded by Busy).
  void ReloadDetails(TVeskDBRecordListBox& disciplines, TVeskDBRecordListBox& attachments,
                     TVeskDBRecordListBox& tests, bool click);
  // Saves the file of record `recNo` of `attachments` where the student chooses.
  void DownloadFile(TVeskDBRecordListBox& attachments, int recNo);

  TAttemptRun& Run() { return run_; }

 private:
  // A list box on `page` showing `rows`; a detail list (files, tests) has the tinted tool bar.
  void StartFrom(TVeskDBRecordListBox& tests, int recNo, bool checkMark);
  void ReopenClosedLists();

  TSession& session_;
  TRgnScreen& screen_;
  TAttemptRun run_;
};

// The notice over the debts list, ending with the centre's telephone number.
std::string DebtNoticeText(const std::string& centrePhone);
