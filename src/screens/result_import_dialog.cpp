#include "screens/result_import_dialog.h"

#include <exception>
#include <filesystem>

#include "platform/dialogs/dialogs.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"
#include "testing/result_import.h"

namespace {

void Error(const std::string& text) {
  Dialogs().Message(TDialogKind::Error, "Ошибка", text, OkButtons());
}

}  // namespace

void ImportResultFiles(Connection& db) {
  const std::optional<std::string> path =
      Dialogs().OpenFile("Импорт оценок", "Файлы результатов|*.veskres|Все файлы|*");
  if (!path) return;
  const std::string name = Utf8ToCp1251(std::filesystem::path(*path).filename().string());
  DebugLog("results: chosen " + name);
  try {
    const TResultRead read = ReadResultFile(*path);
    DebugLog("results: read " + std::string(read.Ok ? "ok" : read.Error));
    if (!read.Ok) {
      Error("Файл " + name + " повреждён: " + read.Error + ".\rОн не импортирован.");
      return;
    }
    const TResultOutcome checked = ImportResult(db, read, false, false);
    DebugLog("results: checked " + DescribeOutcome(checked));
    if (checked.Verdict != TResultVerdict::Accepted && checked.Verdict != TResultVerdict::Unprotected) {
      Error("Файл " + name + " не импортирован: " + DescribeOutcome(checked) + ".");
      return;
    }
    std::string question = "Файл " + name + ": " + DescribeOutcome(checked) + ".\r";
    if (checked.Verdict == TResultVerdict::Unprotected)
      question += "Файл не защищён контрольным значением: его изменение нельзя обнаружить.\r";
    question += checked.Mark >= 3 ? "Сохранить ответы и оценку?" : "Сохранить ответы? Оценка 2 не сохраняется.";
    if (Dialogs().Message(TDialogKind::Question, "Подтверждение", question, OkCancelButtons()) != mrOk) return;
    const TResultOutcome stored = ImportResult(db, read, true, true);
    if (stored.Stored)
      ShowMessage("Файл " + name + " " + DescribeOutcome(stored) + ".");
    else
      Error("Файл " + name + " не импортирован: " + DescribeOutcome(stored) + ".");
  } catch (const std::exception& error) {
    DebugLog(std::string("results: failed: ") + error.what());
    Error(std::string("Ошибка при сохранении данных:\r") + error.what());
  }
}
