#include "session/config.h"

#include "platform/db/connection.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

namespace {

bool IsAuto(const TConfig& config) { return UpperCase(config.ConnectionType) == "AUTO"; }

// A port as the file gives it: decimal digits only, 1 to 65535.
bool ValidPort(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

TConfig ReadConfig(const TIniFile& ini) {
  TConfig config;
  config.ConnectionType = ini.ReadString("Main", "ConnectionType", config.ConnectionType);
  config.ConnectionString = ini.ReadString("Main", "ConnectionString", config.ConnectionString);
  config.Server = ini.ReadString("Main", "Server", config.Server);
  config.Port = ini.ReadString("Main", "Port", config.Port);
  return config;
}

std::string FindOdbcDriver(std::string_view pattern, const std::vector<std::string>& drivers) {
  const std::string wanted = UpperCase(pattern);
  for (const auto& name : drivers)
    if (UpperCase(name).find(wanted) != std::string::npos) return name;
  return {};
}

std::string FindOdbcDriver(std::string_view pattern) {
  return FindOdbcDriver(pattern, OdbcDriverNames());
}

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

bool ConfigForbidsConnecting(const TConfig& config) { return IsAuto(config) && !ValidPort(config.Port); }

std::string ConfigProblem(const TIniFile& ini, const TConfig& config) {
  const std::string file = ini.FileName();
  switch (ini.Status()) {
    case TIniStatus::Missing: return "Не найден файл настроек " + file;
    case TIniStatus::Unreadable: return "Не удалось прочитать файл настроек " + file;
    case TIniStatus::TooLarge: return "Файл настроек больше 1 МБ и не прочитан: " + file;
    case TIniStatus::Read: break;
  }
  if (IsAuto(config)) {
    if (!ValidPort(config.Port))
      return "Порт \"" + config.Port + "\" не число от 1 до 65535 (Port в " + file + ")";
    if (config.Server.empty()) return "Не указан сервер (Server в " + file + ")";
  } else if (config.ConnectionString.empty()) {
    return "Пустая строка подключения (ConnectionString в " + file + ")";
  }
  return {};
}
