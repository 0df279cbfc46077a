/*
 * Reads the connection settings from the ini file's Main section, keeping TConfig's defaults for
 * missing keys. With ConnectionType "AUTO" in any case, it builds an ODBC connection string around
 * the first installed driver whose name contains "MySQL"; otherwise the configured
 * ConnectionString is used unchanged.
 */
#include "app/config.h"

#include "platform/db/connection.h"
#include "platform/text/case_mapping.h"

TConfig ReadConfig(const TIniFile& ini) {
  TConfig config;
  config.ConnectionType = ini.ReadString("Main", "ConnectionType", config.ConnectionType);
  config.ConnectionString = ini.ReadString("Main", "ConnectionString", config.ConnectionString);
  config.Server = ini.ReadString("Main", "Server", config.Server);
  config.Port = ini.ReadString("Main", "Port", config.Port);
  return config;
}

// Case-insensitive substring match, first hit in list order; an empty result when no name matches
// or the list is empty.
std::string FindOdbcDriver(std::string_view pattern, const std::vector<std::string>& drivers) {
  const std::string wanted = UpperCase(pattern);
  for (const auto& name : drivers)
    if (UpperCase(name).find(wanted) != std::string::npos) return name;
  return {};
}

std::string FindOdbcDriver(std::string_view pattern) {
  return FindOdbcDriver(pattern, OdbcDriverNames());
}

// The values are inserted as given. Example: driver "X", server "db", port "3306" give
// "...Driver=X;SERVER={db};DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1\"".
std::string BuildConnectionString(std::string_view driver, std::string_view server,
                                  std::string_view port) {
  std::string text = "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=";
  text += driver;
  text += ";SERVER={";
  text += server;
  text += "};DATABASE=ravn;PORT=";
  text += port;
  text += ";COLUMN_SIZE_S32=1\"";
  return text;
}

std::string ConnectionStringFor(const TConfig& config, const std::vector<std::string>& drivers) {
  if (UpperCase(config.ConnectionType) == "AUTO")
    return BuildConnectionString(FindOdbcDriver("MySQL", drivers), config.Server, config.Port);
  return config.ConnectionString;
}

std::string ConnectionStringFor(const TConfig& config) {
  return ConnectionStringFor(config, OdbcDriverNames());
}
