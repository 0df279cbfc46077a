// "vesk-admin set-password LOGIN" against the private test database: the password read from
// the input is stored as its hash, passwords whose hash would be sixteen zeros are refused with
// the reason, and wrong usage or an unknown login change nothing.
#include "admin/admin_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "session/login.h"
#include "session/password_hash.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/text/encoding.h"

namespace {

class SetPasswordCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    // The command runs in an administrator's session; the account is written and read as root.
    OpenTestDbAsRoot(Root);
    OpenTestDb(Session.MainConnection);
    OpenTestSession(Session.MainConnection, 1);
    Exec("delete from ravn.accounts_list where aname = 'setpwtest_user'");
    Command add(Root);
    add.SetSQL("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values "
               "('setpwtest_user', :hash, 1, 4)");
    add.SetStringParam("hash", PasswordHash("old-pass"));
    add.Execute();
  }
  void TearDown() override {
    if (Root.Connected()) Exec("delete from ravn.accounts_list where aname = 'setpwtest_user'");
  }
  void Exec(const std::string& sql) {
    Command command(Root);
    command.SetSQL(sql);
    command.Execute();
  }
  std::string StoredHash() {
    Query query(Root);
    query.SetSQL("select apsw from ravn.accounts_list where aname = 'setpwtest_user'");
    query.Open();
    return query.FieldByName("apsw").AsString();
  }

  Connection Root;
  TSession Session;
  Connection& Db = Session.MainConnection;
};

}  // namespace

TEST_F(SetPasswordCommand, StoresTheHashOrRefusesWithTheReason) {
  struct {
    const char* Id;
    std::vector<std::string> Args;
    std::string Input;  // as typed (CP1251 here; the command reads UTF-8)
    int Code;
    std::string Said;   // part of what the command wrote to stderr (CP1251 here; it writes UTF-8)
  } cases[] = {
      {"no login", {}, "new-pass1\n", 1, "укажите одно имя пользователя: set-password LOGIN"},
      {"two logins", {"a", "b"}, "new-pass1\n", 1, "укажите одно имя пользователя: set-password LOGIN"},
      {"empty password", {"setpwtest_user"}, "\n", 1, "пустой пароль не принимается"},
      {"no input at all", {"setpwtest_user"}, "", 1, "пустой пароль не принимается"},
      {"three characters hash to zeros", {"setpwtest_user"}, "abc\n", 1,
       "у пароля из 3 символов хеш состоит из одних нулей"},
      {"seven Cyrillic characters too", {"setpwtest_user"}, "пароль7\n", 1,
       "у пароля из 7 символов хеш состоит из одних нулей"},
      {"unknown login", {"setpwtest_nobody"}, "new-pass1\n", 1, "Не найден пользователь с таким именем!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    std::istringstream in(c.Input);
    std::ostringstream out, err;
    std::vector<std::string> args = {"set-password"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    EXPECT_EQ(RunAdminOn(Db, args, out, err, in), c.Code);
    EXPECT_NE(err.str().find(c.Said), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(StoredHash(), PasswordHash("old-pass"));
  }
}

TEST_F(SetPasswordCommand, NewPasswordLogsIn) {
  // Cyrillic typed as UTF-8 is hashed over its CP1251 bytes, as the client's login does; a
  // Windows line end is not part of the password; the login is found in any case.
  std::istringstream in("Ёлка-2026\r\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunAdminOn(Db, {"set-password", "SetPwTest_User"}, out, err, in), 0) << err.str();
  EXPECT_EQ(out.str(), "Пароль пользователя SetPwTest_User изменён.\n");
  EXPECT_EQ(StoredHash(), PasswordHash("Ёлка-2026"));
  EXPECT_EQ(CheckLogin(Session, "setpwtest_user", "Ёлка-2026").RoleCode, "STU");
  EXPECT_EQ(CheckLogin(Session, "setpwtest_user", "old-pass").Failure, TLoginFailure::WrongPassword);
}
