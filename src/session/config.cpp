/*
 * Reads section Main of the settings into a TConfig and turns it into a TLS connection string. It
 * also words what is wrong with the settings, or with a failed connect. ReadConfig fills the
 * fields from the file and falls back to the struct's defaults. ConnectionStringFor either builds
 * an ODBC string from the first driver whose name contains "MySQL" plus Server and Port, or passes
 * ConnectionString through; either way WithTls applies SslCa. ConfigProblem checks the same
 * TConfig, and the file's read status, before anything connects; ConfigForbidsConnecting singles
 * out a bad port in auto mode.
 */
#include "session/config.h"

#include <filesystem>

#include "platform/db/connection.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"
#include "platform/text/regular_file.h"

namespace {

// Case-insensitive: "auto", "Auto" and "AUTO" all select the built string; any other value, the
// empty one included, means ConnectionString as written.
bool IsAuto(const TConfig& config) { return UpperCase(config.ConnectionType) == "AUTO"; }

// A port as the file gives it: decimal digits only, 1 to 65535.
bool ValidPort(const std::string& port) {
  // The length limit keeps value below 100000, so the int never overflows; "65536" passes this
  // check and fails the range test at the end.
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (const char c : port) {
    // Signs, spaces and any other character reject the whole string, so " 3306" and "+3306" are
    // invalid.
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

TConfig ReadConfig(const TIniFile& ini) {
  TConfig config;
  // Each key falls back to the field's current default, so a missing key or file leaves
  // ConnectionType "Auto" and Port "3306".
  config.ConnectionType = ini.ReadString("Main", "ConnectionType", config.ConnectionType);
  config.ConnectionString = ini.ReadString("Main", "ConnectionString", config.ConnectionString);
  config.Server = ini.ReadString("Main", "Server", config.Server);
  config.Port = ini.ReadString("Main", "Port", config.Port);
  // A relative SslCa is resolved against the ini file's folder, not the working directory:
  // "certs/ca.pem" in /etc/vesk/main.ini becomes /etc/vesk/certs/ca.pem.
  const std::string ca = ini.ReadString("Main", "SslCa", "");
  if (!ca.empty()) {
    const std::filesystem::path path(ca);
    config.SslCa = path.is_absolute() ? ca : (std::filesystem::path(ini.FileName()).parent_path() / path).string();
  }
  return config;
}

std::string FindOdbcDriver(std::string_view pattern, const std::vector<std::string>& drivers) {
  // A substring test on upper-cased names, so any driver name containing "mysql" in any case
  // matches; the first match in list order wins.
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
  // Server is wrapped in braces so that a ';' inside its value does not end the key; driver and
  // port go in exactly as given.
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
  // Auto mode ignores ConnectionString and always builds from Server and Port, even when they are
  // empty or invalid.
  if (IsAuto(config))
    return WithTls(BuildConnectionString(FindOdbcDriver("MySQL", drivers), config.Server, config.Port), config.SslCa);
  // An empty string stays empty: ConfigProblem names it.
  return config.ConnectionString.empty() ? std::string() : WithTls(config.ConnectionString, config.SslCa);
}

std::string ConnectionStringFor(const TConfig& config) {
  return ConnectionStringFor(config, OdbcDriverNames());
}

// Only a bad port in auto mode forbids connecting; an empty server or connection string is
// reported by ConfigProblem but still left to fail at the driver.
bool ConfigForbidsConnecting(const TConfig& config) { return IsAuto(config) && !ValidPort(config.Port); }

std::string ConfigProblem(const TIniFile& ini, const TConfig& config) {
  const std::string file = ini.FileName();
  // A file that could not be read is reported before the fields, since the fields then hold only
  // defaults.
  switch (ini.Status()) {
    case TIniStatus::Missing: return "Не найден файл настроек " + file;
    case TIniStatus::Unreadable: return "Не удалось прочитать файл настроек " + file;
    case TIniStatus::TooLarge: return "Файл настроек больше 1 МБ и не прочитан: " + file;
    case TIniStatus::Read: break;
  }
  // Only the first problem is returned, port before server: Port "0" with an empty Server reports
  // only the port.
  if (IsAuto(config)) {
    if (!ValidPort(config.Port))
      return "Порт \"" + config.Port + "\" не число от 1 до 65535 (Port в " + file + ")";
    if (config.Server.empty()) return "Не указан сервер (Server в " + file + ")";
  } else if (config.ConnectionString.empty()) {
    return "Пустая строка подключения (ConnectionString в " + file + ")";
  }
  // The CA file is test-read with a 16 MiB limit (16u << 20), far above a real bundle, so a
  // missing, unreadable or oversized path is named before connecting.
  if (!config.SslCa.empty()) {
    // A system's whole bundle of authorities is a few hundred kilobytes.
    const TReadStatus status = ReadRegularFile(config.SslCa, 16u << 20).Status;
    if (status != TReadStatus::Ok)
      return "Сертификат центра " + config.SslCa + ": " + ReadStatusText(status) + " (SslCa в " + file + ")";
  }
  return {};
}

std::string ConnectionFailureText(const DbError& error) {
  static constexpr struct {
    TTlsFailure Failure;
    std::string_view Text;
  } kTexts[] = {
      {TTlsFailure::ServerWithoutTls,
       "Сервер базы данных не поддерживает защищённое соединение (TLS), а без него программа не "
       "соединяется: сервер нужно настроить на TLS."},
      {TTlsFailure::CertificateNotVerified,
       "Сертификат сервера не подтверждён: он подписан не центром, указанным в SslCa файла настроек "
       "(без SslCa — не известным системе центром), выдан на другое имя, чем Server, или просрочен."},
      {TTlsFailure::CaFileUnreadable,
       "Не удалось прочитать сертификат центра (SslCa в файле настроек): файла нет, он недоступен "
       "или в нём нет сертификата."},
      {TTlsFailure::Other, "Не удалось установить защищённое соединение (TLS) с сервером."},
  };
  // A TLS failure listed in the table gets its explanation first, then "\r" (the program's line
  // break) and the driver's text; a failure value not in the table gets the driver's text alone.
  const TTlsFailure failure = TlsFailureOf(error);
  for (const auto& text : kTexts)
    if (text.Failure == failure) return std::string(text.Text) + "\r" + error.what();
  return error.what();
}
