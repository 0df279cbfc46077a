// Damaged and hostile files: each is refused with its own message, never a crash, and a zip
// bomb is refused before it fills the memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/workbook.h"
#include "platform/office/office_test_util.h"
#include "platform/text/encoding.h"

namespace {

const std::string kOpen = "Ошибка при открытии файла: ";
// This is the smallest body that opens: one table with one row and one cell holding the text x. It
// gives the walk in OpenError exactly one real cell to visit.
const std::string kDocumentXml =
    "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";

// The message of opening `bytes` as a Word document, or "" when it opened.
std::string OpenError(const std::string& bytes, TZipLimits limits = {}) {
  // Each call writes into its own scratch folder, so one case never sees another's file.
  TTempFolder folder;
  const std::string path = folder.Path() + "/bad.docx";
  WriteBytes(path, bytes);
  try {
    WordDocument doc(path, limits);
    // Walking every cell and asking for its pictures reaches parts that opening alone may not
    // read, so faults in those parts are caught here too.
    for (int t = 1; t <= doc.TableCount(); ++t)
      for (int r = 1; r <= doc.Table(t).RowCount(); ++r)
        for (int c = 1; c <= doc.Table(t).CellCount(r); ++c) doc.Table(t).Cell(r, c).Pictures();
    return "";
  } catch (const OfficeError& e) {
    return e.what();
  }
}

TEST(BadFiles, EachIsRefusedWithItsReason) {
  // This is 2 MiB of spaces. Under the 1 MiB MaxEntryBytes of `small`, the padded document part
  // inflates past the cap, while its deflated size stays small.
  const std::string spaces(2 << 20, ' ');
  TZipLimits small;
  small.MaxEntryBytes = 1 << 20;
  struct TCase {
    const char* Id;
    std::string Bytes;
    std::string Message;
    // Cases take the default limits unless they set their own, which only the zip bomb does.
    TZipLimits Limits = {};
  };
  // An empty Message means the bytes must open. The expected text for the damaged old binary
  // depends on whether a converter is found on this machine.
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
    // The path does not exist, so the error must be classed FileUnreadable and must name the path
    // as given, Cyrillic letters included.
    WordDocument doc("/nonexistent/Ёлкина.docx");
    ADD_FAILURE();
  } catch (const OfficeError& e) {
    EXPECT_EQ(e.Fault(), TOfficeFault::FileUnreadable);
    EXPECT_EQ(std::string(e.what()), kOpen + "файл не найден: /nonexistent/Ёлкина.docx");
  }
}

// A picture whose part is a zip bomb is a picture problem of its cell, not a failed document.
TEST(BadFiles, OversizedPictureIsAProblemOfItsCell) {
  // One cell holds one drawing, whose blip points through rId1 to the picture part.
  const std::string xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body><w:tbl><w:tr><w:tc><w:p><w:r>"
      "<w:drawing><a:blip r:embed=\"rId1\"/></w:drawing></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>";
  // The relationship maps rId1 to media/big.png, which the expected Problem names as
  // word/media/big.png.
  const std::string rels =
      "<Relationships><Relationship Id=\"rId1\" Type=\"x/image\" Target=\"media/big.png\"/></Relationships>";
  TTempFolder folder;
  const std::string path = folder.Path() + "/big.docx";
  WriteBytes(path, MakeZip({{"word/document.xml", xml},
                            {"word/_rels/document.xml.rels", rels},
                            {"word/media/big.png", std::string(2 << 20, 'x')}}));
  // The 2 MiB picture part exceeds this 1 MiB cap, while the small document part fits, so the
  // document itself opens.
  TZipLimits small;
  small.MaxEntryBytes = 1 << 20;
  const WordDocument doc(path, small);
  const TWordCell cell = doc.Table(1).Cell(1, 1);
  // The picture still holds its place in the text as a code-one character, followed by the cell's
  // end marks.
  EXPECT_EQ(cell.Text(), "\x01\r\a");
  const std::vector<TWordPicture> pictures = cell.Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  // The oversize is recorded on the picture as its Problem instead of being thrown.
  EXPECT_EQ(pictures[0].Problem, "часть word/media/big.png распаковывается больше чем в 1 МБ");
}

// Every prefix of a real document is refused cleanly: the short ones as no document, the
// others as damaged (only the whole file opens).
TEST(BadFiles, EveryTruncatedPrefixFailsCleanly) {
  const std::string whole = FileBytes(OfficeFixture("vml.docx"));
  ASSERT_GT(whole.size(), 1000u);
  // Every length below 64 is tried, then steps of 97 bytes. For a 1000-byte file that is 64 + 10 =
  // 74 opens, the last prefix being 937 bytes.
  for (std::size_t size = 0; size < whole.size(); size += size < 64 ? 1 : 97) {
    SCOPED_TRACE(size);
    const std::string message = OpenError(whole.substr(0, size));
    // Zero bytes counts as an empty file. Fewer than 4 bytes are not taken for a package at all.
    // From 4 bytes on, the file is judged a damaged package.
    const std::string reason = size == 0  ? "файл пуст"
                               : size < 4 ? "файл не является документом Word (.docx)"
                                          : "файл повреждён или записан не полностью";
    EXPECT_EQ(message, kOpen + reason);
  }
  EXPECT_EQ(OpenError(whole), "");
}

// `inner` wrapped `depth` times in <open>...</close>.
std::string Nested(const std::string& open, const std::string& close, const std::string& inner, int depth) {
  std::string text;
  // Reserving the final size up front saves repeated reallocation. For the million-deep customXml
  // case, that is 13 + 14 = 27 bytes a level, about 27 MB plus the inner text.
  text.reserve((open.size() + close.size()) * std::size_t(depth) + inner.size());
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The body goes inside document and body elements in the Word main namespace, so only the nesting
// under test differs between cases.
std::string WordBody(const std::string& body) {
  return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
         "</w:body></w:document>";
}

std::string OneCellTable(const std::string& cell) {
  return "<w:tbl><w:tr><w:tc>" + cell + "</w:tc></w:tr></w:tbl>";
}

// Nesting and node counts that would run a recursive reader out of stack, or the parser out of
// time and memory, are refused before anything is built, in well under a second each.
TEST(BadFiles, DeepOrSwollenXmlIsRefusedBeforeParsing) {
  // Every too-deep case must fail with this same message naming the 256-level cap, whatever
  // element kind is stacked.
  const std::string deep = kOpen + "часть word/document.xml повреждена: элементы вложены глубже 256 уровней";
  std::string manyNodes;
  // This makes 4,000,001 empty elements, one more than the cap in the expected message. Their
  // depth is shallow, so only the element count can trip.
  for (int i = 0; i < 4'000'001; ++i) manyNodes += "<a/>";
  struct TCase {
    const char* Id;
    std::string DocumentXml;
    std::string Message;
  };
  // Each deep case stacks a different element kind far past 256 levels. The 200-level case stays
  // under the cap and must open with an empty message.
  const TCase cases[] = {
      {"content controls in a cell",
       WordBody(OneCellTable(Nested("<w:customXml>", "</w:customXml>", "<w:p/>", 100'000))), deep},
      {"a million wrappers around the body",
       WordBody(Nested("<w:customXml>", "</w:customXml>", OneCellTable("<w:p/>"), 1'000'000)), deep},
      {"nested tables", WordBody(Nested("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", "<w:p/>", 30'000)), deep},
      {"drawings in runs",
       WordBody(OneCellTable("<w:p><w:r>" + Nested("<w:drawing>", "</w:drawing>", "", 100'000) + "</w:r></w:p>")),
       deep},
      {"deep but allowed", WordBody(OneCellTable(Nested("<w:customXml>", "</w:customXml>", "<w:p/>", 200))), ""},
      {"four million empty elements", WordBody(OneCellTable("<w:p>" + manyNodes + "</w:p>")),
       kOpen + "часть word/document.xml слишком велика: больше 4000000 элементов"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    const std::string zip = MakeZip({{"word/document.xml", c.DocumentXml}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenError(zip), c.Message);
    // The bound is wider than the under-a-second aim stated above, which leaves room for slow or
    // instrumented builds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

// The package's relationships and a workbook's parts are measured as well.
TEST(BadFiles, DeepPartsOfWorkbooksAndRelationshipsAreRefused) {
  // The relationships part nests 100,000 x elements. The document part is valid, so only the
  // relationships can cause the refusal, and the message names _rels/.rels.
  const std::string rels = "<Relationships>" + Nested("<x>", "</x>", "", 100'000) + "</Relationships>";
  EXPECT_EQ(OpenError(MakeZip({{"_rels/.rels", rels}, {"word/document.xml", kDocumentXml}})),
            kOpen + "часть _rels/.rels повреждена: элементы вложены глубже 256 уровней");

  TTempFolder folder;
  const std::string path = folder.Path() + "/deep.xlsx";
  // A million nested r elements inside an inline-string cell. The refusal must name the worksheet
  // part and not the workbook as a whole.
  WriteBytes(path, WorkbookZip("<row r=\"1\"><c r=\"A1\"><is>" + Nested("<r>", "</r>", "", 1'000'000) +
                                   "</is></c></row>"));
  try {
    Workbook book(path);
    ADD_FAILURE() << "opened";
  } catch (const OfficeError& e) {
    EXPECT_EQ(std::string(e.what()),
              kOpen + "часть xl/worksheets/sheet1.xml повреждена: элементы вложены глубже 256 уровней");
  }
}

// A folder, a FIFO or a device given as the document is refused at once, named for what it is.
TEST(BadFiles, WhatIsNotARegularFileIsRefusedAtOnce) {
  TTempFolder folder;
  const std::string fifo = folder.Path() + "/fifo.docx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = folder.Path() + "/folder.docx";
  std::filesystem::create_directory(directory);
  // A FIFO and a character device share one message, a folder gets another, and each message ends
  // with the path as given.
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "это не файл (канал или устройство): " + fifo},
      {"/dev/zero", "это не файл (канал или устройство): /dev/zero"},
      {directory, "это папка, а не файл: " + directory},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    try {
      // Opening a FIFO for reading blocks until a writer appears, so the kind of file has to be
      // checked before any read for the test to return at all.
      WordDocument doc(path);
      ADD_FAILURE() << "opened";
    } catch (const OfficeError& e) {
      EXPECT_EQ(std::string(e.what()), kOpen + reason);
    }
  }
}

}  // namespace
