// A Word document as the importers use it: the top-level tables of its body, their rows and
// cells, a cell's text and inline pictures, writing a cell's text and colour, and saving.
//
// .docx files are read and written directly. .doc, .rtf and .odt files are converted to .docx
// with LibreOffice into a temporary folder when `soffice` is installed, and converted back into
// their own format on Save(); without it they are refused with a message that says to save the
// document as .docx.
//
// Errors: every fault is an OfficeError whose what() is the whole Russian message. Opening
// faults start with "Ошибка при открытии файла: " (not a document, damaged, no
// word/document.xml, too large, ...), as does asking for a table the document does not have;
// Save() faults with "Ошибка при сохранении файла: ", the file on disk then unchanged. A picture
// that cannot be decoded is not an error: TWordPicture::Problem says why.
//
// Numbering is Word's: tables, rows and cells from 1; a row's cells in the order of its XML, so
// a horizontally merged cell counts once. A vertically merged cell's continuation (the cells
// below its first one) is a cell of its own whose text is what it holds itself, normally empty
// ("\r\a"); the merged text belongs to the first cell. Handles (TWordTable, TWordCell) are
// valid while their document lives.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/color.h"
#include "platform/office/atomic_file.h"
#include "platform/office/office_picture.h"
#include "platform/office/zip_package.h"

struct TWordPicture {
  int CharPosition = 0;  // 1-based position of its code-1 character in the cell's text
  std::string Part;      // the package part holding its bytes (UTF-8), empty when none does
  TPictureFormat Format = TPictureFormat::Unknown;
  std::string Problem;   // why it cannot be decoded; empty when it can
  int Width = 0, Height = 0;  // pixels, as the picture's header states them; 0 when not decodable
  bool Decodable() const { return Problem.empty(); }
};

class WordDocument;
struct TWordDocumentImpl;

class TWordCell {
 public:
  // Word's Range.Text: paragraphs separated by CR, ended by CR BEL, code 1 for each picture,
  // LF for a manual line break, TAB for a tab; every other character as the document has it.
  std::string Text() const;
  // The cell's pictures in document order.
  std::vector<TWordPicture> Pictures() const;
  // The picture as a 24-bit bitmap, or the reason it cannot be had.
  TDecodedPicture DecodePicture(const TWordPicture& picture) const;
  bool IsMergedContinuation() const;

  // Replaces the text (CR separates paragraphs, a trailing CR BEL is ignored), keeping
  // the formatting of the cell's first run and first paragraph.
  void SetText(std::string_view text);
  // Colours every character of the cell; `color` is 0x00BBGGRR (255 is red).
  void SetColor(TWinColor color);

 private:
  friend class TWordTable;
  TWordCell(TWordDocumentImpl* document, int table, int row, int column)
      : document_(document), table_(table), row_(row), column_(column) {}
  TWordDocumentImpl* document_;
  int table_, row_, column_;  // 0-based
};

class TWordTable {
 public:
  int RowCount() const;
  // Cells of a row (1-based); throws OfficeError (NoSuchItem) for a row that is not there.
  int CellCount(int row) const;
  // Throws OfficeError (NoSuchItem) for a row or cell that is not there.
  TWordCell Cell(int row, int column) const;

 private:
  friend class WordDocument;
  TWordTable(TWordDocumentImpl* document, int table) : document_(document), table_(table) {}
  TWordDocumentImpl* document_;
  int table_;  // 0-based
};

class WordDocument {
 public:
  // Opens the document at a UTF-8 path. Throws OfficeError (see the top of this file).
  explicit WordDocument(const std::string& utf8Path, TZipLimits limits = {});
  WordDocument(WordDocument&&) noexcept;
  WordDocument& operator=(WordDocument&&) noexcept;
  ~WordDocument();

  int TableCount() const;
  // Table n (1-based). Throws OfficeError (NoSuchItem, opening prefix) when there is no such table.
  TWordTable Table(int n) const;

  bool Modified() const;
  // Writes the changes into the file it was opened from, atomically; every part other than the
  // document's text is kept byte for byte. Nothing is written when nothing changed. `failAt`
  // lets tests make the writing fail at a chosen step.
  void Save(TWriteStep failAt = TWriteStep::None);
  // Writes the document with its changes into another file (UTF-8 path, replaced atomically when
  // it exists), in the format it was opened in; the document stays bound to its own file and
  // keeps its changes unsaved there. For an importer whose file cannot be written in place.
  void SaveCopy(const std::string& utf8Path, TWriteStep failAt = TWriteStep::None);

 private:
  std::unique_ptr<TWordDocumentImpl> impl_;
};
