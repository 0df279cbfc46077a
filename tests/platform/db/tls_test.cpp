// TLS between the client and the server: the driver's keys that WithTls adds, how a failed open is
// told apart, a server that offers no TLS, and the program's account on the test server, which
// is refused without TLS and without a verified server certificate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/connection.h"
#include "platform/db/test_database.h"
#include "plain_greeting_server.h"

namespace {

constexpr const char* kProgramString =
    "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=D;SERVER={db};"
    "DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1\"";

// The ODBC string the driver gets, without the credentials.
std::string OdbcPart(const std::string& ado) {
  const std::string odbc = OdbcConnectionString(ado, "u", "p");
  return odbc.substr(0, odbc.find(";CHARSET="));
}

}  // namespace

TEST(WithTls, AddsVerificationAndKeepsWhatTheStringSets) {
  struct TCase {
    const char* Id;
    std::string Ado;
    std::string Ca;
    std::string Odbc;  // what reaches the driver
  };
  const std::string base = "Driver=D;SERVER={db};DATABASE=ravn;PORT=3306;COLUMN_SIZE_S32=1";
  const TCase cases[] = {
      {"the program's string with the centre's CA", kProgramString, "/etc/vesk/ca.pem",
       base + ";SSLCA={/etc/vesk/ca.pem};SSLVERIFY=1;FORCETLS=1"},
      {"no CA: the system's authorities, still verified", kProgramString, "", base + ";SSLVERIFY=1;FORCETLS=1"},
      {"a path with ; = } \" and Cyrillic stays one value", kProgramString, "/srv/ц;x=1}/\"q\"/ca.pem",
       base + ";SSLCA={/srv/ц;x=1}}/\"q\"/ca.pem};SSLVERIFY=1;FORCETLS=1"},
      {"keys a written string sets win, wherever and however spelt",
       "Extended Properties=\"DSN=ravn;sslverify=0\";SslCa=/own.pem;", "/etc/vesk/ca.pem",
       "DSN=ravn;sslverify=0;SslCa=/own.pem;FORCETLS=1"},
      {"empty string", "", "", "SSLVERIFY=1;FORCETLS=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(OdbcPart(WithTls(c.Ado, c.Ca)), c.Odbc);
  }
}

TEST(TlsFailureOf, TellsTheDriversTlsFaultsApart) {
  struct TCase {
    int Native;
    const char* Message;
    TTlsFailure Failure;
  };
  const TCase cases[] = {
      {2026, "TLS/SSL error: SSL is required, but the server does not support it", TTlsFailure::ServerWithoutTls},
      {2026, "TLS/SSL error: self-signed certificate in certificate chain", TTlsFailure::CertificateNotVerified},
      {2026, "TLS/SSL error: unable to get local issuer certificate", TTlsFailure::CertificateNotVerified},
      {2026, "TLS/SSL error: Validation of SSL server certificate failed", TTlsFailure::CertificateNotVerified},
      {2026, "TLS/SSL error: certificate has expired", TTlsFailure::CertificateNotVerified},
      {2026, "TLS/SSL error: No such file or directory (2)", TTlsFailure::CaFileUnreadable},
      {2026, "TLS/SSL error: no certificate or crl found", TTlsFailure::CaFileUnreadable},
      {2026, "TLS/SSL error: unexpected eof while reading", TTlsFailure::Other},
      {1045, "Access denied for user 'vesk'@'localhost' (using password: YES)", TTlsFailure::None},
      {2002, "Can't connect to server on '127.0.0.1' (111)", TTlsFailure::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(TlsFailureOf(DbError({{"HY000", c.Native, std::string("[ma-3.1.15]") + c.Message}})), c.Failure);
  }
}

// A server (or whoever sits between) that offers no TLS: the program's connection is refused
// before the login packet, so the user name and the password's scramble never leave. The plain
// string and FORCETLS alone go on in plain text; the check that this server sees them is what
// makes the refusal mean something.
TEST(WithTls, ServerWithoutTlsIsRefusedBeforeTheLogin) {
  if (OdbcDriverNames().empty()) GTEST_SKIP() << "no ODBC drivers installed";
  const std::string user = "tls_probe_user";
  struct TCase {
    const char* Id;
    bool Tls;
    std::string Extra;  // appended to the plain string
    bool SendsLogin;
  };
  const TCase cases[] = {
      {"plain", false, "", true},
      {"FORCETLS alone", false, ";FORCETLS=1", true},
      {"the program's TLS", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    TPlainGreetingServer server;
    Connection connection;
    connection.ConnectionTimeout = 2;
    connection.CommandTimeout = 2;
    const std::string plain = PlainTestDbConnectionString(server.Port()) + c.Extra;
    connection.ConnectionString = c.Tls ? WithTls(plain, "") : plain;
    try {
      connection.Open(user, "secret");
      ADD_FAILURE() << "connected to a server that does not exist";
    } catch (const DbError& error) {
      if (!c.SendsLogin) {
        EXPECT_EQ(TlsFailureOf(error), TTlsFailure::ServerWithoutTls) << error.what();
      }
    }
    EXPECT_EQ(server.Received().find(user) != std::string::npos, c.SendsLogin);
  }
}

// The program's account on the test server: refused without TLS; over TLS only when the server's
// certificate leads to the CA the client names.
class TlsDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    Dir = std::filesystem::temp_directory_path() / ("vesk_tls_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
  }

  // A CA of its own, which signed nothing the server shows.
  std::string OtherCa() {
    const std::string ca = (Dir / "other-ca.pem").string();
    const std::string command =
        "openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -days 2 "
        "-subj /CN=other -keyout '" + (Dir / "other-key.pem").string() + "' -out '" + ca + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ca;
  }

  std::filesystem::path Dir;
};

TEST_F(TlsDb, ProgramsAccountOnlyOverTlsVerifiedAgainstTheCentresCa) {
  const std::string port = TestDbSetting("VESK_TEST_DB_PORT");
  // The test server's CA under a path that needs every kind of quoting.
  const auto oddFolder = Dir / "Ёлка; x=1 }\"q\"";
  std::filesystem::create_directories(oddFolder);
  std::filesystem::copy_file(TestDbCa(), oddFolder / "ca.pem");
  struct TCase {
    const char* Id;
    std::string ConnectionString;
    bool Opens;
    TTlsFailure Failure;
  };
  const TCase cases[] = {
      {"plain text", PlainTestDbConnectionString(port), false, TTlsFailure::None},
      {"verified against the server's CA", TestDbConnectionString(port), true, TTlsFailure::None},
      {"the same CA under an odd path", TestDbConnectionString(port, (oddFolder / "ca.pem").string()), true,
       TTlsFailure::None},
      {"another CA", TestDbConnectionString(port, OtherCa()), false, TTlsFailure::CertificateNotVerified},
      {"no CA: the system does not know the centre's", TestDbConnectionString(port, ""), false,
       TTlsFailure::CertificateNotVerified},
      {"a CA file that is not there", TestDbConnectionString(port, (Dir / "none.pem").string()), false,
       TTlsFailure::CaFileUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    Connection connection;
    connection.ConnectionString = c.ConnectionString;
    try {
      connection.Open(TestDbUser(), TestDbPassword());
      EXPECT_TRUE(c.Opens);
      Query cipher(connection);
      cipher.SetSQL("show session status like 'Ssl_version'");
      cipher.Open();
      EXPECT_EQ(cipher.Fields(1).AsString().rfind("TLSv1.", 0), 0u) << cipher.Fields(1).AsString();
    } catch (const DbError& error) {
      EXPECT_FALSE(c.Opens) << error.what();
      EXPECT_EQ(TlsFailureOf(error), c.Failure) << error.what();
      // Plain text reaches the server, which refuses the account itself.
      if (c.Failure == TTlsFailure::None) {
        EXPECT_EQ(error.Records().front().NativeError, 1045) << error.what();
      }
    }
  }
}
