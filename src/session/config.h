// The program's configuration file main.ini (section "Main") and the connection string it
// leads to: either built from the server and port with the installed MySQL ODBC driver, or
// taken as written; either way over TLS with the server's certificate verified against the
// centre's authority (SslCa).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/text/ini_file.h"

struct TConfig {
  std::string ConnectionType = "Auto";  // "AUTO" in any case builds the string
  std::string ConnectionString;         // used unchanged for any other connection type
  std::string Server;
  std::string Port = "3306";
  // The centre's CA certificate (PEM) that the server's certificate must lead to; a relative
  // path in the file is taken from main.ini's folder, so this is the path to open. Empty: the
  // system's trusted authorities.
  std::string SslCa;
};

// The five keys of section "Main"; a missing file or key gives the default above.
TConfig ReadConfig(const TIniFile& ini);

// The first of `drivers` whose name contains `pattern`, both upper-cased; "" when none.
std::string FindOdbcDriver(std::string_view pattern, const std::vector<std::string>& drivers);
// The same over the installed ODBC drivers, in the driver manager's order.
std::string FindOdbcDriver(std::string_view pattern);

// Provider=MSDASQL.1;Persist Security Info=False;Extended Properties="Driver=<driver>;
// SERVER={<server>};DATABASE=ravn;PORT=<port>;COLUMN_SIZE_S32=1"
std::string BuildConnectionString(std::string_view driver, std::string_view server,
                                  std::string_view port);

// The connection string the configuration asks for, with TLS verified against SslCa
// (WithTls; a written string's own TLS keys win); `drivers` as for FindOdbcDriver.
std::string ConnectionStringFor(const TConfig& config, const std::vector<std::string>& drivers);
std::string ConnectionStringFor(const TConfig& config);

// What is wrong with the configuration, in the words the login window shows under "нет
// соединения с сервером" (the file's full path included); empty when nothing is. A
// missing, unreadable or oversized main.ini, a port that is no number from 1 to 65535 (the
// driver would wrap 68931 round to 3395), no server, an empty connection string, or a CA
// certificate (SslCa) that is not a readable file.
std::string ConfigProblem(const TIniFile& ini, const TConfig& config);
// Whether the problem rules out connecting at all (a bad port), rather than explaining a failure.
bool ConfigForbidsConnecting(const TConfig& config);

// A failed connect in the words the login window and vesk-admin show: for a TLS fault a Russian
// line that says what is wrong and what to check, then the driver's own text; any other fault
// as the driver tells it.
std::string ConnectionFailureText(const DbError& error);
