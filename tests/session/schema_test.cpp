// A fresh instance from scripts/db (as ./test starts it): the schema, its function and keys,
// the demo data, and every kind of SQL the program runs (now inside the server's procedures),
// executed against them by the server's root, since the client's account may touch no table;
// the credentials built into the client open the client's own account.
#include <gtest/gtest.h>

#include <set>

#include "session/password_hash.h"
#include "session/session.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"

namespace {

// Fixture shared by every test below except the first: each test gets its own root connection in
// Db, opened only after the test-database requirement has been checked.
class FreshInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Db);
  }
  Connection Db;
};

}  // namespace

TEST_F(FreshInstance, TheStoredCredentialsOpenTheClientsAccount) {
  Connection client;
  // Only the port comes from the test settings. The user and password are deliberately not
  // supplied here, so the open below must succeed with the client's stored credentials.
  client.ConnectionString = TestDbConnectionString(TestDbSetting("VESK_TEST_DB_PORT"));
  OpenWithStoredCredentials(client);
  Query q(client);
  // current_user() returns user@host. substring_index keeps everything before the first '@', so
  // 'vesk_desk@localhost' becomes 'vesk_desk'. The test therefore checks the account name whatever
  // host the server records.
  q.SetSQL("select substring_index(current_user(), '@', 1) as u");
  q.Open();
  EXPECT_EQ(q.FieldByName("u").AsString(), "vesk_desk");
}

TEST_F(FreshInstance, HasEveryTableTheFunctionAndTheUniqueKeyOfMarks) {
  Query q(Db);
  q.SetSQL("select table_name as t from information_schema.tables where table_schema='ravn'");
  q.Open();
  std::set<std::string> tables;
  // Collecting the names into a set makes the loop below a membership check. Tables beyond the 23
  // listed do not fail the test.
  for (; !q.Eof(); q.Next()) tables.insert(q.FieldByName("t").AsString());
  for (const char* table :
       {"accounts_list", "accounts_info", "privileges", "dealership", "faculties", "groups",
        "group_struct", "disciplines", "mark_types", "discipline_to", "discipline_attach", "tests",
        "test_to", "test_quests", "test_quests_img", "tq_answers", "tq_answers_img",
        "test_quests_to", "log_test_passing", "marks", "test_answers_from", "login_failures", "sessions"}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(tables.count(table));
  }

  // Lists the columns of every unique, non-primary index on marks, each index's columns in key
  // order. A second such key would add its columns to the string and break the match. The marks
  // upsert in the writes below updates through this key instead of adding a row.
  q.SetSQL(
      "select group_concat(column_name order by seq_in_index) as c from information_schema.statistics "
      "where table_schema='ravn' and table_name='marks' and non_unique=0 and index_name<>'PRIMARY'");
  q.Open();
  EXPECT_EQ(q.FieldByName("c").AsString(), "id_account,id_discipline_to");

  // ses_num is evaluated per account. Ordering by aname puts 'admin' before the 'st' logins, which
  // is the order of the expected pairs. For admin the expected value is the empty string.
  q.SetSQL(
      "select al.aname, ravn.ses_num(al.id) as snum from ravn.accounts_list al "
      "where al.aname in ('st1001', 'st1002', 'st1003', 'admin') order by al.aname");
  q.Open();
  const std::pair<const char*, const char*> sessions[] = {
      {"admin", ""}, {"st1001", "1"}, {"st1002", "3"}, {"st1003", "4"}};
  // Asserted rather than expected, so the walk with Next below cannot run past the last row.
  ASSERT_EQ(q.RecordCount(), 4);
  for (const auto& [login, session] : sessions) {
    SCOPED_TRACE(login);
    EXPECT_EQ(q.FieldByName("aname").AsString(), login);
    EXPECT_EQ(q.FieldByName("snum").AsString(), session);
    q.Next();
  }
}

TEST_F(FreshInstance, DemoAccountsLogInWithTheDocumentedPasswords) {
  struct TAccount {
    const char* Login;
    const char* Password;
    const char* Role;
  };
  // 'ST1001' is written in upper case on purpose. The query compares Lower(aname) with
  // Lower(:aname), so the lookup ignores case.
  const TAccount accounts[] = {{"admin", "admin2026", "ADM"},       {"metodist", "metod2026", "MET"},
                               {"direktor", "direktor2026", "VESKDIR"}, {"konsultant", "konsultant26", "CON"},
                               {"ST1001", "stud2026", "STU"},        {"st1030", "stud2026", "STU"}};
  Query q(Db);
  q.SetSQL(
      "select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note, Concat(last_name, "
      "' ', first_name, ' ', middle_name, ', ', priv_note) as info, g.gname, ravn.ses_num(al.id) as "
      "snum from ravn.accounts_list al left join ravn.privileges p on al.id_priv = p.id left join "
      "ravn.accounts_info ai on al.id = ai.id_account left join ravn.group_struct gs on "
      "gs.id_account=al.id left join groups g on gs.id_group=g.id where Lower(al.aname)=Lower(:aname)");
  for (const auto& account : accounts) {
    SCOPED_TRACE(account.Login);
    // Rejects demo passwords whose length mod 4 is 3 (3, 7, 11 ...), the lengths the set-password
    // cases refuse for an all-zero hash. For example, 'admin2026' has 9 characters, and 9 mod 4 =
    // 1.
    EXPECT_NE(std::string(account.Password).size() % 4, 3u);
    // The same query is reused for every login. It is closed before the parameter is rebound and
    // the query opened again.
    q.Close();
    q.SetStringParam("aname", account.Login);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // The stored hash must equal PasswordHash of the documented password, the same function the
    // login applies to what is typed.
    EXPECT_EQ(q.FieldByName("apsw").AsString(), PasswordHash(account.Password));
    EXPECT_EQ(q.FieldByName("priv_name").AsString(), account.Role);
    EXPECT_EQ(q.FieldByName("is_active").AsInteger(), 1);
  }
  // The first student: her display line pieces.
  q.Close();
  q.SetStringParam("aname", "st1002");
  q.Open();
  // info is Concat of last, first and middle name plus priv_note, so a student's line ends with
  // her role's note.
  EXPECT_EQ(q.FieldByName("info").AsString(), "Ёлкина Анна Сергеевна, Студент");
  EXPECT_EQ(q.FieldByName("gname").AsString(), "МО-242");
  // The administrator has no personal data.
  q.Close();
  q.SetStringParam("aname", "admin");
  q.Open();
  // The admin has no accounts_info row, so the left join yields NULL names, and Concat with any
  // NULL argument is NULL.
  EXPECT_TRUE(q.FieldByName("info").IsNull());
}

// Each read runs once with integer parameters chosen by name and must return at least its
// MinimumRows. A minimum of 0 only checks that the statement runs.
TEST_F(FreshInstance, TheProgramsQueriesRunOnTheDemoData) {
  struct TRead {
    const char* Sql;
    int MinimumRows;
  };
  // Reads as the cabinet, the staff pages and the test loader write them (account 102 is a
  // student of session 3, discipline-in-session 1 has files and a test, test 1 has pictures).
  const TRead reads[] = {
      {"SELECT dt.id, dt.id_faculty, dt.id_discipline, fname, dname, `session`, mt.mname as mname, "
       "dt.project as project, case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then "
       "'зачтено' else m.mark end as mark FROM ravn.discipline_to dt left join ravn.faculties f on "
       "dt.id_faculty = f.id left join ravn.disciplines d on dt.id_discipline = d.id left join "
       "mark_types mt on id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty "
       "left join ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = "
       "m.id_discipline_to and m.id_account=gs.id_account where gs.id_account=:user_id1 and "
       "dt.session<ravn.ses_num(:user_id2)",
       8},
      {"select dt.id, dt.`session`, d.dname, mt.mname, dt.project as project from ravn.discipline_to "
       "dt left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON "
       "dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty left join "
       "ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = "
       "m.id_discipline_to and m.id_account=gs.id_account where gs.id_account=:user_id1 and "
       "dt.session<ravn.ses_num(:user_id2) and m.mark is null",
       0},
      {"select dt.id, dt.session, d.dname, mt.mname, dt.project as project, tt.id_test, (select "
       "Max(try_num) from ravn.log_test_passing ltp where ltp.id_test=tt.id_test and "
       "ltp.id_account=gs.id_account) as PCnt, m.mark, case when dt.id_mark_type=1 and m.mark is not "
       "null and m.mark > 2 then 'зачтено' else m.mark end as str_mark from ravn.discipline_to dt "
       "left join ravn.test_to tt ON tt.id_discipline_to = dt.id left join ravn.disciplines d ON "
       "dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join "
       "ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = "
       "gs.id_group left join ravn.marks m ON dt.id = m.id_discipline_to and "
       "m.id_account=gs.id_account where gs.id_account=:user_id1 and "
       "dt.session<=ravn.ses_num(:user_id2) order by dt.session",
       12},
      {"SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date "
       "FROM ravn.discipline_attach WHERE id_discipline_to=:id_discipline_to",
       1},
      {"SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,"
       "t.`test_time`,t.`try_count`, (select Count(*) from ravn.test_quests where id_test=t.id) as C "
       "FROM `ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id WHERE "
       "tt.`id_discipline_to`=:id_discipline_to",
       1},
      {"SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name, "
       "Concat(AI.last_name, ' ', AI.first_name, ' ', AI.middle_name) as Full_Name, AI.email, "
       "AI.phones, AI.home_address, AL.aname, GS.id_group, CASE WHEN AL.is_active = 0 THEN 'нет' WHEN "
       "AL.is_active = 1 THEN 'есть' END as is_active_str, AL.is_active, AL.lock_cause FROM "
       "ravn.accounts_info AI LEFT JOIN ravn.accounts_list AL ON AI.id_account = AL.ID INNER JOIN "
       "ravn.group_struct gs ON gs.id_account=al.id WHERE AL.id_priv=4 and gs.id_group=:id_group "
       "ORDER BY AI.last_name, AI.first_name, AI.middle_name",
       10},
      {"select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, ds.city, "
       "ai.last_name, ai.first_name, ai.middle_name, f.fname, case when dt.id_mark_type=1 and m.mark "
       "is not null and m.mark > 2 then 'зач' else m.mark end as mark from ravn.discipline_to dt left "
       "join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON "
       "dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty left join "
       "ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = "
       "m.id_discipline_to and m.id_account=gs.id_account left join ravn.accounts_info ai ON "
       "gs.id_account=ai.id_account left join ravn.dealership ds ON ai.id_dealership=ds.id left join "
       "ravn.faculties f ON g.id_faculty=f.id where gs.id_group=:gr_id order by ds.city, "
       "ai.last_name, ai.first_name, ai.middle_name",
       100},
      {"SELECT tq.* FROM ravn.test_quests_to tqt left join ravn.test_quests tq on "
       "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and "
       "tqt.try_num=:try_num ",
       0},
      {"select case when Max(try_num) is null then 0 else Max(try_num) end as TN from   "
       "ravn.log_test_passing where  id_test=:id_test and id_account=:id_account ",
       1},
      {"SELECT * FROM ravn.test_quests_img WHERE id_quest in (select id from ravn.test_quests where "
       "id_test=:id_test)",
       5},
      {"select t.*, (select Count(*) from ravn.test_quests where id_test=t.id) as C from ravn.tests t "
       "order by t.test_name",
       3},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.Sql);
    Query q(Db);
    q.SetSQL(read.Sql);
    // Parameters are bound by name. id_account and any name starting with user_id get 102;
    // rfind(prefix, 0) == 0 is a prefix test, so user_id2 gets 102. id_group and gr_id get 2.
    // Every other parameter (id_discipline_to, id_test, try_num) gets 1.
    for (auto& param : q.Params()) {
      param.DataType = TDataType::Integer;
      param.Value = param.Name == "id_account" || param.Name.rfind("user_id", 0) == 0 ? 102LL
                    : param.Name == "id_group" || param.Name == "gr_id"             ? 2LL
                                                                                    : 1LL;
    }
    // A read that throws stops the test here, before its row count is compared.
    ASSERT_NO_THROW(q.Open());
    EXPECT_GE(q.RecordCount(), read.MinimumRows);
  }

  // Writes of the staff pages and the test run, inside a transaction that is rolled back.
  const char* writes[] = {
      "INSERT INTO ravn.groups(gname, id_faculty, cdate) values(:gname, :id_faculty, "
      "STR_TO_DATE(:cdate,'%d.%m.%Y'))",
      "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark1, :id_account, "
      ":id_discipline_to) ON DUPLICATE KEY UPDATE mark=:mark2",
      "INSERT INTO ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) "
      "VALUES(:id_answer, :try_num, :id_account, :id_test_to)",
      "INSERT INTO ravn.log_test_passing(id_test, id_account, try_num, tdate) VALUES(:id_test, "
      ":id_account, :try_num, Now()) ",
      "DELETE FROM ravn.test_quests_to WHERE id_account=:id_account and id_test_quests in ( select "
      "id from ravn.test_quests where id_test=:id_test)",
      "UPDATE ravn.log_test_passing SET try_num=0 WHERE id_account=:id_account and id_test=:id_test",
      "update ravn.accounts_list set is_active=0, lock_cause=:lock_cause where id=:id",
      "insert into ravn.group_struct(id_account, id_group) values(:id_account, :id_group)",
      "DELETE FROM ravn.tests WHERE id=:id",
  };
  // No Commit is called anywhere in this test. Every write below, including the DELETE of test 1,
  // goes with the transaction when it leaves scope.
  Transaction transaction(Db);
  for (const char* sql : writes) {
    SCOPED_TRACE(sql);
    Command command(Db);
    command.SetSQL(sql);
    // Strings go to gname and lock_cause. cdate is given in the day.month.year form the
    // STR_TO_DATE format expects. Both mark1 and mark2 match the 'mark' prefix and get 4.
    // id_account gets 102 and any other integer parameter gets 1.
    for (auto& param : command.Params()) {
      if (param.Name == "gname" || param.Name == "lock_cause") {
        command.SetStringParam(param.Name, "проверка");
      } else if (param.Name == "cdate") {
        command.SetStringParam(param.Name, "01.09.2026");
      } else if (param.Name == "id_faculty") {
        command.SetIntegerParam(param.Name, 2);
      } else if (param.Name.rfind("mark", 0) == 0) {
        command.SetIntegerParam(param.Name, 4);
      } else if (param.Name == "id_group") {
        command.SetIntegerParam(param.Name, 0);  // "no group", as the import writes it
      } else {
        command.SetIntegerParam(param.Name, param.Name == "id_account" ? 102 : 1);
      }
    }
    // EXPECT rather than ASSERT, so one failing write is reported and the remaining writes still
    // run.
    EXPECT_NO_THROW(command.Execute());
  }
}
