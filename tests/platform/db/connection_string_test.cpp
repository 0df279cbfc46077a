/*
 * Checks two functions. OdbcConnectionString turns an ADO-style connection string plus a user and
 * password into an ODBC one: it unwraps Extended Properties, takes Data Source as the DSN,
 * replaces any credentials in the string with braced UID and PWD, and adds CHARSET=utf8mb4 unless
 * a charset is given. Optional read/write and connect timeouts are appended unless the string
 * already sets them. OdbcDriverNames is checked against the drivers installed on the machine.
 */
#include <gtest/gtest.h>

#include "platform/db/connection.h"

TEST(OdbcConnectionString, FromAdoStrings) {
  struct TCase {
    const char* Id;
    const char* Ado;
    const char* User;
    const char* Password;
    const char* Odbc;
  };
  // Values are braced and any "}" inside is doubled, so the password a;b=c}d becomes {a;b=c}}d}
  // and stays one value.
  const TCase cases[] = {
      {"program's own string",
       "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC "
       "(MariaDB Connector);SERVER={db.local};DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1\"",
       "vesk", "secret",
       "Driver=MySQL ODBC (MariaDB Connector);SERVER={db.local};DATABASE=ravn;PORT=3306;"
       "COLUMN_SIZE_S32=1;CHARSET=utf8mb4;UID={vesk};PWD={secret}"},
      {"empty driver name still gives a string",
       "Provider=MSDASQL.1;Extended Properties=\"Driver=;SERVER={};DATABASE=ravn;PORT=3306\"", "u",
       "p", "Driver=;SERVER={};DATABASE=ravn;PORT=3306;CHARSET=utf8mb4;UID={u};PWD={p}"},
      {"password with ; = and } stays one value", "Driver=X", "u", "a;b=c}d",
       "Driver=X;CHARSET=utf8mb4;UID={u};PWD={a;b=c}}d}"},
      {"credentials in the string are replaced", "DSN=ravn;User ID=old;Password=old;UID=x",
       "new", "pw", "DSN=ravn;CHARSET=utf8mb4;UID={new};PWD={pw}"},
      {"data source is the DSN; a charset given is kept",
       "Provider=MSDASQL;Data Source=ravn;Extended Properties='CHARSET=cp1251;OPTION=3'", "u",
       "p", "DSN=ravn;CHARSET=cp1251;OPTION=3;UID={u};PWD={p}"},
      {"doubled quotes inside a quoted value",
       "Extended Properties=\"Driver=A;NOTE=say \"\"hi\"\"\"", "u", "p",
       "Driver=A;NOTE=say \"hi\";CHARSET=utf8mb4;UID={u};PWD={p}"},
      {"empty string", "", "", "", "CHARSET=utf8mb4;UID={};PWD={}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(OdbcConnectionString(c.Ado, c.User, c.Password), c.Odbc);
  }
  // A fourth argument of 20 adds both READ_TIMEOUT and WRITE_TIMEOUT with that value.
  EXPECT_EQ(OdbcConnectionString("Driver=X", "u", "p", 20),
            "Driver=X;CHARSET=utf8mb4;READ_TIMEOUT=20;WRITE_TIMEOUT=20;UID={u};PWD={p}");
  // A READ_TIMEOUT already in the string stops both timeouts from being added, not only the read
  // one.
  EXPECT_EQ(OdbcConnectionString("Driver=X;READ_TIMEOUT=5", "u", "p", 20),
            "Driver=X;READ_TIMEOUT=5;CHARSET=utf8mb4;UID={u};PWD={p}");
  EXPECT_EQ(OdbcConnectionString("Driver=X", "u", "p", 20, 15),
            "Driver=X;CHARSET=utf8mb4;READ_TIMEOUT=20;WRITE_TIMEOUT=20;CONN_TIMEOUT=15;UID={u};PWD={p}");
  // The key is matched without regard to case: conn_timeout=3 stops CONN_TIMEOUT=15 from being
  // added, and a read timeout of 0 adds none.
  EXPECT_EQ(OdbcConnectionString("Driver=X;conn_timeout=3", "u", "p", 0, 15),
            "Driver=X;conn_timeout=3;CHARSET=utf8mb4;UID={u};PWD={p}");
}

TEST(OdbcDriverNames, ListsTheRegisteredDriverAfterThePackagesOwn) {
  const auto names = OdbcDriverNames();
  if (names.empty()) GTEST_SKIP() << "no ODBC drivers installed";
  // scripts/install-deps registers the MariaDB driver under a "MySQL" name after the package's
  // own entry; the order is odbcinst.ini's.
  const auto mysql = std::find(names.begin(), names.end(), "MySQL ODBC (MariaDB Connector)");
  const auto own = std::find(names.begin(), names.end(), "MariaDB Unicode");
  if (mysql == names.end() || own == names.end()) GTEST_SKIP() << "drivers not registered";
  // Comparing the iterators checks list order: the package's own entry comes before the
  // MySQL-named one.
  EXPECT_LT(own, mysql);
}
