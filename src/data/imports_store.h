// The statements of the imports: the student list and the study plan read from Word tables,
// an imported test, and a result file checked and stored.
//
// Unlike the other stores' operations, each operation here is one call of a server procedure
// (db/procedures/imports.sql) that runs on its own or inside the transaction the import holds:
// the import decides what one row (one test, one file) writes, commits it and reports a
// refused call with the row it belongs to. Every operation throws DbError, also when the
// session's role may not run it. Lookups by name compare without regard to case and give 0
// when nothing is found.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "data/rows.h"

// The account a login names, and its role (accounts_list.id_priv).
struct TLoginOwner {
  int AccountId = 0;
  int Privilege = 0;
};

// The longest texts the student list's columns hold, in characters.
constexpr std::size_t kStudentNameChars = 64;   // accounts_info.last_name, first_name, middle_name
constexpr std::size_t kCityChars = 100;         // dealership.city
constexpr std::size_t kAddressChars = 255;      // accounts_info.home_address
constexpr std::size_t kPhonesChars = 128;       // accounts_info.phones
constexpr std::size_t kContractChars = 64;      // accounts_info.contract

// The personal data of a student as a list row gives it; DealershipId 0 stores none.
struct TStudentData {
  std::string LastName, FirstName, MiddleName;
  std::string Address, Phones, Contract;
  int DealershipId = 0;
};

// A plan row whose numbers the import has read; no group number and an empty project are
// stored as NULL; MarkTypeId 0 is a mark type the database does not know.
// The longest texts the plan's columns hold, in characters.
constexpr std::size_t kDisciplineNameChars = 255;  // disciplines.dname
constexpr std::size_t kPlanProjectChars = 32;      // discipline_to.project

struct TPlanRowData {
  int Faculty = 0, Session = 0;
  std::optional<int> GroupNumber;
  int DisciplineId = 0;
  std::string Project;
  int MarkTypeId = 0;
};

// The head of a new test.
struct TNewTest {
  std::string Name, Note;
  int QuestionsPerSet = 0;
  int Minutes = 0;
  int DisciplineId = 0;
};

// A test within a discipline of a session (test_to).
struct TPlanTest {
  int DisciplineToId = 0;
  int TestId = 0;
};

class TImportsStore {
 public:
  explicit TImportsStore(Connection& connection) : db_(connection) {}

  // --- The student list -------------------------------------------------------------------
  std::optional<TLoginOwner> FindLogin(const std::string& login) const;
  int FindGroup(const std::string& name) const;
  int FindDealership(const std::string& city) const;
  // The largest account id there is (0 when there are none): new logins are numbered past it.
  int LargestAccountId() const;
  // A new active student account; its id. A login that is taken is refused by the server's
  // duplicate key (DbError), leaving the caller's transaction as it was.
  int AddStudentAccount(const std::string& login, const std::string& passwordHash) const;
  // Removes the account's personal data and group membership, to be written anew.
  void ForgetStudentData(int accountId) const;
  int AddDealership(const std::string& city) const;
  void AddStudentData(int accountId, const TStudentData& data) const;
  void AddToGroup(int accountId, int groupId) const;

  // --- The study plan ---------------------------------------------------------------------
  // Whether faculties has a row of that id (a plan row must name one).
  bool FacultyExists(int id) const;
  int FindDiscipline(const std::string& name) const;
  int FindMarkType(const std::string& name) const;
  int AddDiscipline(const std::string& name) const;
  // Whether the speciality's plan has the discipline in that session already.
  bool PlanRowExists(int faculty, int session, int disciplineId) const;
  void AddPlanRow(const TPlanRowData& row) const;

  // --- An imported test: each returns the new row's id where one is needed ----------------
  int AddTest(const TNewTest& test) const;
  int AddQuestion(int testId, const std::string& text, int groupNumber) const;
  // A picture of a question or an answer: the stored file's bytes and its place in the text.
  void AddQuestionPicture(int questionId, std::string bytes, int position) const;
  int AddAnswer(int questionId, const std::string& text, bool correct) const;
  void AddAnswerPicture(int answerId, std::string bytes, int position) const;

  // --- A result file ----------------------------------------------------------------------
  // Locks the account's row until the caller's transaction ends, so that two imports of the
  // same attempt at once store it once (the question sets lock the same row); false when
  // there is no such account.
  bool LockAccount(int accountId) const;
  std::optional<TPlanTest> PlanTest(int testToId) const;

 private:
  Connection& db_;
};
