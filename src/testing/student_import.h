// Enrolment of students from a Word table: table 1, a heading row, then one student per row
// (group, full name, city of the regional office, home address, telephones, contract, login,
// password). A row without a login gets a new student account whose login (initials and a
// number) and password are written back into the document; a row with a login updates that
// account. Each row is written in one transaction, whole or not at all, and only a written row
// gets its login and password into the document, which is saved at the end (a copy elsewhere
// when it cannot be saved in place), also when the import stops early.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "session/random.h"
#include "testing/list_import.h"

class Connection;

// A new account and its password, as written into the document.
struct TIssuedAccount {
  int Row = 0;
  std::string Login;
  std::string Password;
};

struct TStudentImportResult {
  bool Opened = false;         // false: OpenError says why, nothing was written anywhere
  std::string OpenError;       // the whole message
  int RowsImported = 0;        // rows written
  int AccountsCreated = 0;
  int AccountsReused = 0;
  std::vector<TIssuedAccount> Issued;
  std::vector<TSkippedRow> Skipped;
  std::string StopReason;      // why rows after the last one tried were not tried
  TDocumentSaving Saving;
};

// Called for each new account as soon as its row is committed, before anything else can fail:
// whatever happens later, the login and password have been told.
using TIssuedNow = std::function<void(const TIssuedAccount&)>;

// Imports the document at `utf8Path`. Messages about an unknown login, city or group go to
// `message` one by one, as the rows come. A row whose group is not found, or whose login
// belongs to an account that is not a student's, writes nothing and is reported. A new login
// that another account took meanwhile is followed by the next free number. Throws only what
// the document layer or the database throw outside a row (none of which leave the document's
// written rows unsaved).
TStudentImportResult ImportStudentList(Connection& connection, const std::string& utf8Path, TRandom& random,
                                       const TImportMessage& message, const TDocumentSaveOptions& saving = {},
                                       const TIssuedNow& issuedNow = {});

// One student enrolled as a list's row is, for the students page: a new active account whose
// login follows the lists' rule (the initials, then the largest account id + 10001, or the next
// free number) and whose password is new, with the personal data of `words` (surname, name and,
// when there are three, patronymic) and the group, in one transaction. Throws DbError with
// nothing written (an administrator's session only).
struct TEnrolledStudent {
  int AccountId = 0;
  std::string Login;
  std::string Password;  // shown once: only its hash is stored
};
TEnrolledStudent EnrolStudent(Connection& connection, const std::vector<std::string>& words, int groupId,
                              const std::string& address, const std::string& phones, TRandom& random);
// A new password, by the lists' rule, for the account named `login`, stored as its hash; the
// password. Throws DbError (an unknown login, a session that is not an administrator's).
std::string NewPasswordFor(Connection& connection, const std::string& login, TRandom& random);

// The summary shown at the end ("\r" between lines): rows imported, accounts created
// and reused, each skipped row with its number and reason, the notes, where the document was
// saved, and the issued logins and passwords (always when `withAccounts`, otherwise only when
// the document could not be saved anywhere).
std::string StudentImportSummary(const TStudentImportResult& result, bool withAccounts = false,
                                 const std::vector<std::string>& notes = {});

// --- The rules, for tests ---------------------------------------------------------------

// The Latin letter (or '`' for hard and soft sign) of a Cyrillic letter of either case; empty
// for any other character.
std::string TransliteratedLetter(char32_t c);
// The transliterated first letters of the words, then `number`: "pis10524".
std::string StudentLogin(const std::vector<std::string>& words, int number);
// A letter from 'a' to 'y', a number from 1000 to 9998 and a letter, drawn in that order.
std::string NewStudentPassword(TRandom& random);
// The words of a full name: blanks around it dropped, runs of blanks taken as one.
std::vector<std::string> NameWords(std::string_view fullName);
