// A new Word document (.docx) written from scratch: paragraphs of text runs and inline
// pictures, and tables whose cells hold such paragraphs. What the program writes for a person
// to read and print (the attempt sheet); the importers' documents go through WordDocument.
//
// Text is the program's UTF-8, written into the document as it is. Pictures
// are kept as their own bytes (PNG, JPEG, GIF or BMP, which Word and LibreOffice show) and laid
// out at 96 dpi, narrowed to `MaxPictureWidth` pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/office/atomic_file.h"

struct TWordRun {
  std::string Text;      // line breaks ('\n') become breaks within the paragraph
  bool Bold = false;
  int Picture = -1;      // an index from AddPicture: the run is that picture instead of text
};

struct TWordParagraph {
  std::vector<TWordRun> Runs;
  int HalfPoints = 0;  // font size in half points; 0: the document's (11 pt)
  bool Centred = false;
};

// A table cell: its paragraphs and an optional shading (0xRRGGBB; -1 none).
struct TWordTableCell {
  std::vector<TWordParagraph> Paragraphs;
  int Shade = -1;
};

class TWordWriter {
 public:
  static constexpr int MaxPictureWidth = 600;

  // The picture's index for TWordRun::Picture, or -1 when it cannot be decoded (its size is
  // needed for the layout): the caller then writes what it wants instead.
  int AddPicture(std::string bytes);
  void AddParagraph(TWordParagraph paragraph);
  void AddParagraph(const std::string& text, bool bold = false, int halfPoints = 0);
  // Rows of cells; `widths` in twentieths of a point per column (the page's text is 9638 wide).
  void AddTable(const std::vector<std::vector<TWordTableCell>>& rows, const std::vector<int>& widths);

  // The package's bytes. Throws OfficeError (WriteFailed) when it cannot be built.
  std::string Bytes() const;
  // Writes the document atomically at a UTF-8 path. Throws OfficeError ("Ошибка при
  // сохранении файла: ...").
  void Save(const std::string& utf8Path, TWriteStep failAt = TWriteStep::None) const;

 private:
  struct TPicture {
    std::string Bytes, Extension, ContentType;
    int Width = 0, Height = 0;  // as laid out, pixels
  };
  std::string body_;  // the XML of the body's blocks so far
  std::vector<TPicture> pictures_;

  std::string ParagraphXml(const TWordParagraph& paragraph) const;
};
