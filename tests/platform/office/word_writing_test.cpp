// Writing into Word documents: a cell's text and colour, the rest of the file kept byte for
// byte, and a save that never destroys the user's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/office/office_test_util.h"
#include "platform/text/encoding.h"

namespace fs = std::filesystem;

namespace {

// A user's file name, UTF-8 on disk.
const std::string kName = "Ёлкина список.docx";

// Each test gets its own copy of cells.docx inside a fresh temporary folder, so saves, permission
// changes and folder listings never touch the shared fixture.
class WordWriting : public testing::Test {
 protected:
  void SetUp() override {
    // The copy takes the non-ASCII UTF-8 name kName, so every save in these tests goes through
    // such a path.
    path_ = folder_.Path() + "/" + kName;
    fs::copy_file(OfficeFixture("cells.docx"), path_);
  }
  // Lists every entry in the test folder by file name; the save tests use it to show that no extra
  // file was left beside the document.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.Path())) names.push_back(entry.path().filename());
    return names;
  }
  TTempFolder folder_;
  std::string path_;
};

// Text() ends a cell with "\r\a". A text that already ends that way reads back unchanged, as with
// the first cell. A bare "pis10524" reads back as "pis10524\r\a". The tabs, line feeds and inner
// "\r" set here must survive the round trip.
TEST_F(WordWriting, TextAndColourAreWrittenAndEveryOtherPartKept) {
  {
    // The inner scope closes this document before the file is opened again, so the checks below
    // see only what Save put on disk.
    WordDocument doc(path_);
    EXPECT_FALSE(doc.Modified());
    doc.Table(1).Cell(1, 1).SetText("Логин\rвторой\tабзац\nстрока\r\a");
    doc.Table(1).Cell(1, 3).SetText("pis10524");
    // Only the colour changes here: the reread at the check for cell (2, 3) expects its original
    // text.
    doc.Table(1).Cell(2, 3).SetColor(TWinColor(255));
    doc.Save();
  }
  const WordDocument doc(path_);
  EXPECT_EQ(doc.Table(1).Cell(1, 1).Text(), "Логин\rвторой\tабзац\nстрока\r\a");
  EXPECT_EQ(doc.Table(1).Cell(1, 3).Text(), "pis10524\r\a");
  EXPECT_EQ(doc.Table(1).Cell(2, 3).Text(), "№ 5 x→y Ёё\r\a");
  // This cell in the second table is never touched, and its "\x01" characters must come back as
  // they were.
  EXPECT_EQ(doc.Table(2).Cell(2, 2).Text(), "Текст \x01 середина \x01\r\a");

  const TZipPackage before = TZipPackage::OpenFile(OfficeFixture("cells.docx"), TPackageKind::Word);
  const TZipPackage after = TZipPackage::OpenFile(path_, TPackageKind::Word);
  // The saved package must list the same entries in the same order as the fixture.
  ASSERT_EQ(after.EntryNames(), before.EntryNames());
  for (const std::string& name : before.EntryNames()) {
    SCOPED_TRACE(name);
    // word/document.xml is the only part allowed to differ; every other entry must match byte for
    // byte.
    if (name != "word/document.xml") {
      EXPECT_EQ(after.Read(name), before.Read(name));
    }
  }
}

// A document whose text is declared windows-1251 is written back in UTF-8 and says so: the
// saved file reads back the same, the untouched cell included.
TEST(WordWritingEncodings, ADocumentDeclaredInWindows1251IsSavedAsUtf8) {
  TTempFolder folder;
  const std::string path = folder.Path() + "/doc.docx";
  fs::copy_file(std::string(VESK_SOURCE_DIR) + "/tests/fixtures/import/windows1251.docx", path);
  // The cell is read before the save, so the final checks show that reading and rewriting both
  // give the same text.
  std::string kept;  // the untouched cell as read before the save
  {
    WordDocument doc(path);
    kept = doc.Table(1).Cell(1, 2).Text();
    doc.Table(1).Cell(2, 1).SetText("23 × 4 ≤ 100, Ёлкина");
    doc.Save();
  }
  const std::string xml = TZipPackage::OpenFile(path, TPackageKind::Word).Read("word/document.xml");
  // Everything before the first "?>" is taken as the XML declaration, which must now name UTF-8.
  const std::string declaration = xml.substr(0, xml.find("?>"));
  EXPECT_NE(declaration.find("encoding=\"UTF-8\""), std::string::npos) << declaration;
  const WordDocument doc(path);
  EXPECT_EQ(doc.Table(1).Cell(2, 1).Text(), "23 × 4 ≤ 100, Ёлкина\r\a");
  EXPECT_EQ(doc.Table(1).Cell(1, 2).Text(), "Кодировка windows-1251\r\a");
  EXPECT_EQ(kept, "Кодировка windows-1251\r\a");
}

// python-docx, another reader, sees the kept bold run, the red colour and the paragraphs.
TEST_F(WordWriting, AnotherReaderSeesFormattingAndColour) {
  // Skipped rather than failed when that interpreter or its module is not present.
  if (!HavePythonOffice()) GTEST_SKIP() << "no /usr/bin/python3 with python-docx";
  {
    WordDocument doc(path_);
    doc.Table(1).Cell(1, 1).SetText("Логин\rвторой");
    doc.Table(1).Cell(2, 3).SetColor(TWinColor(255));
    // TWinColor keeps red in the lowest byte. 0x00FF8000 gives red 00, green 80 and blue FF, which
    // python-docx prints as '0080FF'. Likewise 255 gives 'FF0000'.
    doc.Table(1).Cell(2, 1).SetColor(TWinColor(0x00FF8000));
    doc.Save();
  }
  const std::string script =
      "import docx,sys\n"
      "t=docx.Document(sys.argv[1]).tables[0]\n"
      "c=t.cell(0,0)\n"
      "print('|'.join(p.text for p in c.paragraphs), [r.bold for p in c.paragraphs for r in p.runs])\n"
      "print([str(r.font.color.rgb) for p in t.cell(1,2).paragraphs for r in p.runs])\n"
      "print([str(r.font.color.rgb) for p in t.cell(1,0).paragraphs for r in p.runs])\n";
  WriteBytes(folder_.Path() + "/check.py", script);
  int status = 0;
  // RunCommand returns the standard output and stores the exit status in status.
  const std::string out = RunCommand("/usr/bin/python3 '" + folder_.Path() + "/check.py' '" + path_ + "'", status);
  EXPECT_EQ(status, 0);
  // Both paragraphs made from "Логин\rвторой" must carry the bold run, and every run of the
  // recoloured cells must get the new colour.
  EXPECT_EQ(out,
            "Логин|второй [True, True]\n['FF0000']\n['0080FF', '0080FF']\n");
}

// A Save with no change must leave the file's modification time as it was and create nothing else
// in the folder.
TEST_F(WordWriting, NothingIsWrittenWhenNothingChanged) {
  const auto time = fs::last_write_time(path_);
  WordDocument doc(path_);
  doc.Save();
  EXPECT_EQ(fs::last_write_time(path_), time);
  EXPECT_EQ(FolderNames().size(), 1u);
}

TEST_F(WordWriting, FailedSaveLeavesTheOriginalAndNoTemporaryFile) {
  const std::string original = FileBytes(path_);
  // Save(step) makes the given write step fail; every step from creating the temporary file to the
  // final rename is tried once.
  const TWriteStep steps[] = {TWriteStep::Create, TWriteStep::Write, TWriteStep::Sync, TWriteStep::Rename};
  for (TWriteStep step : steps) {
    SCOPED_TRACE(int(step));
    // Each pass opens the file again, which the earlier failed pass must have left intact.
    WordDocument doc(path_);
    doc.Table(1).Cell(1, 1).SetText("новое");
    try {
      doc.Save(step);
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_EQ(e.Fault(), TOfficeFault::WriteFailed);
      EXPECT_TRUE(std::string(e.what()).starts_with("Ошибка при сохранении файла: ")) << e.what();
    }
    // After a failed save the edit is still pending, so a later Save can retry it.
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(FileBytes(path_), original);
    // The folder must hold only the user's file: no temporary file may be left behind at any step.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{kName});
  }
}

TEST_F(WordWriting, ReadOnlyFolderLeavesTheOriginal) {
  // The root user ignores the folder's missing write bit, so the test could not make the save
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string original = FileBytes(path_);
  WordDocument doc(path_);
  doc.Table(1).Cell(1, 1).SetText("новое");
  // The folder keeps read and search rights but loses write, so no new file can be created in it.
  fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(doc.Save(), OfficeError);
  // Write permission is given back right after the save attempt, before the file is read again.
  fs::permissions(folder_.Path(), fs::perms::owner_all);
  EXPECT_EQ(FileBytes(path_), original);
}

// The rights are set to owner read/write plus group read; a saved file must end up with exactly
// these.
TEST_F(WordWriting, SavedFileKeepsItsPermissions) {
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WordDocument doc(path_);
  doc.Table(1).Cell(1, 1).SetText("новое");
  doc.Save();
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
