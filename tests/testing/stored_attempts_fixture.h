// A test with stored attempts in the private test database, written straight as rows: a
// discipline in a plan, a test attached to it with one single-choice question per group (answers
// a, b, c; a correct), students, their sets, start rows, answers and marks. Removed again at the end.
// The rows are written and read back on a root connection (root_); what the program reads and
// writes goes through db_, the client's account in a session of the demo administrator.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

class StoredAttemptsFixture : public ::testing::Test {
 protected:
  // Without a test database every test of the fixture is skipped, not only its first step.
  void SetUp() override { VESK_REQUIRE_TEST_DB(); }

  void Exec(const std::string& sql) {
    Command command(root_);
    command.SetSQL(sql);
    command.Execute();
  }
  int Insert(const std::string& sql) {
    Exec(sql);
    Query query(root_);
    query.SetSQL("select LAST_INSERT_ID() as id");
    query.Open();
    return query.FieldByName("id").AsInteger();
  }
  int Int(const std::string& sql) {
    Query query(root_);
    query.SetSQL(sql);
    query.Open();
    return query.Eof() || query.Fields(0).IsNull() ? -1 : query.Fields(0).AsInteger();
  }

  // `groups` groups of one question each.
  void MakeTest(int groups) {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(root_);
    OpenTestDb(db_);
    OpenTestSession(db_, 1);
    faculty_ = Insert("insert into ravn.faculties(fname) values ('Анализ: факультет')");
    discipline_ = Insert("insert into ravn.disciplines(dname) values ('Анализ: физика')");
    disTo_ = Insert("insert into ravn.discipline_to(id_faculty, session, id_discipline, id_mark_type) values (" +
                    std::to_string(faculty_) + ", 1, " + std::to_string(discipline_) + ", 2)");
    test_ = Insert("insert into ravn.tests(test_name, qcount, test_time, id_discipline, try_count) values "
                   "('Анализ: тест', " + std::to_string(groups) + ", 10, " + std::to_string(discipline_) + ", 3)");
    testTo_ = Insert("insert into ravn.test_to(id_discipline_to, id_test) values (" + std::to_string(disTo_) + ", " +
                     std::to_string(test_) + ")");
    for (int g = 1; g <= groups; ++g) {
      const int q = Insert("insert into ravn.test_quests(id_test, qtext, gr_num) values (" + std::to_string(test_) +
                           ", 'Вопрос " + std::to_string(g) + "', " + std::to_string(g) + ")");
      questions_.push_back(q);
      std::vector<int>& answers = answers_.emplace_back();
      for (const char* text : {"a", "b", "c"})
        answers.push_back(Insert("insert into ravn.tq_answers(id_quest, atext, is_true) values (" + std::to_string(q) +
                                 ", '" + text + "', " + (text[0] == 'a' ? "1" : "0") + ")"));
    }
  }

  int AddStudent(const std::string& lastName) {
    const int account = Insert("insert into ravn.accounts_list(aname, apsw, id_priv) values ('ia_" +
                               std::to_string(test_) + "_" + std::to_string(accounts_.size()) +
                               "', '1234567890abcdef', 4)");
    Exec("insert into ravn.accounts_info(id_account, last_name, first_name, middle_name) values (" +
         std::to_string(account) + ", '" + lastName + "', 'Анна', 'Петровна')");
    accounts_.push_back(account);
    return account;
  }

  // An attempt over every question in order; `choice` per question: 'a', 'b', 'c' or ' ' (none).
  void AddAttempt(int account, int tryNum, const std::string& choice) {
    const std::string who = std::to_string(account) + ", " + std::to_string(tryNum);
    Exec("insert into ravn.log_test_passing(id_test, id_account, try_num, tdate) values (" + std::to_string(test_) +
         ", " + who + ", '2026-06-01 10:0" + std::to_string(tryNum) + ":00')");
    for (std::size_t q = 0; q < questions_.size(); ++q) {
      Exec("insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (" +
           std::to_string(questions_[q]) + ", " + who + ")");
      if (choice[q] == ' ') continue;
      Exec("insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) values (" +
           std::to_string(answers_[q][std::size_t(choice[q] - 'a')]) + ", " + std::to_string(tryNum) + ", " +
           std::to_string(account) + ", " + std::to_string(testTo_) + ")");
    }
  }

  // mark 0: an emptied mark (NULL).
  void SetMark(int account, int mark) {
    Exec("insert into ravn.marks(mark, id_account, id_discipline_to) values (" +
         (mark ? std::to_string(mark) : std::string("NULL")) + ", " + std::to_string(account) + ", " +
         std::to_string(disTo_) + ") on duplicate key update mark=values(mark)");
  }
  // The stored mark; -1 without a row, 0 for NULL.
  int MarkOf(int account) {
    Query query(root_);
    query.SetSQL("select mark from ravn.marks where id_account=" + std::to_string(account) +
                 " and id_discipline_to=" + std::to_string(disTo_));
    query.Open();
    return query.Eof() ? -1 : query.Fields(0).IsNull() ? 0 : query.Fields(0).AsInteger();
  }

  void TearDown() override {
    if (!root_.Connected()) return;
    for (int account : accounts_) Exec("delete from ravn.accounts_list where id=" + std::to_string(account));
    if (test_) Exec("delete from ravn.tests where id=" + std::to_string(test_));
    if (disTo_) Exec("delete from ravn.discipline_to where id=" + std::to_string(disTo_));
    if (discipline_) Exec("delete from ravn.disciplines where id=" + std::to_string(discipline_));
    if (faculty_) Exec("delete from ravn.faculties where id=" + std::to_string(faculty_));
  }

  Connection db_, root_;
  int faculty_ = 0, discipline_ = 0, disTo_ = 0, test_ = 0, testTo_ = 0;
  std::vector<int> questions_, accounts_;
  std::vector<std::vector<int>> answers_;
};
