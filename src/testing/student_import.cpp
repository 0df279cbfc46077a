#include "testing/student_import.h"

#include <exception>
#include <memory>
#include <optional>

#include "session/account_password.h"
#include "session/password_hash.h"
#include "data/imports_store.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"
#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

namespace {

// One Latin character for each lower-case Cyrillic letter, position by position; '`' stands
// for the hard and the soft sign.
constexpr std::u32string_view kCyrillic = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
constexpr std::string_view kLatin = "abvgdeezziiklmnoprstufhccss`y`eii";
static_assert(kCyrillic.size() == 33 && kLatin.size() == 33);

// What one row of the table holds, trimmed of blanks, LF, CR and BEL.
struct TStudentRow {
  std::string Group, FullName, City, Address, Phones, Contract, Login;
  bool Empty() const {
    return Group.empty() && FullName.empty() && City.empty() && Address.empty() && Phones.empty() &&
           Contract.empty() && Login.empty();
  }
};

std::string StudentCell(const TWordTable& table, int row, int column) {
  return TrimChars(table.Cell(row, column).Text(), std::string_view(" \n\r\a"));
}

TStudentRow ReadRow(const TWordTable& table, int row) {
  TStudentRow r;
  r.Group = StudentCell(table, row, 1);
  r.FullName = StudentCell(table, row, 2);
  r.City = StudentCell(table, row, 3);
  r.Address = StudentCell(table, row, 4);
  r.Phones = StudentCell(table, row, 5);
  r.Contract = StudentCell(table, row, 6);
  r.Login = StudentCell(table, row, 7);
  StudentCell(table, row, 8);  // the password's cell must be there to take a new password
  return r;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// How many numbers a new login tries past its own before the row is given up.
constexpr int kLoginAttempts = 1000;

bool IsDuplicateKey(const DbError& error) {
  constexpr int kDuplicateEntry = 1062;
  for (const TDbErrorRecord& record : error.Records())
    if (record.NativeError == kDuplicateEntry) return true;
  return false;
}

constexpr int kStudentPrivilege = 4;  // accounts_list.id_priv of a student
const std::string kNoPatronymic;      // stored for a name of two words

// Everything a row writes, in one transaction. Returns the new account's login and password
// when it made one (empty when it reused `accountId`).
TIssuedAccount WriteRow(Connection& connection, int& accountId, const std::vector<std::string>& words,
                        const TStudentRow& row, int loginNumber, bool newCity, int dealershipId, int groupId,
                        TRandom& random) {
  TIssuedAccount issued;
  const TImportsStore store(connection);
  Transaction transaction(connection);
  if (accountId == 0) {
    issued.Password = NewStudentPassword(random);
    const std::string hash = PasswordHash(issued.Password);
    // The number may be taken (an earlier import, an account made by hand): the next one is
    // tried. A refused insert leaves the transaction as it was.
    for (int attempt = 0;; ++attempt) {
      issued.Login = StudentLogin(words, loginNumber + attempt);
      try {
        accountId = store.AddStudentAccount(issued.Login, hash);
        break;
      } catch (const DbError& error) {
        if (!IsDuplicateKey(error) || attempt >= kLoginAttempts) throw;
      }
    }
  } else {
    // An existing account gets its personal data and group replaced, not a second copy of them.
    store.ForgetStudentData(accountId);
  }
  if (newCity) dealershipId = store.AddDealership(row.City);
  store.AddStudentData(accountId, {.LastName = words[0],
                                   .FirstName = words[1],
                                   .MiddleName = words.size() > 2 ? words[2] : kNoPatronymic,
                                   .Address = row.Address,
                                   .Phones = row.Phones,
                                   .Contract = row.Contract,
                                   .DealershipId = dealershipId});
  store.AddToGroup(accountId, groupId);
  transaction.Commit();
  return issued;
}

}  // namespace

std::string TransliteratedLetter(char32_t c) {
  const std::size_t position = kCyrillic.find(LowerCodePoint(c));
  return position == std::u32string_view::npos || c == U'\0' ? std::string() : std::string(1, kLatin[position]);
}

std::string StudentLogin(const std::vector<std::string>& words, int number) {
  std::string login;
  for (const std::string& word : words) {
    std::size_t first = 0;
    if (!word.empty()) login += TransliteratedLetter(NextCodePoint(word, first));
  }
  return login + std::to_string(number);
}

std::string NewStudentPassword(TRandom& random) {
  const char first = static_cast<char>('a' + random.Below(25));
  const int number = 1000 + static_cast<int>(random.Below(8999));
  const char last = static_cast<char>('a' + random.Below(25));
  return first + std::to_string(number) + last;
}

std::vector<std::string> NameWords(std::string_view fullName) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : fullName) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

namespace {

// The rows of the table, each in its own guard: a row that fails is reported and the next one
// follows, until the server is found gone.
void ImportRows(Connection& connection, const TWordTable& table, int base, TRandom& random,
                const TImportMessage& message, const TIssuedNow& issuedNow, TStudentImportResult& result) {
  ImportEachRow(2, table.RowCount(), result.Skipped, result.StopReason, [&](int r) {
    const TStudentRow row = ReadRow(table, r);
    if (row.Empty()) {
      result.Skipped.push_back({r, kEmptyRowReason});
      return;
    }
    const TImportsStore store(connection);
    int accountId = 0;
    if (!row.Login.empty()) {
      const std::optional<TLoginOwner> account = store.FindLogin(row.Login);
      if (!account) {
        message("Не найден логин " + Quoted(row.Login) + ". Строка пропущена.");
        result.Skipped.push_back({r, "не найден логин " + Quoted(row.Login)});
        return;
      }
      // A list of students never takes over a staff member's account.
      if (account->Privilege != kStudentPrivilege) {
        message("Логин " + Quoted(row.Login) + " принадлежит сотруднику, а не студенту. Строка пропущена.");
        result.Skipped.push_back({r, "логин " + Quoted(row.Login) + " принадлежит сотруднику, а не студенту"});
        return;
      }
      accountId = account->AccountId;
    }
    const std::vector<std::string> words = NameWords(row.FullName);
    // A student may have no patronymic ("Новикова Дарья"): two words are a whole name.
    if (words.size() < 2) {
      result.Skipped.push_back({r, "в ФИО меньше двух слов: " + Quoted(row.FullName)});
      return;
    }
    const std::string& middleName = words.size() > 2 ? words[2] : kNoPatronymic;
    // A text longer than its column holds would be refused by the server in its own words:
    // the row is named with the cell instead, before anything of it is written.
    const struct {
      const char* What;
      const std::string& Text;
      std::size_t Limit;
    } texts[] = {{"фамилия", words[0], kStudentNameChars}, {"имя", words[1], kStudentNameChars},
                 {"отчество", middleName, kStudentNameChars}, {"город РИА", row.City, kCityChars},
                 {"адрес", row.Address, kAddressChars},     {"телефоны", row.Phones, kPhonesChars},
                 {"договор", row.Contract, kContractChars}};
    for (const auto& text : texts) {
      if (CharCount(text.Text) > text.Limit) {
        result.Skipped.push_back({r, std::string(text.What) + " длиннее " + std::to_string(text.Limit) + " знаков"});
        return;
      }
    }
    // A student outside every group could never be found by staff: the row waits for its group.
    const int groupId = store.FindGroup(row.Group);
    if (groupId == 0) {
      message("Не найдена группа " + Quoted(row.Group) + ". Строка пропущена.");
      result.Skipped.push_back({r, "не найдена группа " + Quoted(row.Group)});
      return;
    }
    // A row without a city has no regional office rather than an office without a name.
    int dealershipId = 0;
    bool newCity = false;
    if (!row.City.empty()) {
      dealershipId = store.FindDealership(row.City);
      newCity = dealershipId == 0;
      if (newCity) message("Не найдено РИА " + Quoted(row.City));
    }
    const bool reused = accountId != 0;
    TIssuedAccount issued =
        WriteRow(connection, accountId, words, row, base + r - 1, newCity, dealershipId, groupId, random);
    ++result.RowsImported;
    if (reused) {
      ++result.AccountsReused;
      return;
    }
    ++result.AccountsCreated;
    issued.Row = r;
    if (issuedNow) issuedNow(issued);
    result.Issued.push_back(issued);
    table.Cell(r, 7).SetText(issued.Login);
    table.Cell(r, 8).SetText(issued.Password);
  });
}

}  // namespace

TEnrolledStudent EnrolStudent(Connection& connection, const std::vector<std::string>& words, int groupId,
                              const std::string& address, const std::string& phones, TRandom& random) {
  if (words.size() < 2 || words.size() > 3) throw DbError("В ФИО должно быть два или три слова.");
  TStudentRow row;
  row.Address = address;
  row.Phones = phones;
  TEnrolledStudent enrolled;
  // The number a list's first row would get: the login looks like those of the lists.
  const int number = TImportsStore(connection).LargestAccountId() + 10001;
  const TIssuedAccount issued = WriteRow(connection, enrolled.AccountId, words, row, number, false, 0, groupId, random);
  enrolled.Login = issued.Login;
  enrolled.Password = issued.Password;
  return enrolled;
}

std::string NewPasswordFor(Connection& connection, const std::string& login, TRandom& random) {
  const std::string password = NewStudentPassword(random);
  const TSetPasswordResult result = SetAccountPassword(connection, login, password);
  if (result.Status != TSetPasswordStatus::Set) throw DbError(result.Message);
  return password;
}

TStudentImportResult ImportStudentList(Connection& connection, const std::string& utf8Path, TRandom& random,
                                       const TImportMessage& message, const TDocumentSaveOptions& saving,
                                       const TIssuedNow& issuedNow) {
  TStudentImportResult result;
  std::unique_ptr<WordDocument> document;
  try {
    document = std::make_unique<WordDocument>(utf8Path);
    document->Table(1);
  } catch (const OfficeError& error) {
    result.OpenError = error.what();
    return result;
  }
  result.Opened = true;
  try {
    const int base = TImportsStore(connection).LargestAccountId() + 10000;
    ImportRows(connection, document->Table(1), base, random, message, issuedNow, result);
  } catch (const DbError& error) {
    result.StopReason = error.what();
  } catch (...) {
    // Whatever ends the run, the logins and passwords written so far reach the disk.
    result.Saving = SaveImportedDocument(*document, utf8Path, saving);
    throw;
  }
  result.Saving = SaveImportedDocument(*document, utf8Path, saving);
  return result;
}

std::string StudentImportSummary(const TStudentImportResult& result, bool withAccounts,
                                 const std::vector<std::string>& notes) {
  if (!result.Opened) return result.OpenError;
  std::string text = "Импорт списка студентов завершён.\rИмпортировано строк: " +
                     std::to_string(result.RowsImported) + " (новых учётных записей: " +
                     std::to_string(result.AccountsCreated) + ", существующих: " +
                     std::to_string(result.AccountsReused) + ").";
  text += SkippedLines(result.Skipped, result.StopReason);
  if (!notes.empty()) {
    text += "\rЗамечания:";
    for (const std::string& note : notes) text += "\r" + note;
  }
  text += "\r" + SavingLine(result.Saving);
  if ((withAccounts || !result.Saving.Saved) && !result.Issued.empty()) {
    text += "\rВыданные логины и пароли:";
    for (const TIssuedAccount& issued : result.Issued)
      text += "\rстрока " + std::to_string(issued.Row) + ": " + issued.Login + " " + issued.Password;
  }
  return text;
}
