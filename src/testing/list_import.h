// What the two list importers (student lists, study plans) share: the report of a row that was
// not imported, the sink their messages go to, and saving the document they write into with a
// copy elsewhere when it cannot be saved in place, so that what was written into it (issued
// passwords, red marks) is never lost.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/atomic_file.h"

class WordDocument;

// A message of an import, shown to the user one at a time ("\r" breaks lines). The
// window program shows each in a modal box; the command line prints it.
using TImportMessage = std::function<void(const std::string&)>;

// A row of the document's table that was not imported, and why.
struct TSkippedRow {
  int Row = 0;  // 1-based, as Word counts, the heading being row 1
  std::string Reason;
};

// Where a document that cannot be saved in place goes, and seams for tests.
struct TDocumentSaveOptions {
  std::string DocumentsFolder;  // UTF-8; empty: UserDocumentsFolder()
  TWriteStep FailInPlace = TWriteStep::None;  // tests: make the saving in place fail
  TWriteStep FailBeside = TWriteStep::None;   // tests: make the copy beside the file fail
  // Not empty: the changes go only into "<name> (<label>).docx" beside the file,
  // never into the file itself.
  std::string CopyLabel;
};

// How the saving ended.
struct TDocumentSaving {
  bool Saved = false;        // the changes are on disk, in place or in a copy
  bool InPlace = false;      // in the file the import was given
  std::string Path;          // UTF-8: where they are, empty when nowhere
  std::string Problem;       // why the file itself could not be saved, empty when it was
};

// The user's documents folder: $XDG_DOCUMENTS_DIR, else what `xdg-user-dir DOCUMENTS` names,
// else the home folder; "." when none is known. UTF-8, without a trailing '/'.
std::string UserDocumentsFolder();

// Saves the document's changes (nothing to do when there are none, unless a CopyLabel asks for
// the copy). With a CopyLabel the copy is written beside the file, else into the documents
// folder, replacing an earlier copy of that name. Otherwise: a file without write
// permission is not overwritten (it counts as failing in place, as Word refuses it); then a
// copy "<name> (копия).docx" (or "(копия 2)", ... so that no file is replaced) goes beside the
// file and, when that fails too, into the documents folder. Never throws.
TDocumentSaving SaveImportedDocument(WordDocument& document, const std::string& utf8Path,
                                     const TDocumentSaveOptions& options = {});

// One line about the saving for the import's summary: saved in place, saved as a copy
// (naming it and why), or not saved at all.
std::string SavingLine(const TDocumentSaving& saving);

// The file dialogs of the imports.
extern const char* const kWordDocumentsFilter;     // "Документы Word|*.doc*"
extern const char* const kStudentListDialogTitle;  // "Список студентов (документ Word)"
extern const char* const kPlanDialogTitle;         // "План дисциплин (документ Word)"

// --- Rows and their report ------------------------------------------------------------------

// Runs importRow(r) for the rows firstRow..rowCount of a document's table. A row whose import
// throws is reported in `skipped` with the error's text and the next row goes on; when the error
// means the server is gone (the connection lost or refused), the rows that follow would only fail
// one by one, each after the time-out: the import stops there and `stopReason` says which rows
// were not processed (empty when it was the last row).
void ImportEachRow(int firstRow, int rowCount, std::vector<TSkippedRow>& skipped, std::string& stopReason,
                   const std::function<void(int row)>& importRow);

// The reason of a row that holds nothing; such a row is passed over, not refused.
extern const char* const kEmptyRowReason;  // "пустая строка"

// True when every row that holds something was written (or found written already) and nothing
// stopped the import: a command then exits 0.
bool EveryRowProcessed(const std::vector<TSkippedRow>& skipped, const std::string& stopReason);

// The part of a summary about the rows not imported: nothing when there are none and
// nothing stopped the import, else "\r<heading>: N:" ("Пропущено строк" unless told otherwise)
// and one line per row, then the reason the import stopped.
std::string SkippedLines(const std::vector<TSkippedRow>& skipped, const std::string& stopReason,
                         const std::string& heading = "Пропущено строк");
