/*
 * Checks how the settings file becomes a TConfig and how a TConfig becomes the connection string.
 * ConfigFrom writes the given text to a temporary file, reads it through TIniFile and ReadConfig,
 * and then deletes it, so each case starts from exactly the bytes shown. The cases cover the
 * defaults for a missing file, quoted values, the letter case of sections and keys, the
 * first-match driver lookup, and which connection types build a string rather than pass
 * ConnectionString through.
 */
#include "app/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// The process id in the name keeps concurrent runs apart. Binary mode writes \r\n unchanged, so
// the reader's handling of it is what gets tested. The stream is a temporary, so it is flushed and
// closed before ReadConfig opens the file.
TConfig ConfigFrom(const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vesk_main_" + std::to_string(getpid()) + ".ini");
  std::ofstream(path, std::ios::binary) << text;
  TConfig config = ReadConfig(TIniFile(path.string()));
  std::filesystem::remove(path);
  return config;
}

}  // namespace

TEST(Config, KeysAndDefaults) {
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

  // Server=x sits in another section and must not leak in. The lowercase [main] and connectiontype
  // still match, and the value keeps its own '=' signs.
  const TConfig other = ConfigFrom(
      "[Other]\nServer=x\n[main]\nconnectiontype=Manual\nConnectionString=DSN=ravn;X=1\n");
  EXPECT_EQ(other.ConnectionType, "Manual");
  EXPECT_EQ(other.ConnectionString, "DSN=ravn;X=1");
  EXPECT_EQ(other.Server, "");
}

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
  const std::vector<std::string> drivers = {"MariaDB Unicode", "MySQL ODBC (MariaDB Connector)"};
  const std::string built =
      "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC "
      "(MariaDB Connector);SERVER={db.example};DATABASE=ravn;PORT=3307;COLUMN_SIZE_S32=1\"";
  struct TCase {
    const char* Type;
    std::string Expected;
  };
  // Only "Auto" in some letter case builds the string. "Auto " shows that no trimming is done, and
  // an empty type also falls back to ConnectionString.
  const TCase cases[] = {{"Auto", built},     {"AUTO", built},          {"aUtO", built},
                         {"Manual", "DSN=x"}, {"", "DSN=x"},            {"Auto ", "DSN=x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    TConfig config;
    config.ConnectionType = c.Type;
    config.ConnectionString = "DSN=x";
    config.Server = "db.example";
    config.Port = "3307";
    EXPECT_EQ(ConnectionStringFor(config, drivers), c.Expected);
  }
  // No driver found: the string is still built, with an empty driver name.
  EXPECT_EQ(BuildConnectionString("", "", "3306"),
            "Provider=MSDASQL.1;Persist Security Info=False;Extended "
            "Properties=\"Driver=;SERVER={};DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1\"");
}
