// Logging in against the private test database, through the server's procedure log_in as the
// client's account: every result code and its typed form, the display line, the "/id="
// substitution (honoured for administrators only), the wait after wrong passwords counted by
// the server per account, the session's token, and the typed password wiped after the check.
#include "session/login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>
#include <vector>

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
    OpenTestDbAsRoot(Db);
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
  Connection Db;  // the server's root: the fixture's rows, which the client's account may not touch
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
      {"  authtest_петров ", "пароль12", "STU", TLoginFailure::None, TRole::Student, ""},  // trimmed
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

// The refusals that name a wait: the seconds in their Russian plural form.
TEST(LoginFailureMessage, WaitsAreSaidInSeconds) {
  const struct {
    TLoginFailure Failure;
    int Seconds;
    const char* Said;
  } cases[] = {
      {TLoginFailure::WrongPassword, 0, "Неверный пароль!"},
      {TLoginFailure::WrongPassword, 2, "Неверный пароль!\rСледующая попытка — не раньше чем через 2 секунды."},
      {TLoginFailure::WrongPassword, 30, "Неверный пароль!\rСледующая попытка — не раньше чем через 30 секунд."},
      {TLoginFailure::Wait, 1, "Слишком много неудачных попыток входа.\rСледующая попытка — через 1 секунду."},
      {TLoginFailure::Wait, 21, "Слишком много неудачных попыток входа.\rСледующая попытка — через 21 секунду."},
      {TLoginFailure::Wait, 5, "Слишком много неудачных попыток входа.\rСледующая попытка — через 5 секунд."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Said);
    TLoginResult result;
    result.Failure = c.Failure;
    result.WaitSeconds = c.Seconds;
    EXPECT_EQ(LoginFailureMessage(result, ""), c.Said);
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

// Staff connections go before the students' in the server's pool of threads, so that the exam
// page is not kept waiting behind a whole group starting at once; a student's stays as it was.
TEST_F(Authentication, AStaffLoginAsksTheServerToRunItsConnectionFirst) {
  const auto priority = [this] {
    Query query(Session.MainConnection);
    query.SetSQL("select @@session.thread_pool_priority as p");
    query.Open();
    return query.FieldByName("p").AsString();
  };
  ASSERT_EQ(CheckLogin(Session, "authtest_петров", "пароль12").RoleCode, "STU");
  EXPECT_EQ(priority(), "auto");
  ASSERT_EQ(CheckLogin(Session, "authtest_admin", "secret").RoleCode, "ADM");
  EXPECT_EQ(priority(), "high");
}

TEST_F(Authentication, SubstitutionOnlyForAdministrators) {
  const std::string other = std::to_string(Other);
  // The administrator enters the cabinet of another account, with the administrator's line.
  ASSERT_EQ(CheckLogin(Session, "authtest_admin/id=" + other, "secret").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Other);
  EXPECT_EQ(Session.UserInfo, "Администратор");
  // The mark in any case, blanks around the parts, the number in hexadecimal as ever.
  ASSERT_EQ(CheckLogin(Session, " AUTHTEST_ADMIN /ID= " + other + " ", "secret").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Other);
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", unsigned(Other));
  ASSERT_EQ(CheckLogin(Session, std::string("authtest_admin/id=") + hex, "secret").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Other);
  // Nothing after the mark: the administrator himself.
  ASSERT_EQ(CheckLogin(Session, "authtest_admin/id=", "secret").Role, TRole::Administrator);
  EXPECT_EQ(Session.AccountId, Admin);
  // A student appending "/id=" stays himself.
  ASSERT_EQ(CheckLogin(Session, "authtest_петров/id=" + other, "пароль12").Role, TRole::Student);
  EXPECT_EQ(Session.AccountId, Student);
  EXPECT_EQ(Session.UserInfo, "Петров Пётр Петрович, Студент (гр.АТ-01, сессия №2)");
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
  EXPECT_THROW(CheckLogin(Session, "authtest_admin/id=2147483648", "secret"), DbError);
  EXPECT_TRUE(Session.MainConnection.Session.empty());
  TSession closed;  // never opened
  password = "secret";
  const TLoginResult offline = LogIn(closed, "authtest_admin", password);
  EXPECT_EQ(offline.Failure, TLoginFailure::Error);
  EXPECT_FALSE(offline.Error.empty());
}


// Wrong passwords are counted by the server for the account, however its login is written and
// from whichever client: from the third on, the next try waits 2 s longer each time (at most
// 30 s) by the server's clock, which the test moves on by moving the last failure back. A try
// inside the wait is not checked, not even with the right password, and not counted; the
// right password after the wait logs in and starts the count over.
TEST_F(Authentication, WrongPasswordsOfAnAccountMakeItsNextTriesWaitByTheServersClock) {
  Connection root;
  OpenTestDbAsRoot(root);
  const auto passSeconds = [&](int seconds) {
    ExecTestSql(root, "update ravn.login_failures set last_failure = last_failure - interval " +
                          std::to_string(seconds) + " second where id_account = " + std::to_string(Admin));
  };
  TSession otherClient;
  OpenTestDb(otherClient.MainConnection);
  const struct {
    const char* Id;
    int Passed;  // seconds of the server's clock before the try
    bool OtherClient;
    std::string Login;
    const char* Password;
    TLoginFailure Failure;
    int Wait;
  } tries[] = {
      {"first wrong", 0, false, "authtest_admin", "x", TLoginFailure::WrongPassword, 0},
      {"second wrong, upper case", 0, true, "AUTHTEST_ADMIN", "x", TLoginFailure::WrongPassword, 0},
      {"third wrong, with blanks", 0, false, "  authtest_admin ", "x", TLoginFailure::WrongPassword, 2},
      {"right password too early", 0, false, "authtest_admin", "secret", TLoginFailure::Wait, 2},
      {"another client, with /id=", 1, true, "authtest_admin/id=" + std::to_string(Other), "x", TLoginFailure::Wait, 1},
      {"another account is not held up", 0, false, "authtest_other", "x", TLoginFailure::WrongPassword, 0},
      {"fourth wrong", 1, false, "authtest_admin", "x", TLoginFailure::WrongPassword, 4},
      {"a second early", 3, true, "authtest_admin", "x", TLoginFailure::Wait, 1},
      {"fifth wrong", 1, false, "authtest_admin", "x", TLoginFailure::WrongPassword, 6},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.Id);
    if (t.Passed) passSeconds(t.Passed);
    const TLoginResult result = CheckLogin(t.OtherClient ? otherClient : Session, t.Login, t.Password);
    EXPECT_EQ(result.Failure, t.Failure);
    EXPECT_EQ(result.WaitSeconds, t.Wait);
  }
  // The wait grows by 2 s a failure up to 30 s.
  for (int failures = 6; failures <= 20; ++failures) {
    SCOPED_TRACE(failures);
    passSeconds(30);
    const TLoginResult result = CheckLogin(Session, "authtest_admin", "x");
    EXPECT_EQ(result.Failure, TLoginFailure::WrongPassword);
    EXPECT_EQ(result.WaitSeconds, std::min(2 * (failures - 2), 30));
  }
  EXPECT_EQ(CheckLogin(Session, "authtest_admin", "secret").WaitSeconds, 30);
  passSeconds(30);
  EXPECT_EQ(CheckLogin(Session, "authtest_admin", "secret").Role, TRole::Administrator);
  for (int failures = 1; failures <= 3; ++failures)
    EXPECT_EQ(CheckLogin(Session, "authtest_admin", "x").WaitSeconds, failures < 3 ? 0 : 2);
}

// Tries sent at once are taken one after the other: after two wrong passwords, of eight
// clients trying together one is checked (the third failure) and the seven others must wait.
TEST_F(Authentication, TriesAtOnceCannotSlipPastTheWait) {
  for (int i = 0; i < 2; ++i) ASSERT_EQ(CheckLogin(Session, "authtest_other", "x").Failure, TLoginFailure::WrongPassword);
  constexpr int kClients = 8;
  std::vector<TSession> clients(kClients);
  for (auto& client : clients) OpenTestDb(client.MainConnection);
  std::vector<TLoginFailure> failures(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] { failures[i] = CheckLogin(clients[i], "authtest_other", "y").Failure; });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::count(failures.begin(), failures.end(), TLoginFailure::WrongPassword), 1);
  EXPECT_EQ(std::count(failures.begin(), failures.end(), TLoginFailure::Wait), kClients - 1);
}

// A login opens a session on the server: the client gets 128 random bits as 32 hexadecimal
// digits, the server keeps the account, the role, the substituted account and the SHA-256 of
// the token's bytes, and nowhere the token itself.
TEST_F(Authentication, ASessionIsOpenedAndTheServerKeepsOnlyTheTokensHash) {
  const struct {
    std::string Login;
    int Account;
    const char* Role;
    int Substitute;  // 0: none
  } logins[] = {
      {"authtest_admin", Admin, "ADM", 0},
      {"authtest_admin/id=" + std::to_string(Other), Admin, "STU", Other},
      {"authtest_петров/id=" + std::to_string(Other), Student, "STU", 0},
  };
  std::vector<std::string> tokens;
  for (const auto& l : logins) {
    SCOPED_TRACE(l.Login);
    const std::string password = l.Account == Admin ? "secret" : "пароль12";
    ASSERT_TRUE(CheckLogin(Session, l.Login, password).LoggedIn());
    const std::string token = Session.MainConnection.Session;
    EXPECT_EQ(token.size(), 32u);
    EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isxdigit(c); })) << token;
    tokens.push_back(token);
    Query stored(Db);
    stored.SetSQL("select id_account, priv_name, id_substitute, created, last_used, "
                  "token_hash = unhex(:token) or hex(token_hash) like concat('%', :token2, '%') as plain "
                  "from ravn.sessions where token_hash = unhex(sha2(unhex(:token3), 256))");
    stored.SetStringParam("token", token);
    stored.SetStringParam("token2", token);
    stored.SetStringParam("token3", token);
    stored.Open();
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(stored.FieldByName("id_account").AsInteger(), l.Account);
    EXPECT_EQ(stored.FieldByName("priv_name").AsString(), l.Role);
    if (l.Substitute) EXPECT_EQ(stored.FieldByName("id_substitute").AsInteger(), l.Substitute);
    else EXPECT_TRUE(stored.FieldByName("id_substitute").IsNull());
    EXPECT_EQ(stored.FieldByName("created").AsString(), stored.FieldByName("last_used").AsString());
    EXPECT_EQ(stored.FieldByName("plain").AsInteger(), 0);
  }
  std::sort(tokens.begin(), tokens.end());
  EXPECT_EQ(std::unique(tokens.begin(), tokens.end()), tokens.end());
  // A refused login opens nothing and leaves no token behind.
  EXPECT_EQ(CheckLogin(Session, "authtest_admin", "x").Failure, TLoginFailure::WrongPassword);
  EXPECT_TRUE(Session.MainConnection.Session.empty());
  // Sessions idle a day past the setting are removed by the next login; the others stay.
  const auto sessionsOf = [&](int account) {
    Query count(Db);
    count.SetSQL("select count(*) as n from ravn.sessions where id_account = " + std::to_string(account));
    count.Open();
    return count.FieldByName("n").AsInteger();
  };
  Command idle(Db);
  idle.SetSQL("update ravn.sessions set last_used = utc_timestamp() - interval 37 hour where id_account = " +
              std::to_string(Student));
  idle.Execute();
  ASSERT_TRUE(CheckLogin(Session, "authtest_admin", "secret").LoggedIn());
  EXPECT_EQ(sessionsOf(Student), 0);
  EXPECT_EQ(sessionsOf(Admin), 3);
}

}  // namespace

// A password whose length leaves 3 when divided by 4 hashes to sixteen zeros, and then any such
// password opens the account: no account of the database may carry that hash.
TEST(AccountData, NoAccountHasTheAllZeroHash) {
  VESK_REQUIRE_TEST_DB();
  Connection db;
  OpenTestDbAsRoot(db);
  Query query(db);
  query.SetSQL("select count(*) as n from ravn.accounts_list where apsw = :zero");
  query.SetStringParam("zero", PasswordHash("abc"));
  query.Open();
  EXPECT_EQ(PasswordHash("abc"), "0000000000000000");
  EXPECT_EQ(query.FieldByName("n").AsInteger(), 0);
}
