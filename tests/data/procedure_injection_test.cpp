// Texts written to break a statement, through every text argument of every procedure the client
// may call (the list read from the server, so a new procedure is tried as soon as it exists):
// the server takes each as a value. The call runs as the client's account in an administrator's
// session (a student's for a student's procedure) inside a transaction that is rolled back; it
// may succeed or be refused, but never fails to parse, never names a table or column of the
// text, and every table of the centre is still there afterwards. The login takes them as a
// login that names no account.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

struct TProcedure {
  std::string Name;
  std::vector<std::string> Arguments;  // data types of the IN arguments after the session key
};

// The procedures the client's account may call that take a text argument besides the key.
std::vector<TProcedure> TextProcedures(Connection& root) {
  Query query(root);
  query.SetSQL(
      "select p.specific_name as name, group_concat(p.data_type order by p.ordinal_position separator ',') as types "
      "from information_schema.parameters p where p.specific_schema = 'ravn' and p.routine_type = 'PROCEDURE' "
      "and p.parameter_mode = 'IN' and p.ordinal_position > 1 and p.specific_name not in ('session_account', "
      "'log_in') and p.specific_name not like 'internal\\_%' group by p.specific_name "
      "having sum(p.data_type in ('text', 'varchar', 'longtext')) > 0 order by p.specific_name");
  query.Open();
  std::vector<TProcedure> procedures;
  for (; !query.Eof(); query.Next()) {
    TProcedure& procedure = procedures.emplace_back();
    procedure.Name = query.FieldByName("name").AsString();
    std::string types = query.FieldByName("types").AsString() + ",";
    for (std::size_t from = 0, comma; (comma = types.find(',', from)) != std::string::npos; from = comma + 1)
      procedure.Arguments.push_back(types.substr(from, comma - from));
  }
  return procedures;
}

// The centre's tables by name: a text that got into a statement could drop one. (Their rows are
// not compared: other tests write them meanwhile; every call here is rolled back.)
std::string Tables(Connection& root) {
  Query tables(root);
  tables.SetSQL("select group_concat(table_name order by table_name) as t from information_schema.tables "
                "where table_schema = 'ravn' and table_type = 'BASE TABLE'");
  tables.Open();
  return tables.FieldByName("t").AsString();
}

// Errors that mean the text became part of a statement.
bool TextBecameSql(const DbError& error) {
  for (const TDbErrorRecord& record : error.Records())
    if (record.NativeError == 1064 || record.NativeError == 1054 || record.NativeError == 1146 ||
        record.NativeError == 1149)
      return true;
  return false;
}

TEST(ProcedureInjection, TextsThatWouldBreakAStatementAreTakenAsValues) {
  VESK_REQUIRE_TEST_DB();
  Connection root;
  OpenTestDbAsRoot(root);
  const std::vector<TProcedure> procedures = TextProcedures(root);
  ASSERT_GE(procedures.size(), 10u) << "the server lists too few procedures with text arguments";
  const std::vector<std::string> texts = {
      "'; DELETE FROM ravn.marks; -- ",
      "\\'); DROP TABLE ravn.marks; #",
      "x\" OR \"1\"=\"1",
      "1 OR 1=1",
      "`ravn`.`accounts_list`",
      "Ёжик 'в' \"тумане\" \\ ; --",
  };
  const std::string before = Tables(root);
  for (const TProcedure& procedure : procedures) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(procedure.Name + " <- " + text);
      std::string call = "CALL ravn." + procedure.Name + "(:session";
      for (std::size_t i = 0; i < procedure.Arguments.size(); ++i) call += ", :a" + std::to_string(i);
      call += ")";
      for (const int account : {1, 101}) {
        Connection db;
        OpenTestDb(db);
        OpenTestSession(db, account);
        db.BeginTrans();
        Command command(db);
        command.SetSQL(call);
        for (std::size_t i = 0; i < procedure.Arguments.size(); ++i) {
          const std::string& type = procedure.Arguments[i];
          const std::string name = "a" + std::to_string(i);
          if (type == "text" || type == "varchar" || type == "longtext") command.SetStringParam(name, text);
          else if (type == "longblob" || type == "blob") command.SetBlobParam(name, text);
          else command.SetIntegerParam(name, 0);
        }
        bool refusedRole = false;
        try {
          command.Execute();
        } catch (const DbError& error) {
          EXPECT_FALSE(TextBecameSql(error)) << error.what();
          refusedRole = error.Refusal() == "Недостаточно прав для этого действия.";
        }
        if (db.InTransaction()) db.RollbackTrans();
        if (!refusedRole) break;  // the administrator's session served; a student's is for the student's
      }
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE("log_in <- " + text);
    Connection db;
    OpenTestDb(db);
    Query login(db);
    login.SetSQL("CALL ravn.log_in(:login, :hash)");
    login.SetStringParam("login", text);
    login.SetStringParam("hash", text);
    ASSERT_NO_THROW(login.Open());
    EXPECT_EQ(login.FieldByName("outcome").AsInteger(), 1);  // no such account
  }
  EXPECT_EQ(Tables(root), before);
}

}  // namespace
