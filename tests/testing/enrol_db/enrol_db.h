// What the list-import tests against the test database share: the connection, a scratch
// folder with copies of the fixture documents, a speciality (id 9101) and small SQL helpers.
// Everything they write carries "enrtest", "Энр" or a "Д-1.." contract and is removed again.
// The imports run on Db, the client's account in a session of the demo administrator; the
// fixture's rows are written and read back on Root, as the server's root.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

class TEnrolDbTest : public ::testing::Test {
 protected:
  struct TFolder {
    TFolder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "vesk-enroldb-XXXXXX").string();
      Path = mkdtemp(pattern.data());
    }
    ~TFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(Path, ignored);
    }
    std::string Path;
  };

  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 1);
    Cleanup();
    StartId = IntOf("select Coalesce(Max(id), 0) from ravn.accounts_list");
    Exec("insert into ravn.faculties(id, fname) values (9101, 'enrtest speciality')");
  }

  void TearDown() override {
    if (!TestDbAvailable()) return;
    if (TriggerCreated) {
      Connection root;
      OpenAsRoot(root);
      Command drop(root);
      drop.SetSQL("drop trigger if exists ravn.enrtest_refuse");
      drop.Execute();
    }
    if (!Root.Connected()) return;
    Exec("delete from ravn.accounts_list where id>" + std::to_string(StartId));
    Cleanup();
  }

  void Cleanup() {
    Exec("delete from ravn.accounts_list where aname like 'enrtest%' or id in "
         "(select id_account from ravn.accounts_info where contract like 'Д-1__')");
    Exec("delete from ravn.discipline_to where id_faculty=9101");
    Exec("delete from ravn.disciplines where dname like 'Энр-%'");
    Exec("delete from ravn.dealership where city like 'Энр%'");
    Exec("delete from ravn.`groups` where gname like 'ЭНР-%'");
    Exec("delete from ravn.faculties where id=9101");
  }

  void Exec(const std::string& sql) {
    Command command(Root);
    command.SetSQL(sql);
    command.Execute();
  }

  int IntOf(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.RecordCount() ? query.Fields(0).AsInteger() : -1;
  }

  std::string TextOf(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.RecordCount() ? query.Fields(0).AsString() : "(no row)";
  }

  int AddGroup(const std::string& name) {
    Exec("insert into ravn.`groups`(gname, id_faculty, cdate) values ('" + name + "', 9101, '2026-09-01')");
    return IntOf("select LAST_INSERT_ID()");
  }

  // A copy of a fixture of tests/fixtures/enrol in the scratch folder.
  std::string CopyFixture(const std::string& fixture, const std::string& as = "") {
    const std::string path = Folder.Path + "/" + (as.empty() ? fixture : as);
    std::filesystem::copy_file(std::string(VESK_SOURCE_DIR) + "/tests/fixtures/enrol/" + fixture, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The root account through the server's socket: only it may create triggers.
  static void OpenAsRoot(Connection& connection) {
    connection.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + TestDbDriver() +
                                  ";SOCKET=" + TestDbSetting("VESK_TEST_DB_SOCKET") + ";DATABASE=ravn\"";
    connection.Open("root", "");
  }

  // Makes the server refuse an insert into `table` whose new row meets `condition`.
  void RefuseInsertsOf(const std::string& table, const std::string& condition) {
    Connection root;
    OpenAsRoot(root);
    Command create(root);
    create.SetSQL("create trigger ravn.enrtest_refuse before insert on ravn." + table + " for each row begin if " +
                  condition + " then signal sqlstate '45000' set message_text = 'enrtest refused'; end if; end");
    create.Execute();
    TriggerCreated = true;
  }

  Connection Db, Root;
  TFolder Folder;
  int StartId = 0;
  bool TriggerCreated = false;
};
