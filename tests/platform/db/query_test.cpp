// The data-access layer against the private MariaDB: parameters, record sets, BLOBs,
// transactions, Cyrillic and errors.
#include <gtest/gtest.h>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/test_database.h"
#include "platform/text/encoding.h"

namespace {

// The layer runs SQL of every kind on tables, which the client's account may not touch: the
// fixture's connection is the server's root. What concerns the client's own connection (its
// time-out, its events, a refused login) opens one of its own.
class DbLayer : public ::testing::Test {
 protected:
  // VESK_REQUIRE_TEST_DB returns from SetUp through GTEST_SKIP when VESK_TEST_DB_PORT is unset, so
  // the open as root is reached only when a test server exists.
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Db);
  }

  // Inserts a discipline and returns its id; removed again in TearDown.
  int AddDiscipline(const std::string& name) {
    // The id comes from LAST_INSERT_ID, which the server keeps per connection, so both statements
    // must run on Db. The id is pushed onto Created before it is returned, so TearDown deletes the
    // row even if the test fails right after.
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:dname)");
    insert.SetStringParam("dname", name);
    insert.Execute();
    Query id(Db);
    id.SetSQL("SELECT LAST_INSERT_ID() as id");
    id.Open();
    Created.push_back(id.FieldByName("id").AsInteger());
    return Created.back();
  }

  // Counts rows whose name matches exactly; the transaction test uses it to see whether an insert
  // survived a rollback or a commit.
  int CountDisciplines(const std::string& name) {
    Query count(Db);
    count.SetSQL("select Count(*) as c from ravn.disciplines where dname=:n");
    count.SetStringParam("n", name);
    count.Open();
    return count.FieldByName("c").AsInteger();
  }

  // A test may leave Db closed; deleting then would throw, so the loop is skipped.
  void TearDown() override {
    if (!Db.Connected()) return;
    for (int id : Created) {
      Command remove(Db);
      remove.SetSQL("delete from ravn.disciplines where id=:id");
      remove.SetIntegerParam("id", id);
      remove.Execute();
    }
  }

  // The one connection that every helper and test of the fixture shares.
  Connection Db;
  // Ids of inserted disciplines, deleted one by one in TearDown.
  std::vector<int> Created;
};

}  // namespace

// Parameter names match regardless of case: "I" sets :i, and the field "J" finds j. The ':i'
// inside quotes stays a literal, and :n, never set, reads back as NULL.
TEST_F(DbLayer, ParametersByTypeRepeatedQuotedAndNull) {
  Query q(Db);
  q.SetSQL(
      "select :s as s, :i as i, :i + 1 as j, ':i' as literal, :s_null as sn, :i_null as inull, "
      ":from_text as ft, :n as untouched");
  q.SetStringParam("s", "it's \"quoted\" \\ and :i");
  // 2147483648 is one past the largest 32-bit int, so the value has to travel as a 64-bit integer.
  q.SetIntegerParam("I", 2147483648LL);
  q.SetNullParam("s_null", TDataType::String);
  q.SetNullParam("i_null", TDataType::Integer);
  // A parameter can also be set through its type and value directly: an integer parameter given
  // the text " 42 " reads back as 42.
  q.ParamByName("from_text").DataType = TDataType::Integer;
  q.ParamByName("from_text").Value = std::string(" 42 ");
  q.Open();
  EXPECT_EQ(q.FieldByName("s").AsString(), "it's \"quoted\" \\ and :i");
  EXPECT_EQ(q.FieldByName("i").AsLargeInt(), 2147483648LL);
  EXPECT_EQ(q.FieldByName("J").AsLargeInt(), 2147483649LL);
  EXPECT_EQ(q.FieldByName("literal").AsString(), ":i");
  EXPECT_TRUE(q.FieldByName("sn").IsNull());
  EXPECT_TRUE(q.FieldByName("inull").IsNull());
  // A NULL integer field reads as 0 through AsInteger.
  EXPECT_EQ(q.FieldByName("inull").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("ft").AsInteger(), 42);
  EXPECT_TRUE(q.FieldByName("untouched").IsNull());  // never given a value

  EXPECT_THROW(q.ParamByName("nope"), DbError);
  // Text that is not a whole number makes the Open throw and leaves the query inactive.
  q.ParamByName("from_text").Value = std::string("12a");
  EXPECT_THROW(q.Open(), DbError);
  EXPECT_FALSE(q.Active());
}

// A statement without rows whose parameters are all integers goes to the server with the
// numbers in its text, not prepared there: the values must come out as bound ones would, and
// the server must see no prepare for it.
TEST_F(DbLayer, IntegerParametersOfAStatementWithoutRowsAreWrittenIn) {
  // SHOW STATUS returns the columns Variable_name and Value, so Fields(1) is the session's count
  // of prepared statements.
  auto prepares = [&] {
    Query status(Db);
    status.SetSQL("show session status like 'Com_stmt_prepare'");
    status.Open();
    return status.Fields(1).AsLargeInt();
  };
  struct TCase {
    bool WithText;       // one parameter is text: the statement is prepared as before
    long long Prepares;  // prepares the insert costs the server
  };
  // Only integers: the insert adds no prepare. One text parameter: exactly one.
  for (const TCase c : {TCase{false, 0}, TCase{true, 1}}) {
    SCOPED_TRACE(c.WithText ? "with a text parameter" : "integers only");
    Command insert(Db);
    // The quoted ':a ? -- ' looks like a parameter, a placeholder and a comment, and must reach
    // the table untouched. :a-:a with a = -5 must give 0, as bound values would. :big is 2^53+1,
    // which no double holds exactly, so every digit must survive.
    insert.SetSQL(
        "insert into ravn.disciplines(dname) values(concat(':a ? -- ', :a-:a, ' ', :a, ' ', "
        "coalesce(:b, 'null'), ' ', :big, :t))");
    insert.SetIntegerParam("a", -5);
    insert.SetNullParam("b", TDataType::Integer);
    insert.SetIntegerParam("big", 9007199254740993LL);
    if (c.WithText) insert.SetStringParam("t", " текст");
    else insert.SetIntegerParam("t", 7);
    const long long before = prepares();
    EXPECT_EQ(insert.Execute(), 1);
    // Each reading of the count prepares itself once.
    EXPECT_EQ(prepares() - before, 1 + c.Prepares);
    Query id(Db);
    id.SetSQL("SELECT LAST_INSERT_ID() as id");
    id.Open();
    // Recorded for TearDown. Worked example of the stored text: ':a ? -- ' + 0 + ' ' + -5 + ' ' +
    // 'null' (coalesce of the NULL :b) + ' ' + 9007199254740993 + :t.
    Created.push_back(id.FieldByName("id").AsInteger());
    Query stored(Db);
    stored.SetSQL("select dname from ravn.disciplines where id=:id");
    stored.SetIntegerParam("id", Created.back());
    stored.Open();
    EXPECT_EQ(stored.FieldByName("dname").AsString(),
              std::string(":a ? -- 0 -5 null 9007199254740993") + (c.WithText ? " текст" : "7"));
  }
}

TEST_F(DbLayer, NavigationOverTheRecordSet) {
  Query q(Db);
  // seq_1_to_5 is a table of MariaDB's Sequence engine holding 1 to 5.
  q.SetSQL("select seq as n, concat('row ', seq) as t from seq_1_to_5");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_FALSE(q.Eof());
  std::vector<int> seen;
  // Next on the last record sets Eof without moving, so RecNo still reads 5 after the loop.
  for (; !q.Eof(); q.Next()) seen.push_back(q.FieldByName("N").AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(q.RecNo(), 5);  // Eof stays on the last record

  q.First();
  EXPECT_EQ(q.MoveBy(3), 3);
  EXPECT_EQ(q.FieldByName("t").AsString(), "row 4");
  // MoveBy returns the distance actually moved. From 4, a step of 10 stops at 5 (1 moved) and sets
  // Eof; from 5, a step of -10 stops at 1 (-4 moved) and sets Bof.
  EXPECT_EQ(q.MoveBy(10), 1);
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.MoveBy(-10), -4);
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.RecNo(), 1);
  q.SetRecNo(3);
  // Fields takes a zero-based column index: column 0 is n.
  EXPECT_EQ(q.Fields(0).AsInteger(), 3);
  EXPECT_THROW(q.FieldByName("missing"), DbError);

  // The same Query is reopened with new SQL. An empty result is still active, with RecNo 0, Eof
  // set, fields reading NULL, and a Next that changes nothing.
  q.SetSQL("select 1 as n from dual where 1 = 0");
  q.Open();
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_EQ(q.RecNo(), 0);
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.FieldByName("n").IsNull());
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// A date column reports DateTime and formats as dd.mm.yyyy. A datetime's hour has no leading zero,
// and numbers use a decimal comma. 3000/1024 is 2.9296875, rounded to 2.93.
TEST_F(DbLayer, FieldTypesAndTheirText) {
  Query q(Db);
  q.SetSQL(
      "select cast('2026-12-12' as date) as d, cast('2026-01-02 09:05:07' as datetime) as dt, "
      "Round(3000/1024, 2) as kb, 2.5e0 as f, cast(null as char) as nul, Count(*) as c, "
      "repeat('ж', 5000) as long_text from dual");
  q.Open();
  EXPECT_EQ(q.FieldByName("d").DataType(), TDataType::DateTime);
  EXPECT_EQ(q.FieldByName("d").AsDateTime(), EncodeDate(2026, 12, 12));
  EXPECT_EQ(q.FieldByName("d").AsString(), "12.12.2026");
  EXPECT_EQ(q.FieldByName("dt").AsString(), "02.01.2026 9:05:07");
  EXPECT_DOUBLE_EQ(q.FieldByName("kb").AsFloat(), 2.93);
  EXPECT_EQ(q.FieldByName("kb").AsString(), "2,93");
  EXPECT_EQ(q.FieldByName("f").AsString(), "2,5");
  EXPECT_EQ(q.FieldByName("nul").AsString(), "");
  EXPECT_EQ(q.FieldByName("c").AsInteger(), 1);
  std::string expected;
  // 'ж' takes two bytes in UTF-8, so the field carries 10000 bytes.
  for (int i = 0; i < 5000; ++i) expected += "ж";
  EXPECT_EQ(q.FieldByName("long_text").AsString(), expected);
  EXPECT_THROW(q.FieldByName("long_text").AsInteger(), DbError);
}

// Files hang off a plan row: a faculty, a discipline, and a discipline_to row linking them. The
// plan's id is what each attachment points at.
TEST_F(DbLayer, BlobsOfZeroBytesAndFiveMegabytes) {
  // A plan row to attach files to: speciality, discipline, discipline-in-session.
  auto exec = [&](const std::string& sql) {
    Command command(Db);
    command.SetSQL(sql);
    command.Execute();
  };
  auto lastId = [&] {
    Query id(Db);
    id.SetSQL("SELECT LAST_INSERT_ID() as id");
    id.Open();
    return std::to_string(id.FieldByName("id").AsInteger());
  };
  exec("insert into ravn.faculties(fname) values('blob test')");
  const std::string faculty = lastId();
  const std::string discipline = std::to_string(AddDiscipline("blob test"));
  exec("insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) values(" +
       faculty + ", 1, " + discipline + ", 1)");
  const std::string plan = lastId();

  // 5 MiB of a fixed byte pattern that starts with a zero byte, so a truncated or shifted chunk
  // shows up as a mismatch.
  std::string big(5 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  // The four-byte case needs its explicit length because its first byte is NUL. The empty body
  // must read back as empty, not NULL.
  for (const std::string& bytes : {std::string(), std::string("\0\1\2\xFF", 4), big}) {
    SCOPED_TRACE(bytes.size());
    Command insert(Db);
    insert.SetSQL(
        "INSERT INTO `ravn`.`discipline_attach`(`id_discipline_to`,`attach_name`,`attach_fname`,"
        "`attach_size`,`attach_body`,`attach_date`) VALUES(:id_discipline_to, :attach_name, "
        ":attach_fname, :attach_size, :attach_body, curdate())");
    insert.SetIntegerParam("id_discipline_to", std::stoi(plan));
    insert.SetStringParam("attach_name", "");
    insert.SetStringParam("attach_fname", "файл.bin");
    insert.SetIntegerParam("attach_size", static_cast<long long>(bytes.size()));
    insert.SetBlobParam("attach_body", bytes);
    insert.Execute();
    Query q(Db);
    q.SetSQL("select attach_body, length(attach_body) as n, attach_fname from ravn.discipline_attach where id=:id");
    q.SetIntegerParam("id", std::stoi(lastId()));
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsLargeInt(), static_cast<long long>(bytes.size()));
    EXPECT_EQ(q.FieldByName("attach_body").DataType(), TDataType::Blob);
    EXPECT_FALSE(q.FieldByName("attach_body").IsNull());
    // Compared with == inside EXPECT_TRUE, a failure prints no five-megabyte values.
    EXPECT_TRUE(q.FieldByName("attach_body").AsString() == bytes);
    EXPECT_EQ(q.FieldByName("attach_fname").AsString(), "файл.bin");
  }
  Query q(Db);
  // A NULL blob parameter comes back as a NULL field.
  q.SetSQL("select cast(:b as binary) as b");
  q.SetNullParam("b", TDataType::Blob);
  q.Open();
  EXPECT_TRUE(q.FieldByName("b").IsNull());

  // The plan row goes first, since it points at the faculty and at the discipline that TearDown
  // removes later.
  exec("delete from ravn.discipline_to where id=" + plan);  // its files go with it
  exec("delete from ravn.faculties where id=" + faculty);
}

TEST_F(DbLayer, CyrillicSurvivesBothWays) {
  // Cyrillic and what the code page lacks (symbols, Greek, an emoji) alike.
  const std::string name = "Ёлкина Пётр ёЁ «№» × ≤ α 😀 " + std::to_string(::getpid());
  const int id = AddDiscipline(name);
  Query q(Db);
  q.SetSQL("select dname, hex(dname) as h, Lower(dname) as l from ravn.disciplines where id=:id");
  q.SetIntegerParam("id", id);
  q.Open();
  EXPECT_EQ(q.FieldByName("dname").AsString(), name);
  // Stored as UTF-8 on the server, not as CP1251 bytes.
  std::string hex;
  // Builds the upper-case hex of the name's UTF-8 bytes, as the server's HEX prints it.
  for (unsigned char c : name) {
    static const char digits[] = "0123456789ABCDEF";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(q.FieldByName("h").AsString(), hex);
  EXPECT_EQ(q.FieldByName("l").AsString(), "ёлкина пётр ёё «№» × ≤ α 😀 " + std::to_string(::getpid()));

  // Text the code page cannot hold, stored by someone else, reads back exactly.
  Command insert(Db);
  // The bytes come from hex literals converted on the server, so no client-side encoding touches
  // them on the way in.
  insert.SetSQL(
      "insert into ravn.disciplines(dname) values(concat('Ли ', convert(x'E298BA' using utf8mb4), "
      "' ', convert(x'F09F9880' using utf8mb4), ' Ли'))");
  insert.Execute();
  Query last(Db);
  last.SetSQL("select dname from ravn.disciplines where id=LAST_INSERT_ID()");
  last.Open();
  Created.push_back(0);
  Query idq(Db);
  idq.SetSQL("select LAST_INSERT_ID() as id");
  idq.Open();
  Created.back() = idq.FieldByName("id").AsInteger();
  EXPECT_EQ(last.FieldByName("dname").AsString(), "Ли ☺ 😀 Ли");
}

// A Transaction left without Commit rolls back on scope exit. The failed statement throws, but the
// earlier insert is still undone.
TEST_F(DbLayer, TransactionRollsBackUnlessCommitted) {
  const std::string name = "transaction " + std::to_string(::getpid());
  {
    Transaction transaction(Db);
    EXPECT_TRUE(Db.InTransaction());
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:n)");
    insert.SetStringParam("n", name);
    EXPECT_EQ(insert.Execute(), 1);
    Command bad(Db);
    bad.SetSQL("insert into ravn.disciplines(no_such_column) values(1)");
    EXPECT_THROW(bad.Execute(), DbError);
  }
  EXPECT_FALSE(Db.InTransaction());
  EXPECT_EQ(CountDisciplines(name), 0);

  {
    Transaction transaction(Db);
    Command insert(Db);
    insert.SetSQL("insert into ravn.disciplines(dname) values(:n)");
    insert.SetStringParam("n", name);
    insert.Execute();
    transaction.Commit();
  }
  EXPECT_EQ(CountDisciplines(name), 1);
  Command remove(Db);
  remove.SetSQL("delete from ravn.disciplines where dname=:n");
  remove.SetStringParam("n", name);
  // Execute returns the count of affected rows, so the second delete finds nothing.
  EXPECT_EQ(remove.Execute(), 1);
  EXPECT_EQ(remove.Execute(), 0);

  Db.BeginTrans();
  // BeginTrans throws while a transaction is open; the rollback then ends the first one.
  EXPECT_THROW(Db.BeginTrans(), DbError);
  Db.RollbackTrans();
}

TEST_F(DbLayer, RollbackOnADeadConnectionLeavesItClosedAndUsable) {
  // The server-side id is read before the transaction, while the connection still answers.
  const long long connectionId = ConnectionId(Db);

  const std::string name = "lost " + std::to_string(::getpid());
  Db.BeginTrans();
  Command insert(Db);
  insert.SetSQL("insert into ravn.disciplines(dname) values(:n)");
  insert.SetStringParam("n", name);
  insert.Execute();
  KillConnection(connectionId);
  EXPECT_THROW(insert.Execute(), DbError);
  // The rollback throws, yet it still clears both the transaction and the connected state.
  EXPECT_THROW(Db.RollbackTrans(), DbError);
  EXPECT_FALSE(Db.InTransaction());
  EXPECT_FALSE(Db.Connected());

  // Reopened so that the count and TearDown have a connection.
  OpenTestDbAsRoot(Db);
  EXPECT_EQ(CountDisciplines(name), 0);  // the server dropped the transaction
}

TEST_F(DbLayer, ErrorsCarryTheDriverRecordsInCp1251) {
  Query q(Db);
  q.SetSQL("select * from ravn.нет_такой_таблицы");
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const DbError& error) {
    // 42S02 with native error 1146 is the server's "no such table". The message keeps the Cyrillic
    // table name.
    EXPECT_EQ(error.SqlState(), "42S02");
    EXPECT_EQ(error.Records().front().NativeError, 1146);
    EXPECT_NE(std::string(error.what()).find("нет_такой_таблицы"), std::string::npos) << error.what();
  }
  // The connection keeps the error records after the throw.
  ASSERT_FALSE(Db.Errors().empty());
  EXPECT_EQ(Db.Errors().front().NativeError, 1146);

  Command update(Db);
  update.SetSQL("update ravn.disciplines set dname='x' where id=-1");
  EXPECT_EQ(update.Execute(), 0);
  q.SetSQL("update ravn.disciplines set dname='x' where id=-1");
  // Open requires a result set; ExecSQL runs the same statement and returns the affected count.
  EXPECT_THROW(q.Open(), DbError);  // no result set
  EXPECT_EQ(q.ExecSQL(), 0);

  Db.Close();
  // A command on a closed connection throws.
  EXPECT_THROW(update.Execute(), DbError);
  Connection refused;
  refused.ConnectionString = TestDbConnectionString(TestDbSetting("VESK_TEST_DB_PORT"));
  EXPECT_THROW(refused.Open(TestDbUser(), "wrong password"), DbError);
  EXPECT_FALSE(refused.Connected());
  EXPECT_FALSE(refused.Errors().empty());
}

TEST_F(DbLayer, CommandTimeoutBoundsTheWaitForTheServer) {
  Connection db;
  // One second against a three-second sleep, on the client's own account.
  db.CommandTimeout = 1;
  OpenTestDb(db);
  Query q(db);
  q.SetSQL("select sleep(3) as s");
  EXPECT_THROW(q.Open(), DbError);
}

TEST_F(DbLayer, OpenAndCloseEvents) {
  std::vector<std::string> events;
  Connection db;
  db.OnAfterOpen = [&](Connection&) { events.push_back("open"); };
  db.OnAfterClose = [&](Connection&) { events.push_back("close"); };
  OpenTestDb(db);
  EXPECT_TRUE(db.Errors().empty());
  db.Close();
  // A second Close on a closed connection fires no further event.
  db.Close();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
}
