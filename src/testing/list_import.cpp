#include "testing/list_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/text/encoding.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Root may write any file, so the permission bits are asked as well: a document marked
// read-only is one its owner does not want replaced.
bool Writable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return true;  // gone: saving creates it again
  return access(path.c_str(), W_OK) == 0 && (info.st_mode & 0222) != 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "<stem> (<label>).<ext>" in `folder`.
std::string LabelledPath(const std::string& folder, const std::string& utf8Path, const std::string& label) {
  const std::size_t slash = utf8Path.rfind('/');
  const std::string name = slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? ".docx" : name.substr(dot);
  return folder + "/" + stem + (" (" + label + ")") + extension;
}

// "<stem> (копия).<ext>" in `folder`, numbered so that no file there is replaced.
std::string CopyPath(const std::string& folder, const std::string& utf8Path) {
  for (int n = 1;; ++n) {
    const std::string path = LabelledPath(folder, utf8Path, n == 1 ? "копия" : "копия " + std::to_string(n));
    if (!Exists(path)) return path;
  }
}

}  // namespace

std::string UserDocumentsFolder() {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && IsFolder(xdg)) return xdg;
  std::string named;
  if (FILE* pipe = popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) named += buffer;
    pclose(pipe);
  }
  while (!named.empty() && (named.back() == '\n' || named.back() == '/')) named.pop_back();
  if (IsFolder(named)) return named;
  if (const char* home = std::getenv("HOME"); home && IsFolder(home)) return home;
  return ".";
}

TDocumentSaving SaveImportedDocument(WordDocument& document, const std::string& utf8Path,
                                     const TDocumentSaveOptions& options) {
  TDocumentSaving saving;
  const std::string documents = options.DocumentsFolder.empty() ? UserDocumentsFolder() : options.DocumentsFolder;
  if (!options.CopyLabel.empty()) {
    // Never the user's own file: the copy beside it (an earlier one of that name replaced), or
    // in the documents folder when the document's folder takes no file.
    const std::pair<std::string, TWriteStep> places[] = {{FolderOf(utf8Path), options.FailBeside},
                                                         {documents, TWriteStep::None}};
    for (const auto& [folder, failAt] : places) {
      try {
        const std::string copy = LabelledPath(folder, utf8Path, options.CopyLabel);
        document.SaveCopy(copy, failAt);
        saving.Saved = true;
        saving.Path = copy;
        return saving;
      } catch (const std::exception& error) {
        if (saving.Problem.empty()) saving.Problem = error.what();
      }
    }
    return saving;
  }
  if (!document.Modified()) {
    saving.Saved = saving.InPlace = true;
    saving.Path = utf8Path;
    return saving;
  }
  try {
    if (!Writable(utf8Path))
      ThrowSaveError("файл " + utf8Path + " открыт только для чтения");
    document.Save(options.FailInPlace);
    saving.Saved = saving.InPlace = true;
    saving.Path = utf8Path;
    return saving;
  } catch (const std::exception& error) {
    saving.Problem = error.what();
  }
  const std::pair<std::string, TWriteStep> places[] = {{FolderOf(utf8Path), options.FailBeside},
                                                       {documents, TWriteStep::None}};
  for (const auto& [folder, failAt] : places) {
    try {
      const std::string copy = CopyPath(folder, utf8Path);
      document.SaveCopy(copy, failAt);
      saving.Saved = true;
      saving.Path = copy;
      return saving;
    } catch (const std::exception&) {
      // The next place; the reason that matters to the user is why the file itself failed.
    }
  }
  return saving;
}

std::string SavingLine(const TDocumentSaving& saving) {
  if (saving.Saved && saving.InPlace) return "Документ сохранён: " + saving.Path;
  if (saving.Saved && saving.Problem.empty()) return "Документ сохранён в копию: " + saving.Path;
  if (saving.Saved)
    return saving.Problem + "\rДокумент сохранён в копию: " + saving.Path;
  return saving.Problem + "\rКопию документа сохранить тоже не удалось.";
}

namespace {

// Why an import stopped at row `row` of `rowCount`: the rows after it were not processed.
std::string StoppedAfterRow(int row, int rowCount) {
  if (row >= rowCount) return {};
  return "нет связи с сервером, строки с " + std::to_string(row + 1) + " по " + std::to_string(rowCount) +
         " не обработаны";
}

// An error after which the server is gone: the connection was lost or refused. Over TLS a
// connection the server closed fails on the TLS layer ("unexpected eof"), not with "gone away".
bool ConnectionLost(const DbError& error) {
  if (TlsFailureOf(error) != TTlsFailure::None) return true;
  for (const TDbErrorRecord& record : error.Records()) {
    if (record.SqlState.rfind("08", 0) == 0) return true;
    // Server gone away, lost during a query, cannot connect (socket, host), server lost.
    for (const int code : {2006, 2013, 2002, 2003, 2055})
      if (record.NativeError == code) return true;
  }
  return false;
}

}  // namespace

void ImportEachRow(int firstRow, int rowCount, std::vector<TSkippedRow>& skipped, std::string& stopReason,
                   const std::function<void(int row)>& importRow) {
  for (int r = firstRow; r <= rowCount; ++r) {
    try {
      importRow(r);
    } catch (const DbError& error) {
      skipped.push_back({r, error.what()});
      if (ConnectionLost(error)) {
        stopReason = StoppedAfterRow(r, rowCount);
        return;
      }
    } catch (const std::exception& error) {
      skipped.push_back({r, error.what()});
    }
  }
}

const char* const kEmptyRowReason = "пустая строка";
const char* const kWordDocumentsFilter = "Документы Word|*.doc*";
const char* const kStudentListDialogTitle = "Список студентов (документ Word)";
const char* const kPlanDialogTitle = "План дисциплин (документ Word)";

bool EveryRowProcessed(const std::vector<TSkippedRow>& skipped, const std::string& stopReason) {
  if (!stopReason.empty()) return false;
  for (const TSkippedRow& row : skipped)
    if (row.Reason != kEmptyRowReason) return false;
  return true;
}

std::string SkippedLines(const std::vector<TSkippedRow>& skipped, const std::string& stopReason,
                         const std::string& heading) {
  std::string text;
  if (!skipped.empty()) {
    text += "\r" + heading + ": " + std::to_string(skipped.size()) + ":";
    for (const TSkippedRow& row : skipped) text += "\rстрока " + std::to_string(row.Row) + ": " + row.Reason;
  }
  if (!stopReason.empty()) text += "\rИмпорт остановлен: " + stopReason + ".";
  return text;
}
