/*
 * Imports staff-chosen result files in two passes. First, each file is read and checked against
 * the database without storing. Then, after one confirmation covering every storable file, those
 * files are stored. TChosenResult carries a file through reading, checking and storing, and its
 * Line supplies the text for both the question and the final summary. Database errors are caught
 * per file in Run, so one file's failure never stops the others.
 */
#include "screens/result_import_dialog.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "testing/result_import.h"

namespace {

// One chosen file on its way through the import.
struct TChosenResult {
  std::string Name;  // without the folder
  TResultRead Read;
  TResultOutcome Outcome;
  std::string Failure;  // the database error that stopped it, if any

  // A file may be stored only if it has no database error and its verdict is Accepted or
  // Unprotected; any other verdict is reported but never stored.
  bool Storable() const {
    return Failure.empty() && (Outcome.Verdict == TResultVerdict::Accepted ||
                               Outcome.Verdict == TResultVerdict::Unprotected);
  }
  // The file's line of the confirmation or of the summary.
  std::string Line() const {
    if (!Failure.empty()) return "Файл " + Name + " не импортирован: ошибка при сохранении данных: " + Failure + ".";
    // The four forms are checked in order: a database failure first, then stored, then storable
    // but not yet stored, and otherwise rejected.
    if (Outcome.Stored) return "Файл " + Name + " " + DescribeOutcome(Outcome) + ".";
    if (Storable()) return "Файл " + Name + ": " + DescribeOutcome(Outcome) + ".";
    return "Файл " + Name + " не импортирован: " + DescribeOutcome(Outcome) + ".";
  }
};

// Checks (store false) or stores (store true) one file; a database error is kept as its failure.
void Run(Connection& db, TChosenResult& file, bool store) {
  try {
    // The user confirmed the unprotected files with the others, so a store forces them.
    file.Outcome = ImportResult(db, file.Read, store, store);
    DebugLog("results: " + std::string(store ? "stored " : "checked ") + DescribeOutcome(file.Outcome));
  } catch (const std::exception& error) {
    DebugLog(std::string("results: failed: ") + error.what());
    file.Failure = error.what();
  }
}

std::string Lines(const std::vector<TChosenResult>& files) {
  std::string text;
  // The lines are joined with a bare CR, the line break every message text here uses.
  for (const TChosenResult& file : files) text += (text.empty() ? "" : "\r") + file.Line();
  return text;
}

}  // namespace

void ImportResultFiles(Connection& db) {
  const std::vector<std::string> paths =
      Dialogs().OpenFiles("Импорт оценок", "Файлы результатов|*.veskres|Все файлы|*");
  if (paths.empty()) return;
  std::vector<TChosenResult> files;
  for (const std::string& path : paths) {
    TChosenResult& file = files.emplace_back();
    file.Name = std::filesystem::path(path).filename().string();
    DebugLog("results: chosen " + file.Name);
    file.Read = ReadResultFile(path);
    DebugLog("results: read " + std::string(file.Read.Ok ? "ok" : file.Read.Error));
    if (file.Read.Ok) {
      Run(db, file, false);
    } else {
      // An unreadable file is never checked: it is marked Damaged with the read error, so it still
      // appears in the summary.
      file.Outcome.Verdict = TResultVerdict::Damaged;
      file.Outcome.Detail = file.Read.Error;
    }
  }

  bool any = false, unprotected = false, passing = false;
  for (const TChosenResult& file : files) {
    if (!file.Storable()) continue;
    any = true;
    unprotected |= file.Outcome.Verdict == TResultVerdict::Unprotected;
    // A mark of 3 or more on any storable file makes the single-file question also offer to save
    // the mark.
    passing |= file.Outcome.Mark >= 3;
  }
  if (any) {
    std::string question = Lines(files) + "\r";
    if (unprotected)
      question += files.size() == 1 ? "Файл не защищён контрольным значением: его изменение нельзя обнаружить.\r"
                                    : "Изменение файлов без защиты контрольным значением нельзя обнаружить.\r";
    if (files.size() == 1)
      question += passing ? "Сохранить ответы и оценку?" : "Сохранить ответы? Оценка 2 не сохраняется.";
    else
      question += "Сохранить ответы и оценки годных файлов? Оценка 2 не сохраняется.";
    // Cancel ends the run: no file is stored and no summary is shown.
    if (Dialogs().Message(TDialogKind::Question, "Подтверждение", question, OkCancelButtons()) != mrOk) return;
    for (TChosenResult& file : files)
      if (file.Storable()) Run(db, file, true);
  }

  int stored = 0;
  // Stored is a bool and counts as 0 or 1.
  for (const TChosenResult& file : files) stored += file.Outcome.Stored;
  std::string summary = Lines(files);
  if (files.size() > 1)
    summary = "Импорт оценок: файлов " + std::to_string(files.size()) + ", принято " + std::to_string(stored) +
              ".\r" + summary;
  // The plain message appears only when every chosen file was stored. For example, two files with
  // one rejected give "файлов 2, принято 1" in the error box.
  if (stored == int(files.size()))
    ShowMessage(summary);
  else
    Dialogs().Message(TDialogKind::Error, "Ошибка", summary, OkButtons());
}
