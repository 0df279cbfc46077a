// Reading Word documents: cell texts as Word hands them over, merged cells, pictures.
#include <gtest/gtest.h>

#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/office_test_util.h"
#include "platform/text/encoding.h"

namespace {

// Table, row and column count from one. Text is the whole string Text() returns, the end-of-cell
// marks included.
struct TCellCase {
  int Table, Row, Column;
  std::string Text;
};

// The same cells read from the python-docx document and from its copy saved by LibreOffice
// Writer, whose XML is written differently.
const TCellCase kCells[] = {
    {1, 1, 1, "Название\r\a"},
    {1, 1, 2, "Тест по физике\r\a"},
    {1, 1, 3, "\r\a"},
    {1, 2, 1, "Первый\rВторой\r\a"},
    {1, 2, 2, "строка\nвторая\tконец\r\a"},
    {1, 2, 3, "№ 5 x→y Ёё\r\a"},  // the arrow is kept, though CP1251 lacks it
    {1, 3, 1, "  3;\r\a"},
    {1, 4, 1, "Слитая\r\a"},  // two grid columns, one cell
    {1, 4, 2, "после\r\a"},
    {1, 5, 3, "верх\r\a"},
    {1, 6, 3, "\r\a"},  // the continuation of the vertical merge
    {2, 2, 2, "Текст \x01 середина \x01\r\a"},
    {2, 2, 3, "+ответ \x01;\rвторой \x01\r\a"},
    {2, 3, 2, "Формула \x01\r\a"},
};

// The parameter is a fixture name, so each reading test runs on both the python-docx file and its
// LibreOffice-saved copy.
class WordReading : public testing::TestWithParam<const char*> {};

TEST_P(WordReading, CellTextIsWhatWordHandsOver) {
  const WordDocument doc(OfficeFixture(GetParam()));
  ASSERT_EQ(doc.TableCount(), 2);
  EXPECT_EQ(doc.Table(1).RowCount(), 6);
  EXPECT_EQ(doc.Table(2).RowCount(), 3);
  // Row 4 has two cells because its first cell spans two grid columns; row 5 has all three.
  EXPECT_EQ(doc.Table(1).CellCount(4), 2);
  EXPECT_EQ(doc.Table(1).CellCount(5), 3);
  for (const TCellCase& c : kCells) {
    SCOPED_TRACE(testing::Message() << c.Table << "," << c.Row << "," << c.Column);
    EXPECT_EQ(doc.Table(c.Table).Cell(c.Row, c.Column).Text(), c.Text);
  }
  // The merge starts in row 5 and row 6 continues it, so only the lower cell counts as a
  // continuation.
  EXPECT_FALSE(doc.Table(1).Cell(5, 3).IsMergedContinuation());
  EXPECT_TRUE(doc.Table(1).Cell(6, 3).IsMergedContinuation());
}

TEST_P(WordReading, PicturesStandAtTheirCodeOneCharacters) {
  const WordDocument doc(OfficeFixture(GetParam()));
  struct TPictureCase {
    // Index is the picture's place among the cell's pictures. Position is the one-based character
    // position of its code-one character in the cell text.
    int Row, Column, Index, Position;
    TPictureFormat Format;
    int Width, Height;
    TWinColor Pixel;  // 0x00BBGGRR at (0, 0)
  };
  const TPictureCase cases[] = {
      {2, 2, 0, 7, TPictureFormat::Png, 3, 2, TWinColor(0xFF0000)},
      {2, 2, 1, 18, TPictureFormat::Jpeg, 8, 8, TWinColor(0xC8C8C8)},
      {2, 3, 0, 8, TPictureFormat::Gif, 1, 1, TWinColor(0x0000FF)},
      {2, 3, 1, 18, TPictureFormat::Bmp, 2, 3, TWinColor(0x00FF00)},
  };
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << "," << c.Column << " #" << c.Index);
    const TWordCell cell = doc.Table(2).Cell(c.Row, c.Column);
    const std::vector<TWordPicture> pictures = cell.Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    const TWordPicture& p = pictures[std::size_t(c.Index)];
    EXPECT_EQ(p.CharPosition, c.Position);
    // The position counts characters, while indexing the string needs CharOffset. For example, in
    // "Текст \x01" the picture is character 7 but sits at byte 11, after five two-byte letters and
    // a space.
    EXPECT_EQ(cell.Text()[CharOffset(cell.Text(), std::size_t(c.Position - 1))], '\x01');
    EXPECT_EQ(p.Format, c.Format);
    // A picture must be Decodable before it is decoded, and if it is not, its Problem is printed.
    ASSERT_TRUE(p.Decodable()) << p.Problem;
    const TDecodedPicture decoded = cell.DecodePicture(p);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error;
    EXPECT_EQ(decoded.Bitmap->Width(), c.Width);
    EXPECT_EQ(decoded.Bitmap->Height(), c.Height);
    const TWinColor pixel = decoded.Bitmap->PixelColor(0, 0);
    // The three colour bytes are taken apart and compared one by one, so a one-level difference in
    // any channel still passes.
    for (int shift : {0, 8, 16})  // JPEG may round a level by one
      EXPECT_NEAR(int((pixel.Value >> shift) & 255), int((c.Pixel.Value >> shift) & 255), 1);
  }
}

TEST_P(WordReading, MetafileIsReportedNotDecoded) {
  const WordDocument doc(OfficeFixture(GetParam()));
  const TWordCell cell = doc.Table(2).Cell(3, 2);
  const std::vector<TWordPicture> pictures = cell.Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].CharPosition, 9);
  EXPECT_EQ(pictures[0].Format, TPictureFormat::Emf);
  EXPECT_EQ(pictures[0].Problem, "рисунок в формате EMF не читается; вставьте его как PNG или JPEG");
  // Decoding the metafile gives a failed result carrying the same text as Problem, not an
  // exception.
  const TDecodedPicture decoded = cell.DecodePicture(pictures[0]);
  EXPECT_FALSE(decoded.Ok());
  EXPECT_EQ(decoded.Error, pictures[0].Problem);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WordReading, testing::Values("cells.docx", "cells_libreoffice.docx"));

TEST(WordDocument, VmlPictureCountsLikeADrawing) {
  const WordDocument doc(OfficeFixture("vml.docx"));
  const TWordCell cell = doc.Table(1).Cell(1, 2);
  // The VML picture also leaves one code-one character. "до " is three characters, so the picture
  // stands at position 4.
  EXPECT_EQ(cell.Text(), "до \x01 после\r\a");
  const std::vector<TWordPicture> pictures = cell.Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].CharPosition, 4);
  EXPECT_EQ(pictures[0].Format, TPictureFormat::Png);
  EXPECT_TRUE(cell.DecodePicture(pictures[0]).Ok());
}

TEST(WordDocument, MissingItemsAreNamed) {
  const WordDocument doc(OfficeFixture("cells.docx"));
  struct TCase {
    std::function<void()> Call;
    std::string Message;
  };
  // Table numbers outside 1..TableCount, a missing row, and a row too short for the column all
  // throw NoSuchItem. Only the table messages carry the file-opening prefix. Row 4 has two cells,
  // so cell 3 is missing.
  const TCase cases[] = {
      {[&] { doc.Table(3); }, "Ошибка при открытии файла: в документе нет таблицы 3"},
      {[&] { doc.Table(0); }, "Ошибка при открытии файла: в документе нет таблицы 0"},
      {[&] { doc.Table(1).Cell(7, 1); }, "В таблице 1 нет строки 7"},
      {[&] { doc.Table(1).Cell(4, 3); }, "В таблице 1 в строке 4 нет ячейки 3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_EQ(e.Fault(), TOfficeFault::NoSuchItem);
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

}  // namespace
