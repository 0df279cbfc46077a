/*
 * Tests how the session's settings are read from an INI file and turned into a database connection
 * string and into messages for the user. ConfigFrom writes the given text to a temporary file,
 * reads it through TIniFile and ReadConfig, and deletes the file, so each case sees only its own
 * text. The cases cover the defaults when no file exists, section and key matching, how SslCa
 * paths are resolved, driver lookup by pattern, connection strings for each ConnectionType, the
 * reported settings problems, and how a connection failure is worded.
 */
#include "session/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// The process id in the file name keeps test processes running at once off each other's file. The
// file is deleted before the config is returned, so the values must already be held in the
// TConfig.
TConfig ConfigFrom(const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vesk_main_" + std::to_string(getpid()) + ".ini");
  // Binary mode writes "\r\n" byte for byte, so the reader's own handling of line endings is what
  // gets tested.
  std::ofstream(path, std::ios::binary) << text;
  TConfig config = ReadConfig(TIniFile(path.string()));
  std::filesystem::remove(path);
  return config;
}

}  // namespace

TEST(Config, KeysAndDefaults) {
  // A path that cannot exist gives the defaults: type "Auto", port "3306" and empty strings.
  const TConfig none = ReadConfig(TIniFile("/nonexistent/main.ini"));
  EXPECT_EQ(none.ConnectionType, "Auto");
  EXPECT_EQ(none.ConnectionString, "");
  EXPECT_EQ(none.Server, "");
  EXPECT_EQ(none.Port, "3306");

  // Quotes around a value go.
  const TConfig some = ConfigFrom("[Main]\r\nServer=\"10.0.0.5\"\r\nPort=3307\r\n");
  EXPECT_EQ(some.ConnectionType, "Auto");
  EXPECT_EQ(some.Server, "10.0.0.5");
  EXPECT_EQ(some.Port, "3307");

  // The Server under [Other] is ignored. [main] and connectiontype match whatever their letter
  // case, and a value keeps every '=' after the first one.
  const TConfig other = ConfigFrom(
      "[Other]\nServer=x\n[main]\nconnectiontype=Manual\nConnectionString=DSN=ravn;X=1\n");
  EXPECT_EQ(other.ConnectionType, "Manual");
  EXPECT_EQ(other.ConnectionString, "DSN=ravn;X=1");
  EXPECT_EQ(other.Server, "");
  EXPECT_EQ(other.SslCa, "");
}

// SslCa: an absolute path as written, a relative one from main.ini's folder (where
// /etc/vesk/main.ini finds /etc/vesk/ca.pem), whichever folder the program runs in.
TEST(Config, SslCaRelativeToTheFilesFolder) {
  // Relative paths are expected under temp_directory_path because ConfigFrom writes main.ini
  // there.
  const auto folder = std::filesystem::temp_directory_path();
  struct {
    const char* Written;
    std::string Read;
  } cases[] = {
      {"/etc/vesk/ca.pem", "/etc/vesk/ca.pem"},
      {"ca.pem", (folder / "ca.pem").string()},
      {"certs/Центр ВЕСК.pem", (folder / "certs/Центр ВЕСК.pem").string()},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written);
    EXPECT_EQ(ConfigFrom(std::string("[Main]\nSslCa=") + c.Written + "\n").SslCa, c.Read);
  }
}

// The first driver in list order that matches the pattern wins, with letter case ignored: "MySQL"
// finds the 5.1 entry before the 8.0 one. An empty pattern takes the first driver, and no match or
// an empty list gives "".
TEST(Config, FindOdbcDriverTakesTheFirstMatchInOrder) {
  const std::vector<std::string> drivers = {"PostgreSQL Unicode", "MariaDB Unicode",
                                            "mysql odbc 5.1 driver", "MySQL ODBC 8.0 ANSI Driver"};
  struct TCase {
    const char* Pattern;
    const char* Found;
  };
  const TCase cases[] = {{"MySQL", "mysql odbc 5.1 driver"},
                         {"mariadb", "MariaDB Unicode"},
                         {"Oracle", ""},
                         {"", "PostgreSQL Unicode"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(FindOdbcDriver(c.Pattern, drivers), c.Found);
  }
  EXPECT_EQ(FindOdbcDriver("MySQL", {}), "");
}

TEST(Config, ConnectionStringByType) {
  // The built strings expected below name only the second driver, so the lookup never picks
  // "MariaDB Unicode".
  const std::vector<std::string> drivers = {"MariaDB Unicode", "MySQL ODBC (MariaDB Connector)"};
  // Every string asks for TLS with the server verified, against SslCa when it is given.
  const std::string built =
      "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC "
      "(MariaDB Connector);SERVER={db.example};DATABASE=ravn;PORT=3307;COLUMN_SIZE_S32=1\";"
      "SSLVERIFY=1;FORCETLS=1";
  const std::string builtWithCa =
      "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC "
      "(MariaDB Connector);SERVER={db.example};DATABASE=ravn;PORT=3307;COLUMN_SIZE_S32=1\";"
      "SSLCA=\"{/etc/vesk/ca.pem}\";SSLVERIFY=1;FORCETLS=1";
  struct TCase {
    const char* Type;
    std::string Written;
    std::string SslCa;
    std::string Expected;
  };
  // Only "Auto", in any letter case, builds the string from Server and Port. Any other type,
  // including "" and "Auto " with its trailing blank, uses the written string and appends SSLCA,
  // SSLVERIFY and FORCETLS. A key already written, as SSLVERIFY=0 is, is kept and not added again,
  // and an empty written string stays empty.
  const TCase cases[] = {
      {"Auto", "DSN=x", "", built},
      {"AUTO", "DSN=x", "", built},
      {"aUtO", "DSN=x", "/etc/vesk/ca.pem", builtWithCa},
      {"Manual", "DSN=x", "", "DSN=x;SSLVERIFY=1;FORCETLS=1"},
      {"", "DSN=x", "/etc/vesk/ca.pem", "DSN=x;SSLCA=\"{/etc/vesk/ca.pem}\";SSLVERIFY=1;FORCETLS=1"},
      {"Auto ", "DSN=x;SSLVERIFY=0", "", "DSN=x;SSLVERIFY=0;FORCETLS=1"},
      {"Manual", "", "/etc/vesk/ca.pem", ""},  // ConfigProblem names the empty string
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    TConfig config;
    config.ConnectionType = c.Type;
    config.ConnectionString = c.Written;
    config.SslCa = c.SslCa;
    config.Server = "db.example";
    config.Port = "3307";
    // Server and Port show up in the built string as SERVER={db.example} and PORT=3307.
    EXPECT_EQ(ConnectionStringFor(config, drivers), c.Expected);
  }
  // No driver found: the string is still built, with an empty driver name.
  EXPECT_EQ(BuildConnectionString("", "", "3306"),
            "Provider=MSDASQL.1;Persist Security Info=False;Extended "
            "Properties=\"Driver=;SERVER={};DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1\"");
}

// What the login window says under "нет соединения с сервером": the fault and the file's path.
TEST(Config, ProblemsNameTheFaultAndTheFile) {
  // The path is shared by every case. It holds only ASCII, so its text in the messages needs no
  // conversion.
  const auto path = std::filesystem::temp_directory_path() /
                    ("vesk_problem_" + std::to_string(getpid()) + ".ini");
  const std::string file = path.string();  // ASCII: the same in CP1251
  struct {
    const char* Id;
    std::string Bytes;  // nullopt-like: "<missing>" writes no file
    std::string Problem;
    bool Forbids;
  } cases[] = {
      {"missing file", "<missing>", "Не найден файл настроек " + file, false},
      {"over the size limit", "[Main]\n" + std::string(TIniFile::kMaxSize, ';'),
       "Файл настроек больше 1 МБ и не прочитан: " + file, false},
      {"port past 65535", "[Main]\nServer=db\nPort=68931\n",
       "Порт \"68931\" не число от 1 до 65535 (Port в " + file + ")", true},
      {"port 0", "[Main]\nServer=db\nPort=0\n", "Порт \"0\" не число от 1 до 65535 (Port в " + file + ")", true},
      {"port not a number", "[Main]\nServer=db\nPort=33o6\n",
       "Порт \"33o6\" не число от 1 до 65535 (Port в " + file + ")", true},
      {"no server", "[Main]\nPort=3306\n", "Не указан сервер (Server в " + file + ")", false},
      {"empty connection string", "[Main]\nConnectionType=DSN\n",
       "Пустая строка подключения (ConnectionString в " + file + ")", false},
      {"a port is not checked when the string is given", "[Main]\nConnectionType=x\nPort=0\nConnectionString=DSN=ravn\n", "", false},
      {"all well", "[Main]\nServer=db\nPort=65535\n", "", false},
      {"CA certificate not there", "[Main]\nServer=db\nSslCa=/nonexistent/ca.pem\n",
       "Сертификат центра /nonexistent/ca.pem: файл не найден (SslCa в " + file + ")", false},
      {"CA certificate a folder", "[Main]\nServer=db\nSslCa=/tmp\n",
       "Сертификат центра /tmp: это папка, а не файл (SslCa в " + file + ")", false},
      {"CA certificate there", "[Main]\nServer=db\nSslCa=" + file + "\n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // Deleting first means the "<missing>" case finds no file left over from an earlier case.
    std::filesystem::remove(path);
    if (c.Bytes != "<missing>") std::ofstream(path, std::ios::binary) << c.Bytes;
    const TIniFile ini(file);
    const TConfig config = ReadConfig(ini);
    // An empty problem means the settings are usable. In these cases only a bad port makes
    // ConfigForbidsConnecting true, while a missing server, an empty string or a CA fault is
    // reported without forbidding. The port is not checked when the type is not Auto.
    EXPECT_EQ(ConfigProblem(ini, config), c.Problem);
    EXPECT_EQ(ConfigForbidsConnecting(config), c.Forbids);
  }
  std::filesystem::remove(path);
}

// A TLS fault says in Russian what is wrong and what to check, then the driver's words; any other
// fault is the driver's text alone.
TEST(Config, ConnectionFailureTextExplainsTlsFaults) {
  // Native code 2026 marks the TLS faults here. Each driver text picks its own Russian lead, and
  // 1045 falls through to the driver's words alone.
  struct {
    int Native;
    const char* Driver;
    const char* Starts;
  } cases[] = {
      {2026, "TLS/SSL error: SSL is required, but the server does not support it",
       "Сервер базы данных не поддерживает защищённое соединение (TLS)"},
      {2026, "TLS/SSL error: self-signed certificate in certificate chain", "Сертификат сервера не подтверждён"},
      {2026, "TLS/SSL error: No such file or directory (2)", "Не удалось прочитать сертификат центра (SslCa"},
      {2026, "TLS/SSL error: unexpected eof", "Не удалось установить защищённое соединение (TLS)"},
      {1045, "Access denied for user 'vesk'@'localhost'", "Access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Driver);
    // The DbError holds a single record made of SQLSTATE, native code and driver text.
    const std::string text = ConnectionFailureText(DbError({{"HY000", c.Native, c.Driver}}));
    // rfind with position 0 checks for a prefix only: it returns 0 just when the text starts with
    // the expected words.
    EXPECT_EQ(text.rfind(c.Starts, 0), 0u) << text;
    EXPECT_NE(text.find(c.Driver), std::string::npos) << text;
  }
}
