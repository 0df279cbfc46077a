// Damaged and hostile files: each is refused with its own message, never a crash, and a zip
// bomb is refused before it fills the memory.
#include <gtest/gtest.h>

#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/office_test_util.h"
#include "platform/text/encoding.h"

namespace {

const std::string kOpen = "Ошибка при открытии файла: ";
const std::string kDocumentXml =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";

// The message of opening `bytes` as a Word document, or "" when it opened.
std::string OpenError(const std::string& bytes, TZipLimits limits = {}) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/bad.docx";
  WriteBytes(path, bytes);
  try {
    WordDocument doc(path, limits);
    for (int t = 1; t <= doc.TableCount(); ++t)
      for (int r = 1; r <= doc.Table(t).RowCount(); ++r)
        for (int c = 1; c <= doc.Table(t).CellCount(r); ++c) doc.Table(t).Cell(r, c).Pictures();
    return "";
  } catch (const OfficeError& e) {
    return e.what();
  }
}

TEST(BadFiles, EachIsRefusedWithItsReason) {
  const std::string spaces(2 << 20, ' ');
  TZipLimits small;
  small.MaxEntryBytes = 1 << 20;
  struct TCase {
    const char* Id;
    std::string Bytes;
    std::string Message;
    TZipLimits Limits = {};
  };
  const TCase cases[] = {
      {"empty", "", kOpen + "файл пуст"},
      {"text", "Список группы\n", kOpen + "файл не является документом Word (.docx)"},
      {"image", FileBytes(OfficeFixture("blue.png")), kOpen + "файл не является документом Word (.docx)"},
      {"zip start only", "PK\x03\x04", kOpen + "файл повреждён или записан не полностью"},
      {"damaged old binary", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       kOpen + (OfficeConverterFound()
                    ? "LibreOffice не смог преобразовать документ: он повреждён или защищён паролем"
                    : "документы в формате .doc читаются только через LibreOffice, а он не установлен; "
                      "сохраните документ в формате .docx")},
      {"workbook", FileBytes(OfficeFixture("values.xlsx")), kOpen + "файл является книгой Excel, а не документом Word"},
      {"no document part", MakeZip({{"[Content_Types].xml", "<Types/>"}}),
       kOpen + "в файле нет части word/document.xml (это не документ Word)"},
      {"broken xml", MakeZip({{"word/document.xml", "<w:document><w:body>"}}),
       kOpen + "часть word/document.xml повреждена (ошибка XML в позиции 19)"},
      {"other xml", MakeZip({{"word/document.xml", "<html><body/></html>"}}),
       kOpen + "в части word/document.xml нет текста документа"},
      {"zip bomb", MakeZip({{"word/document.xml", kDocumentXml.substr(0, 200) + spaces}}),
       kOpen + "часть word/document.xml распаковывается больше чем в 1 МБ", small},
      {"valid", MakeZip({{"word/document.xml", kDocumentXml}}), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(OpenError(c.Bytes, c.Limits), c.Message);
  }
}

TEST(BadFiles, MissingFileIsNamed) {
  try {
    WordDocument doc(Cp1251ToUtf8("/nonexistent/Ёлкина.docx"));
    ADD_FAILURE();
  } catch (const OfficeError& e) {
    EXPECT_EQ(e.Fault(), TOfficeFault::FileUnreadable);
    EXPECT_EQ(std::string(e.what()), kOpen + "файл не найден: /nonexistent/Ёлкина.docx");
  }
}

// A picture whose part is a zip bomb is a picture problem of its cell, not a failed document.
TEST(BadFiles, OversizedPictureIsAProblemOfItsCell) {
  const std::string xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body><w:tbl><w:tr><w:tc><w:p><w:r>"
      "<w:drawing><a:blip r:embed=\"rId1\"/></w:drawing></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";
  const std::string rels =
      "<Relationships><Relationship Id=\"rId1\" Type=\"x/image\" Target=\"media/big.png\"/></Relationships>";
  TTempFolder folder;
  const std::string path = folder.Path() + "/big.docx";
  WriteBytes(path, MakeZip({{"word/document.xml", xml},
                            {"word/_rels/document.xml.rels", rels},
                            {"word/media/big.png", std::string(2 << 20, 'x')}}));
  TZipLimits small;
  small.MaxEntryBytes = 1 << 20;
  const WordDocument doc(path, small);
  const TWordCell cell = doc.Table(1).Cell(1, 1);
  EXPECT_EQ(cell.Text(), "\x01\r\a");
  const std::vector<TWordPicture> pictures = cell.Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Problem, "часть word/media/big.png распаковывается больше чем в 1 МБ");
}

// Every prefix of a real document is refused cleanly: the short ones as no document, the
// others as damaged (only the whole file opens).
TEST(BadFiles, EveryTruncatedPrefixFailsCleanly) {
  const std::string whole = FileBytes(OfficeFixture("vml.docx"));
  ASSERT_GT(whole.size(), 1000u);
  for (std::size_t size = 0; size < whole.size(); size += size < 64 ? 1 : 97) {
    SCOPED_TRACE(size);
    const std::string message = OpenError(whole.substr(0, size));
    const std::string reason = size == 0  ? "файл пуст"
                               : size < 4 ? "файл не является документом Word (.docx)"
                                          : "файл повреждён или записан не полностью";
    EXPECT_EQ(message, kOpen + reason);
  }
  EXPECT_EQ(OpenError(whole), "");
}

}  // namespace
