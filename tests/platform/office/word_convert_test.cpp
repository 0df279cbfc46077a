// Documents in other formats (.doc, .odt, .rtf) go through LibreOffice and are saved back in
// their own format; without LibreOffice they are refused with a message saying what to do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/office_test_util.h"

namespace {

TEST(WordConversion, OtherFormatsAreReadAndSavedBackInTheirFormat) {
  // The other formats are produced from cells.docx by the converter, so the test is skipped where
  // no converter is found.
  if (!OfficeConverterFound()) GTEST_SKIP() << "soffice is not installed";
  struct TCase {
    const char* Format;
    std::string Magic;  // how the saved file starts
  };
  const TCase cases[] = {
      {"odt", "PK\x03\x04"},
      {"doc", "\xD0\xCF\x11\xE0"},
      {"rtf", "{\\rtf"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    TTempFolder folder;
    // Each format gets a fresh folder, and the document is then opened from the returned path.
    const std::string path = ConvertWithOffice(OfficeFixture("cells.docx"), c.Format, folder.Path(), "");
    {
      // The scope makes the document save and go out of scope before the file's bytes are checked
      // and the file is reopened.
      WordDocument doc(path);
      EXPECT_EQ(doc.Table(1).Cell(1, 2).Text(), "Тест по физике\r\a");
      EXPECT_EQ(doc.Table(1).Cell(2, 1).Text(), "Первый\rВторой\r\a");
      doc.Table(1).Cell(1, 3).SetText("pis10524");
      doc.Save();
    }
    // The saved file must still begin with its own format's signature. This shows that Save wrote
    // the file back in that format and not as .docx.
    EXPECT_TRUE(FileBytes(path).starts_with(c.Magic));
    const WordDocument again(path);
    EXPECT_EQ(again.Table(1).Cell(1, 3).Text(), "pis10524\r\a");
    EXPECT_EQ(again.Table(1).Cell(1, 1).Text(), "Название\r\a");
  }
}

TEST(WordConversion, WithoutLibreOfficeTheFormatIsNamed) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/plan.rtf";
  WriteBytes(path, "{\\rtf1\\ansi plan}");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Pointing PATH at an empty scratch folder hides the converter. Opening the .rtf must then fail
  // with UnsupportedFormat, and PATH is restored afterwards.
  setenv("PATH", folder.Path().c_str(), 1);
  try {
    WordDocument doc(path);
    ADD_FAILURE() << "opened";
  } catch (const OfficeError& e) {
    EXPECT_EQ(e.Fault(), TOfficeFault::UnsupportedFormat);
    EXPECT_EQ(std::string(e.what()),
              "Ошибка при открытии файла: документы в формате .rtf читаются только через LibreOffice, "
              "а он не установлен; сохраните документ в формате .docx");
  }
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
