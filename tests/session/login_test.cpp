// Logging in against the private test database: every result code and its typed form, the
// display line, the "/id=" substitution (honoured for administrators only), and the typed
// password wiped after the check.
#include "session/login.h"

#include <gtest/gtest.h>

#include "session/password_hash.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/db/db_error.h"

namespace {

class Authentication : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDb(Session.MainConnection);
    Exec("delete from ravn.group_struct where id_account in "
         "(select id from ravn.accounts_list where aname like 'authtest%')");
    Exec("delete from ravn.accounts_list where aname like 'authtest%'");
    Exec("delete from ravn.`groups` where gname = 'АТ-01'");
    Exec("insert into ravn.faculties(fname) values ('Факультет для проверки входа')");
    Exec("insert into ravn.`groups`(gname, id_faculty, cdate) values "
         "('АТ-01', LAST_INSERT_ID(), date_sub(curdate(), interval 7 month))");
    GroupId = LastId();
    Student = AddAccount("authtest_Петров", "пароль12", 4, 1, "");
    AddInfo(Student, "Петров", "Пётр", "Петрович");
    Exec("insert into ravn.group_struct(id_account, id_group) values (" + std::to_string(Student) +
         ", " + std::to_string(GroupId) + ")");
    Admin = AddAccount("authtest_admin", "secret", 1, 1, "");
    Other = AddAccount("authtest_other", "other1", 4, 1, "");
    Blocked = AddAccount("authtest_blocked", "blocked1", 4, 0, "Не оплачено обучение");
    BlockedNoCause = AddAccount("authtest_nocause", "nocause1", 4, 0, "");
    Exec("update ravn.accounts_list set lock_cause = NULL where id = " + std::to_string(BlockedNoCause));
    // Stored with the hash of a three-character password: sixteen zeros.
    AddAccount("authtest_zero", "abc", 4, 1, "");
  }
  // Nothing of the test stays behind for the others: no account with the zero hash (AccountData
  // checks the whole table), and no group or account in the staff pages' lists.
  void TearDown() override {
    if (!Db.Connected()) return;
    Exec("delete from ravn.group_struct where id_account in "
         "(select id from ravn.accounts_list where aname like 'authtest%')");
    Exec("delete from ravn.accounts_list where aname like 'authtest%'");
    Exec("delete from ravn.`groups` where gname = 'АТ-01'");
    Exec("delete from ravn.faculties where fname = 'Факультет для проверки входа'");
  }

  void Exec(const std::string& sql) {
    Command command(Db);
    command.SetSQL(sql);
    command.Execute();
  }
  int LastId() {
    Query query(Db);
    query.SetSQL("select LAST_INSERT_ID() as id");
    query.Open();
    return query.FieldByName("id").AsInteger();
  }
  int AddAccount(const std::string& name, const std::string& password, int role, int active,
                 const std::string& cause) {
    Command command(Db);
    command.SetSQL("insert into ravn.accounts_list(aname, apsw, is_active, id_priv, lock_cause) "
                   "values (:name, :hash, :active, :role, :cause)");
    command.SetStringParam("name", name);
    command.SetStringParam("hash", PasswordHash(password));
    command.SetIntegerParam("active", active);
    command.SetIntegerParam("role", role);
    command.SetStringParam("cause", cause);
    command.Execute();
    return LastId();
  }
  void AddInfo(int account, const std::string& last, const std::string& first, const std::string& middle) {
    Command command(Db);
    command.SetSQL("insert into ravn.accounts_info(id_account, last_name, first_name, middle_name) "
                   "values (:id, :last, :first, :middle)");
    command.SetIntegerParam("id", account);
    command.SetStringParam("last", last);
    command.SetStringParam("first", first);
    command.SetStringParam("middle", middle);
    command.Execute();
  }

  TSession Session;
  Connection& Db = Session.MainConnection;
  int GroupId = 0, Student = 0, Admin = 0, Other = 0, Blocked = 0, BlockedNoCause = 0;
};

const std::string kNewPassword =
    "Пароль этой учётной записи нельзя проверить, и вход по нему закрыт.\r"
    "Обратитесь в центр дистанционного обучения за новым паролем.";

TEST_F(Authentication, ResultCodes) {
  struct {
    const char* login;
    const char* password;
    std::string roleCode;
    TLoginFailure failure;
    TRole role;
    std::string message;
  } cases[] = {
      {"AuthTest_ПЕТРОВ", "пароль12", "STU", TLoginFailure::None, TRole::Student, ""},  // any case
      {"authtest_петров", "Пароль12", "", TLoginFailure::WrongPassword, {},
       "Неверный пароль!"},  // exact password
      {"authtest_nobody", "x", "", TLoginFailure::NoUser, {},
       "Не найден пользователь с таким именем!"},
      {"authtest_blocked", "blocked1", "", TLoginFailure::Locked, {},
       "Пользователь заблокирован!\rПричина блокировки:\rНе оплачено обучение"},
      {"authtest_nocause", "nocause1", "", TLoginFailure::Locked, {},
       "Пользователь заблокирован!\rПричина блокировки:\r"},
      {"authtest_admin", "secret", "ADM", TLoginFailure::None, TRole::Administrator, ""},
      // A zero hash cannot tell passwords apart: refused for the password it was made from,
      // for any other of such a length, and for any other password.
      {"authtest_zero", "abc", "", TLoginFailure::UnverifiablePassword, {}, kNewPassword},
      {"authtest_zero", "1234567", "", TLoginFailure::UnverifiablePassword, {}, kNewPassword},
      {"authtest_zero", "abcd", "", TLoginFailure::UnverifiablePassword, {}, kNewPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    EXPECT_EQ(CheckLogin(Session, c.login, c.password).Failure, c.failure);
    std::string password = c.password;
    const TLoginResult result = LogIn(Session, c.login, password);
    EXPECT_EQ(result.Failure, c.failure);
    EXPECT_EQ(result.LoggedIn(), c.failure == TLoginFailure::None);
    if (result.LoggedIn()) {
      EXPECT_EQ(result.Role, c.role);
      EXPECT_EQ(Session.Role, c.role);
      EXPECT_EQ(result.RoleCode, c.roleCode);
      EXPECT_EQ(Session.RoleCode, c.roleCode);
    }
    EXPECT_TRUE(password.empty());
    EXPECT_EQ(LoginFailureMessage(result, Session.LockCause), c.message);
  }
}

// Role codes other than the five known ones are staff of no particular kind.
TEST(RoleOfCode, KnownCodesExactlyOtherwiseOtherStaff) {
  struct {
    const char* code;
    TRole role;
  } cases[] = {
      {"ADM", TRole::Administrator}, {"MET", TRole::Methodologist}, {"VESKDIR", TRole::Director},
      {"CON", TRole::Consultant},    {"STU", TRole::Student},       {"stu", TRole::OtherStaff},
      {"GUEST", TRole::OtherStaff},  {"", TRole::OtherStaff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RoleOfCode(c.code), c.role);
  }
}

TEST_F(Authentication, DisplayLines) {
  ASSERT_EQ(CheckLogin(Session, "authtest_петров", "пароль12").RoleCode, "STU");
  EXPECT_EQ(Session.AccountId, Student);
  EXPECT_EQ(Session.UserInfo, "Петров Пётр Петрович, Студент (гр.АТ-01, сессия №2)");
  // No personal data: the role's note.
  ASSERT_EQ(CheckLogin(Session, "authtest_admin", "secret").RoleCode, "ADM");
  EXPECT_EQ(Session.AccountId, Admin);
  EXPECT_EQ(Session.UserInfo, "Администратор");
}

TEST_F(Authentication, SubstitutionOnlyForAdministrators) {
  const std::string other = std::to_string(Other);
  // The administrator enters the cabinet of another account, with the administrator's line.
  ASSERT_EQ(CheckLogin(Session, "authtest_admin/id=" + other, "secret").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Other);
  EXPECT_EQ(Session.UserInfo, "Администратор");
  // A student appending "/id=" stays himself.
  ASSERT_EQ(CheckLogin(Session, "authtest_петров/id=" + other, "пароль12").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Student);
  // A wrong password is refused whatever follows the login.
  EXPECT_EQ(CheckLogin(Session, "authtest_admin/id=" + other, "wrong").Failure,
            TLoginFailure::WrongPassword);
}

// A database failure is one result with the database's reason and one message: the check
// itself throws, the window's LogIn turns it into the result, and nothing is shown twice.
TEST_F(Authentication, DatabaseErrorsAreOneResultWithTheReason) {
  // A substitution that is not a number fails as an error of the login.
  EXPECT_THROW(CheckLogin(Session, "authtest_admin/id=abc", "secret"), DbError);
  std::string password = "secret";
  const TLoginResult result = LogIn(Session, "authtest_admin/id=abc", password);
  EXPECT_EQ(result.Failure, TLoginFailure::Error);
  EXPECT_TRUE(password.empty());
  EXPECT_EQ(LoginFailureMessage(result, Session.LockCause),
            "Ошибка авторизации! Проверьте сетевое соединение.\r\"abc\" не является целым числом");
  TSession closed;  // never opened
  password = "secret";
  const TLoginResult offline = LogIn(closed, "authtest_admin", password);
  EXPECT_EQ(offline.Failure, TLoginFailure::Error);
  EXPECT_FALSE(offline.Error.empty());
}

}  // namespace

// A password whose length leaves 3 when divided by 4 hashes to sixteen zeros, and then any such
// password opens the account: no account of the database may carry that hash.
TEST(AccountData, NoAccountHasTheAllZeroHash) {
  VESK_REQUIRE_TEST_DB();
  Connection db;
  OpenTestDb(db);
  Query query(db);
  query.SetSQL("select count(*) as n from ravn.accounts_list where apsw = :zero");
  query.SetStringParam("zero", PasswordHash("abc"));
  query.Open();
  EXPECT_EQ(PasswordHash("abc"), "0000000000000000");
  EXPECT_EQ(query.FieldByName("n").AsInteger(), 0);
}
