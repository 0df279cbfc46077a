// The list imports' rules that need no database: the transliteration of initials, logins,
// passwords against a model of the generator, the words of a name, saving a document that
// cannot be saved in place, the summaries, and the commands' argument errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/office/word_document.h"
#include "platform/text/encoding.h"
#include "testing/plan_import.h"
#include "testing/student_import.h"

namespace fs = std::filesystem;

namespace {

// The fixture document, copied afresh over the scratch file before each saving case.
const std::string kStudents = std::string(VESK_SOURCE_DIR) + "/tests/fixtures/enrol/students.docx";

// Makes a uniquely named folder under the system temp directory and deletes it with everything
// inside when the test ends.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vesk-enrol-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the pattern's own buffer, so Path receives the name that was
    // actually created.
    Path = mkdtemp(pattern.data());
  }
  // Owner permissions are added back to the folder before removal, because deleting its entries
  // needs write permission on the folder itself. The error_code overloads keep the destructor from
  // throwing.
  ~TScratchFolder() {
    std::error_code ignored;
    fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Path, ignored);
  }
  std::string Path;
};

// Opens the file again from disk, so the test sees what was saved rather than the document still
// in memory.
std::string CellText(const std::string& path, int row, int column) {
  WordDocument document(path);
  return document.Table(1).Cell(row, column).Text();
}

}  // namespace

// Each Cyrillic letter maps to the Latin character at the same index, and upper and lower case map
// alike. For example, index 7 is ж, which gives 'z'. Several letters share one result, such as е
// and ё, which both give 'e'.
TEST(StudentLogin, EveryLetterTransliteratesByItsPosition) {
  const std::u32string cyrillicLower = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  const std::u32string cyrillicUpper = U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  const std::string latin = "abvgdeezziiklmnoprstufhccss`y`eii";
  ASSERT_EQ(cyrillicLower.size(), 33u);
  for (std::size_t i = 0; i < latin.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TransliteratedLetter(cyrillicLower[i]), std::string(1, latin[i]));
    EXPECT_EQ(TransliteratedLetter(cyrillicUpper[i]), std::string(1, latin[i]));
  }
  // Latin letters, digits, marks, and letters the table lacks (Ukrainian, Greek): left out.
  for (const char32_t other : std::u32string(U"aZ09 -`\x01іїєґα×"))
    EXPECT_EQ(TransliteratedLetter(other), "") << int(other);
  // A NUL character is outside the table too.
  EXPECT_EQ(TransliteratedLetter(U'\0'), "");
}

// The login is the transliterated first character of each word, followed by the number. The case
// "1Иван" gives nothing for that word, because its first character is '1', so the result comes
// only from ш and ю: "si" plus 10000.
TEST(StudentLogin, InitialsThenTheNumber) {
  const struct {
    std::vector<std::string> Words;
    int Number;
    std::string Login;
  } cases[] = {
      {{"Петров", "Иван", "Сидорович"}, 10524, "pis10524"},
      {{"Smith", "John", "Doe"}, 10524, "10524"},        // Latin initials give nothing
      {{"Ъдеев", "Ьрин", "Ёлкин"}, 7, "``e7"},
      {{"Шестаков", "1Иван", "Юрьевич"}, 10000, "si10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Login);
    EXPECT_EQ(StudentLogin(c.Words, c.Number), c.Login);
  }
}

// The password must equal the model for every seed. Both letters must come out in the range a–y
// and the number in 1000–9998.
TEST(StudentPassword, FollowsTheGeneratorAndNeverHoldsZOr9999) {
  // The draws written out again: letter, number, letter, each the high half of state x n.
  auto model = [](std::uint32_t state) {
    auto below = [&state](std::uint32_t n) {
      // The state wraps around modulo 2^32 because it is a uint32_t.
      state = state * 134775813u + 1u;
      // The high 32 bits of state × n always lie in [0, n). So below(25) gives at most 24, which
      // is 'y', and 1000 + below(8999) gives at most 9998.
      return std::uint32_t((std::uint64_t{state} * n) >> 32);
    };
    const char first = char('a' + below(25));
    const std::uint32_t number = 1000 + below(8999);
    const char last = char('a' + below(25));
    return first + std::to_string(number) + last;
  };
  std::set<char> letters;
  int lowest = 99999, highest = 0;
  for (std::uint32_t seed = 0; seed < 20000; ++seed) {
    // The multiplier is odd, so each of the 20000 seeds gives a different 32-bit state.
    const std::uint32_t spread = seed * 2654435761u;  // seeds over the whole range
    TRandom random(spread);
    const std::string password = NewStudentPassword(random);
    ASSERT_EQ(password, model(spread)) << spread;
    ASSERT_EQ(password.size(), 6u);
    letters.insert(password.front());
    letters.insert(password.back());
    // The four digits between the two letters.
    const int number = std::stoi(password.substr(1, 4));
    lowest = std::min(lowest, number);
    highest = std::max(highest, number);
  }
  // Over 40000 letters, every one of the 25 possible letters appears, and 'a' and 'y' are the two
  // ends.
  EXPECT_EQ(letters.size(), 25u);
  EXPECT_EQ(*letters.begin(), 'a');
  EXPECT_EQ(*letters.rbegin(), 'y');
  EXPECT_GE(lowest, 1000);
  EXPECT_LE(highest, 9998);
}

// Blanks at either end are dropped, an empty name gives no words, and names with more than three
// words keep all of them.
TEST(StudentLogin, NameWordsTakeRunsOfBlanksAsOne) {
  const struct {
    std::string Name;
    std::vector<std::string> Words;
  } cases[] = {
      {"Петров Иван Сидорович", {"Петров", "Иван", "Сидорович"}},
      {"  Павлов   Игорь  Семёнович ", {"Павлов", "Игорь", "Семёнович"}},
      {"Иванов Иван", {"Иванов", "Иван"}},
      {"", {}},
      {"Ким Ир Сен Младший", {"Ким", "Ир", "Сен", "Младший"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(NameWords(c.Name), c.Words);
  }
}

// The document with a written cell that cannot be saved where it is goes to a copy, never
// replacing another file, first beside it and then into the documents folder.
TEST(ImportedDocumentSaving, ACopyWhenTheFileCannotBeSavedInPlace) {
  TScratchFolder folder;
  const std::string path = folder.Path + "/students.docx";
  const std::string documents = folder.Path + "/documents";
  fs::create_directory(documents);
  const std::string beside1 = folder.Path + "/students" + " (копия)" + ".docx";
  const std::string beside2 = folder.Path + "/students" + " (копия 2)" + ".docx";
  const std::string inDocuments = documents + "/students" + " (копия)" + ".docx";
  const std::string checked = folder.Path + "/students" + " (проверка)" + ".docx";
  const struct {
    const char* Id;
    bool ReadOnly;
    TDocumentSaveOptions Options;
    bool InPlace;
    std::string Where;
  } cases[] = {
      {"writable", false, {documents, TWriteStep::None, TWriteStep::None, ""}, true, path},
      {"read-only", true, {documents, TWriteStep::None, TWriteStep::None, ""}, false, beside1},
      {"read-only again: a second copy", true, {documents, TWriteStep::None, TWriteStep::None, ""}, false, beside2},
      {"in place fails on rename", false, {documents, TWriteStep::Rename, TWriteStep::None, ""}, false, beside1},
      {"beside fails too", true, {documents, TWriteStep::None, TWriteStep::Create, ""}, false, inDocuments},
      {"nowhere", true, {folder.Path + "/missing", TWriteStep::None, TWriteStep::Create, ""}, false, ""},
      // A check's marks go into their own copy, never into the writable file itself.
      {"labelled copy", false, {documents, TWriteStep::None, TWriteStep::None, "проверка"}, false, checked},
      {"labelled copy again: replaced", false, {documents, TWriteStep::None, TWriteStep::None, "проверка"}, false,
       checked},
      {"labelled copy in the documents", false, {documents, TWriteStep::None, TWriteStep::Create, "проверка"}, false,
       documents + "/students" + " (проверка)" + ".docx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // The "again" cases keep the earlier beside copy. An unlabelled copy must then take the next
    // free name, " (копия 2)", while a labelled copy replaces its earlier one at the same path.
    if (std::string(c.Id).find("again") == std::string::npos) {
      fs::remove(beside1);
      fs::remove(inDocuments);
    }
    fs::remove(beside2);
    fs::remove(path);
    fs::copy_file(kStudents, path);
    fs::permissions(path, c.ReadOnly ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
    // The original size, used to show that a failed in-place save leaves the file as it was.
    const std::uintmax_t size = fs::file_size(path);
    TDocumentSaving saving;
    {
      WordDocument document(path);
      document.Table(1).Cell(2, 8).SetText("k1234m");
      // The second option makes the in-place save fail at its rename step, and the third makes
      // creating a copy beside the file fail. This sends the save on to the next place it may go.
      saving = SaveImportedDocument(document, path, c.Options);
    }
    EXPECT_EQ(saving.InPlace, c.InPlace);
    EXPECT_EQ(saving.Saved, !c.Where.empty());
    EXPECT_EQ(saving.Path, c.Where);
    // A problem is reported unless the file was saved in place or the labelled copy landed beside
    // it. The labelled copy that reached the documents folder carries the failure of the beside
    // copy.
    EXPECT_EQ(saving.Problem.empty(), c.InPlace || c.Where == checked);
    if (!c.Where.empty()) {
      EXPECT_EQ(CellText(c.Where, 2, 8), "k1234m\r\a");
    }
    if (!c.InPlace) {
      EXPECT_EQ(fs::file_size(path), size);  // the file itself as it was
      // An empty cell reads as just its end mark "\r\a".
      EXPECT_EQ(CellText(path, 2, 8), "\r\a");
      // The summary line must quote the problem.
      EXPECT_NE(SavingLine(saving).find(saving.Problem), std::string::npos);
    }
    if (!c.Where.empty() && !c.InPlace) {
      EXPECT_NE(SavingLine(saving).find("в копию: " + c.Where), std::string::npos);
    }
  }
}

// The summary joins its lines with "\r". The issued logins and passwords are listed only when the
// document could not be saved, since then nothing else records them.
TEST(StudentImportSummary, CountsSkippedRowsAndPasswordsNothingElseKeeps) {
  TStudentImportResult result;
  result.Opened = true;
  result.RowsImported = 3;
  result.AccountsCreated = 2;
  result.AccountsReused = 1;
  result.Issued = {{2, "pis10524", "a1000b"}, {3, "10525", "y9998y"}};
  result.Skipped = {{4, "в ФИО меньше двух слов: \"Иванов\""}};
  result.Saving.Problem = "Ошибка при сохранении файла: нет места";
  EXPECT_EQ(StudentImportSummary(result),
            "Импорт списка студентов завершён.\rИмпортировано строк: 3 (новых учётных записей: 2, существующих: 1)."
            "\rПропущено строк: 1:\rстрока 4: в ФИО меньше двух слов: \"Иванов\""
            "\rОшибка при сохранении файла: нет места\rКопию документа сохранить тоже не удалось."
            "\rВыданные логины и пароли:\rстрока 2: pis10524 a1000b\rстрока 3: 10525 y9998y");
  // Once the document is saved, the password list is left out, and the summary shows the stop
  // reason with a full stop added, followed by the saved path.
  result.Saving = {true, true, "/tmp/a.docx", ""};
  result.StopReason = "нет связи с сервером, строки с 5 по 9 не обработаны";
  EXPECT_EQ(StudentImportSummary(result),
            "Импорт списка студентов завершён.\rИмпортировано строк: 3 (новых учётных записей: 2, существующих: 1)."
            "\rПропущено строк: 1:\rстрока 4: в ФИО меньше двух слов: \"Иванов\""
            "\rИмпорт остановлен: нет связи с сервером, строки с 5 по 9 не обработаны."
            "\rДокумент сохранён: /tmp/a.docx");
}
