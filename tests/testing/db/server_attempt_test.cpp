// The attempt as the server runs it, through the client's account and a student's session: the
// draw of the question sets, the server's score against the program's scoring model on a table
// of answer patterns, the claim of an attempt by two desks, the deadline with its grace by the
// server's clock, and what a session that is missing, expired or of another role gets; and the
// exam as staff run it: an attempt left past its time ended by whoever touches it, a desk taking
// an attempt over, more minutes, finish now and a new try, the states the page shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/attempts_store.h"
#include "data/exam_store.h"
#include "data/tests_store.h"
#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "testing/scoring.h"
#include "testing/test_model.h"

namespace {

constexpr int A = 97531;          // the student, faculty, group, discipline and test
constexpr int kTestTo = A * 10;   // the test in the current session's plan
constexpr int kOther = A + 1;     // another student of the same group

// A question of the fixture's test: its answers' right flags.
using TQuestionSpec = std::vector<bool>;

class ServerAttemptDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Student);
    Clean();
    const std::string a = std::to_string(A);
    for (const std::string& sql : {
             "insert into ravn.faculties(id, fname) values (" + a + ", 'server attempt')",
             "insert into ravn.`groups`(id, gname, id_faculty, cdate) values (" + a + ", 'sa', " + a + ", curdate())",
             "insert into ravn.accounts_list(id, aname, apsw, is_active, id_priv) values (" + a + ", 'sa" + a +
                 "', 'F00DF00DF00DF00D', 1, 4), (" + std::to_string(kOther) + ", 'sa" + std::to_string(kOther) +
                 "', 'F00DF00DF00DF00D', 1, 4)",
             "insert into ravn.group_struct(id_account, id_group) values (" + a + ", " + a + "), (" +
                 std::to_string(kOther) + ", " + a + ")",
             "insert into ravn.disciplines(id, dname) values (" + a + ", 'server attempt')",
             "insert into ravn.discipline_to(id, id_faculty, session, id_discipline, id_mark_type) values (" + a +
                 ", " + a + ", 1, " + a + ", 2)",
         })
      Exec(sql);
    OpenTestSession(Student, A);
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    const std::string a = std::to_string(A), other = std::to_string(kOther);
    for (const std::string& sql : {
             "delete from ravn.test_answers_from where id_account in (" + a + ", " + other + ")",
             "delete from ravn.exam_actions where id_log in (select id from ravn.log_test_passing where id_account in (" +
                 a + ", " + other + "))",
             "delete from ravn.log_test_passing where id_account in (" + a + ", " + other + ")",
             "delete from ravn.test_quests_to where id_account in (" + a + ", " + other + ")",
             "delete from ravn.marks where id_account in (" + a + ", " + other + ")",
             "delete from ravn.test_to where id=" + std::to_string(kTestTo),
             "delete from ravn.tests where id=" + a,
             "delete from ravn.discipline_to where id=" + a,
             "delete from ravn.disciplines where id=" + a,
             "delete from ravn.group_struct where id_account in (" + a + ", " + other + ")",
             "delete from ravn.accounts_list where id in (" + a + ", " + other + ")",
             "delete from ravn.`groups` where id=" + a,
             "delete from ravn.faculties where id=" + a,
         })
      Exec(sql);
  }
  void Exec(const std::string& sql) {
    Command command(Root);
    command.SetSQL(sql);
    command.Execute();
  }
  std::string Value(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.Fields(0).AsString();
  }
  // A test of these questions, all in one group, every set holding all of them; minutes long.
  void MakeTest(const std::vector<TQuestionSpec>& questions, int minutes = 20) {
    MakeGroupedTest(std::vector<int>(questions.size(), 1), int(questions.size()), questions, minutes);
  }
  // A test whose question q is of group groups[q]; `perSet` questions per set, three sets.
  void MakeGroupedTest(const std::vector<int>& groups, int perSet, const std::vector<TQuestionSpec>& questions,
                       int minutes = 20) {
    const std::string a = std::to_string(A);
    Exec("delete from ravn.test_to where id=" + std::to_string(kTestTo));
    Exec("delete from ravn.tests where id=" + a);
    Exec("insert into ravn.tests(id, test_name, qcount, test_time, try_count) values (" + a + ", 'sa', " +
         std::to_string(perSet) + ", " + std::to_string(minutes) + ", 3)");
    for (std::size_t q = 0; q < questions.size(); ++q) {
      const std::string question = std::to_string(A * 100 + int(q));
      Exec("insert into ravn.test_quests(id, id_test, qtext, gr_num) values (" + question + ", " + a + ", 'q', " +
           std::to_string(groups[q]) + ")");
      for (std::size_t i = 0; i < questions[q].size(); ++i)
        Exec("insert into ravn.tq_answers(id, id_quest, atext, is_true) values (" +
             std::to_string(AnswerId(int(q), int(i))) + ", " + question + ", 'a', " + (questions[q][i] ? "1" : "0") +
             ")");
    }
    Exec("insert into ravn.test_to(id, id_discipline_to, id_test) values (" + std::to_string(kTestTo) + ", " + a +
         ", " + a + ")");
  }
  static int AnswerId(int question, int answer) { return A * 1000 + question * 10 + answer; }
  // The student's attempt `tryNum` as the exam page shows it to an administrator; nullopt when
  // the page does not list it.
  std::optional<TExamRow> PageRow(int tryNum = 1) {
    Connection staff;
    OpenTestDb(staff);
    OpenTestSession(staff, 1);
    for (const TExamRow& row : TExamStore(staff).Status({0, A, false}))
      if (row.AccountId == A && row.TryNum == tryNum) return row;
    return std::nullopt;
  }
  void StartedAgo(int seconds) {
    Exec("update ravn.log_test_passing set tdate = now() - interval " + std::to_string(seconds) +
         " second where id_account=" + std::to_string(A));
  }

  Connection Root;     // the fixture's rows
  Connection Student;  // the client's account in the student's session
};

// The server's score and mark are the program's scoring model's on the same key and ticks, and
// the rows stored for the centre's other programs are the ticked answers.
TEST_F(ServerAttemptDb, TheServersScoreIsTheScoringModels) {
  struct Case {
    const char* name;
    std::vector<TQuestionSpec> questions;
    std::vector<std::vector<int>> ticked;  // answer positions per question
  };
  const std::vector<Case> cases = {
      {"all right", {{true, false}, {false, true, false}}, {{0}, {1}}},
      {"all wrong", {{true, false}, {false, true, false}}, {{1}, {0, 2}}},
      {"nothing ticked", {{true, false}, {true, false}}, {{}, {}}},
      // 5 of 8 right: 62.5 goes to the even 62 (mark 3); 7 of 8: 87.5 to 88 (mark 4).
      {"a half to the even 62", std::vector<TQuestionSpec>(8, {true, false}),
       {{0}, {0}, {0}, {0}, {0}, {1}, {1}, {1}}},
      {"a half to the even 88", std::vector<TQuestionSpec>(8, {true, false}),
       {{0}, {0}, {0}, {0}, {0}, {0}, {0}, {1}}},
      {"partial credit of several right answers", {{true, true, false}, {true, true, true, false}}, {{0}, {0, 1, 3}}},
      {"more ticks than answers are right", {{true, false, false, false}}, {{0, 1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from ravn.log_test_passing where id_account=" + std::to_string(A));
    Exec("delete from ravn.test_quests_to where id_account=" + std::to_string(A));
    Exec("delete from ravn.test_answers_from where id_account=" + std::to_string(A));
    Exec("delete from ravn.marks where id_account=" + std::to_string(A));
    MakeTest(c.questions);
    TAttemptsStore attempts(Student);
    ASSERT_EQ(attempts.NextTry(kTestTo), 1);
    const TLoadedTest begun = TTestsStore(Student).BeginAttempt(kTestTo, 1);
    attempts.StartAttemptClock(kTestTo, 1);

    // The student's load has no key; every question with more than one right answer says so.
    // The start gave the same set in its own call.
    TLoadedTest loaded;
    ASSERT_TRUE(TTestsStore(Student).FetchAttempt(kTestTo, 1, loaded));
    ASSERT_EQ(loaded.Questions.size(), c.questions.size());
    ASSERT_EQ(begun.Questions.size(), loaded.Questions.size());
    EXPECT_EQ(begun.Header.Id, loaded.Header.Id);
    std::map<int, std::vector<int>> chosen;  // question -> the answers ticked
    for (const TLoadedQuestion& question : loaded.Questions) {
      const int q = question.Id - A * 100;
      int right = 0;
      for (const bool flag : c.questions[std::size_t(q)]) right += flag;
      EXPECT_EQ(question.Several, right > 1);
      for (const TLoadedAnswer& answer : question.Answers) EXPECT_EQ(answer.IsTrue, 0);
      std::vector<int>& ids = chosen[question.Id];
      for (const int i : c.ticked[std::size_t(q)]) {
        // A tick saved twice and an untick that is taken back count once.
        attempts.SaveTick(kTestTo, 1, AnswerId(q, i), true);
        attempts.SaveTick(kTestTo, 1, AnswerId(q, i), false);
        attempts.SaveTick(kTestTo, 1, AnswerId(q, i), true);
        attempts.SaveTick(kTestTo, 1, AnswerId(q, i), true);
        ids.push_back(AnswerId(q, i));
      }
    }
    std::vector<TLoadedQuestion> finishKeys;
    const TServerResult result = attempts.Finish(kTestTo, 1, &finishKeys);
    // The keys the finish gives, set on the set as the window holds it, give the server's verdict.
    TTestModel window;
    window.AddQuestions(loaded.Questions);
    window.SetKeys(KeysOf(finishKeys));
    std::vector<std::vector<int>> asShown;
    for (const TLoadedQuestion& question : loaded.Questions) asShown.push_back(chosen[question.Id]);
    EXPECT_EQ(window.Score(asShown).Score, result.Score);
    EXPECT_EQ(finishKeys.size(), chosen.size());

    TLoadedTest keyed;
    ASSERT_TRUE(TTestsStore(Student).FetchAttempt(kTestTo, 1, keyed));
    // The second reading may list the questions in another order: the ticks go with their question.
    std::vector<std::vector<int>> ticked;
    for (const TLoadedQuestion& question : keyed.Questions) ticked.push_back(chosen[question.Id]);
    const TAttemptScore model = ScoreAttempt(KeysOf(keyed.Questions), ticked);
    EXPECT_EQ(result.Score, model.Score);
    EXPECT_EQ(result.Mark, model.Mark);
    EXPECT_EQ(result.MarkWritten, model.Mark >= 3);
    EXPECT_EQ(Value("select coalesce(max(mark), 0) from ravn.marks where id_account=" + std::to_string(A)),
              std::to_string(model.Mark >= 3 ? model.Mark : 0));
    std::vector<int> all;
    for (const auto& [question, ids] : chosen) all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    std::string expected;
    for (const int id : all) expected += (expected.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(Value("select coalesce(group_concat(id_answer order by id_answer), '') from ravn.test_answers_from "
                    "where id_account=" + std::to_string(A) + " and id_test_to=" + std::to_string(kTestTo) +
                    " and try_num=1"),
              expected);
    // Finishing again gives the same result and stores nothing twice; no tick is taken now.
    EXPECT_EQ(attempts.Finish(kTestTo, 1).Score, result.Score);
    EXPECT_EQ(Value("select count(*) from ravn.test_answers_from where id_account=" + std::to_string(A)),
              std::to_string(all.size()));
    try {
      attempts.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
      ADD_FAILURE() << "a tick after the finish was taken";
    } catch (const DbError& error) {
      EXPECT_EQ(error.Refusal(), "Тест уже завершён: ответ не принят.");
    }
  }
}

// The server draws the three sets at the first start: the groups take turns over the whole run
// (slot n of group n mod G), each group going through a shuffled order of its questions and
// starting it again when used up; a later start keeps the sets; another student's are his own.
TEST_F(ServerAttemptDb, TheSetsAreDrawnOnceGroupsInTurnEachGroupInAnOrderOfItsOwn) {
  // Group 1 of two questions, group 2 of three; three questions per set: nine slots.
  const std::vector<int> groups = {1, 1, 2, 2, 2};
  MakeGroupedTest(groups, 3, std::vector<TQuestionSpec>(groups.size(), {true, false}));
  const auto sets = [&](int account) {
    Query query(Root);
    query.SetSQL("select tqt.try_num, tqt.id_test_quests - " + std::to_string(A * 100) +
                 " as q from ravn.test_quests_to tqt where tqt.id_account=" + std::to_string(account) +
                 " order by tqt.try_num");
    query.Open();
    std::vector<std::pair<int, int>> slots;  // (try, question), in the stored order
    for (; !query.Eof(); query.Next()) slots.emplace_back(query.Fields(0).AsInteger(), query.Fields(1).AsInteger());
    return slots;
  };
  TTestsStore(Student).BeginAttempt(kTestTo, 1);
  const std::vector<std::pair<int, int>> drawn = sets(A);
  ASSERT_EQ(drawn.size(), 9u);
  std::vector<std::vector<int>> visits(2);  // each group's questions in the order of its turns
  for (std::size_t n = 0; n < drawn.size(); ++n) {
    EXPECT_EQ(drawn[n].first, int(n / 3) + 1) << "slot " << n;
    const int group = groups[std::size_t(drawn[n].second)] - 1;
    EXPECT_EQ(group, int(n % 2)) << "slot " << n;
    visits[std::size_t(group)].push_back(drawn[n].second);
  }
  // Each group's turns run through all its questions before one comes again, in the same order.
  for (std::vector<int>& order : visits) {
    const std::size_t size = order.size() == 5 ? 2 : 3;
    std::vector<int> first(order.begin(), order.begin() + std::ptrdiff_t(size));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end()) << "a question twice in one round";
    for (std::size_t k = size; k < order.size(); ++k) EXPECT_EQ(order[k], order[k - size]);
  }
  TAttemptsStore(Student).Finish(kTestTo, 1);
  TTestsStore(Student).BeginAttempt(kTestTo, 2);
  EXPECT_EQ(sets(A), drawn) << "a later start drew again";
  Connection other;
  OpenTestDb(other);
  OpenTestSession(other, kOther);
  TTestsStore(other).BeginAttempt(kTestTo, 1);
  EXPECT_EQ(sets(kOther).size(), 9u);
  EXPECT_EQ(sets(A), drawn);
}

// A test without questions starts nothing: the start is refused and nothing is written.
TEST_F(ServerAttemptDb, ATestWithoutQuestionsStartsNothing) {
  MakeTest({});
  Exec("update ravn.tests set qcount=2 where id=" + std::to_string(A));
  try {
    TTestsStore(Student).BeginAttempt(kTestTo, 1);
    ADD_FAILURE() << "an attempt without questions began";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.Refusal().starts_with("Возникла ошибка при формировании набора вопросов")) << error.what();
  }
  EXPECT_EQ(Value("select count(*) from ravn.log_test_passing where id_account=" + std::to_string(A)), "0");
}

// Asking for the attempt's number draws the student's sets once, for a test of the plan only, and
// rehearses the start; the start takes the set drawn. A rehearsal (a start asked for attempt 0)
// counts, logs and ends no attempt, not even one left past its time, nor does the login's
// preparation: the program ends such an attempt itself and tells the student.
TEST_F(ServerAttemptDb, TheAskDrawsTheSetsOnceAndTheRehearsalLeavesNothing) {
  MakeGroupedTest({1, 1, 1}, 2, std::vector<TQuestionSpec>(3, {true, false}));
  const std::string a = std::to_string(A);
  const auto sets = [&] {
    return Value("select ifnull(group_concat(concat(try_num, ':', id_test_quests) order by try_num, id_test_quests), '')"
                 " from ravn.test_quests_to where id_account=" + a);
  };
  const auto logged = [&] {
    return Value("select count(*) from ravn.log_test_passing where id_account=" + a) + "/" +
           Value("select count(*) from ravn.attempt_starts s join ravn.log_test_passing l on l.id = s.id_log"
                 " where l.id_account=" + a);
  };
  // Outside the plan (the plan row is of a later session) nothing is drawn, and nothing starts.
  Exec("update ravn.discipline_to set session=5 where id=" + a);
  EXPECT_EQ(TAttemptsStore(Student).NextTry(kTestTo), 1);
  EXPECT_EQ(sets(), "");
  try {
    TTestsStore(Student).BeginAttempt(kTestTo, 1);
    ADD_FAILURE() << "a test of a later session started";
  } catch (const DbError& error) {
    EXPECT_EQ(error.Refusal(), "Тест не входит в Ваш учебный план.") << error.what();
  }
  EXPECT_EQ(sets(), "");
  EXPECT_EQ(logged(), "0/0");
  Exec("update ravn.discipline_to set session=1 where id=" + a);

  EXPECT_EQ(TAttemptsStore(Student).NextTry(kTestTo), 1);
  const std::string drawn = sets();
  EXPECT_EQ(Value("select count(*) from ravn.test_quests_to where id_account=" + a), "6");
  EXPECT_EQ(logged(), "0/0");
  EXPECT_EQ(TAttemptsStore(Student).NextTry(kTestTo), 1);
  EXPECT_EQ(sets(), drawn) << "a second ask drew again";
  TAttemptsStore(Student).Prepare();
  Command rehearsal(Student);
  rehearsal.SetSQL("CALL ravn.attempt_begin(:session, " + std::to_string(kTestTo) + ", 0)");
  rehearsal.Execute();
  EXPECT_EQ(logged(), "0/0");
  // A start that names no attempt is no rehearsal: it is refused.
  Command unnamed(Student);
  unnamed.SetSQL("CALL ravn.attempt_begin(:session, " + std::to_string(kTestTo) + ", NULL)");
  EXPECT_THROW(unnamed.Execute(), DbError);
  EXPECT_EQ(logged(), "0/0");

  const TLoadedTest test = TTestsStore(Student).BeginAttempt(kTestTo, 1);
  EXPECT_EQ(logged(), "1/1");
  EXPECT_EQ(sets(), drawn);
  std::vector<int> shown;
  for (const TLoadedQuestion& question : test.Questions) shown.push_back(question.Id);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(Value("select group_concat(id_test_quests order by id_test_quests) from ravn.test_quests_to"
                  " where try_num=1 and id_account=" + a),
            std::to_string(shown.at(0)) + "," + std::to_string(shown.at(1)));

  StartedAgo(30 * 60);
  TAttemptsStore(Student).Prepare();
  rehearsal.Execute();
  EXPECT_EQ(logged(), "1/1");
  EXPECT_EQ(Value("select count(*) from ravn.attempt_results r join ravn.log_test_passing l on l.id = r.id_log"
                  " where l.id_account=" + a), "0");
  EXPECT_EQ(TAttemptsStore(Student).RunningAttempts().size(), 1u);
}

// Two desks asked the student about attempt 1: the first claims it, the second is refused and
// nothing of it is written; the next number is 2.
TEST_F(ServerAttemptDb, AnAttemptIsClaimedOnce) {
  MakeTest({{true, false}});
  Connection secondDesk;
  OpenTestDb(secondDesk);
  OpenTestSession(secondDesk, A);
  ASSERT_EQ(TAttemptsStore(Student).NextTry(kTestTo), 1);
  ASSERT_EQ(TAttemptsStore(secondDesk).NextTry(kTestTo), 1);
  EXPECT_FALSE(TTestsStore(Student).BeginAttempt(kTestTo, 1).Questions.empty());
  try {
    TTestsStore(secondDesk).BeginAttempt(kTestTo, 1);
    ADD_FAILURE() << "attempt 1 was started twice";
  } catch (const DbError& error) {
    EXPECT_TRUE(error.Refusal().starts_with("Эта попытка уже начата")) << error.what();
  }
  EXPECT_EQ(Value("select count(*) from ravn.log_test_passing where id_account=" + std::to_string(A)), "1");
  EXPECT_EQ(TAttemptsStore(secondDesk).NextTry(kTestTo), 2);
  // Another student of the group sees nothing of it.
  Connection other;
  OpenTestDb(other);
  OpenTestSession(other, kOther);
  EXPECT_FALSE(TAttemptsStore(other).AttemptState(kTestTo, 1));
  EXPECT_EQ(TAttemptsStore(other).NextTry(kTestTo), 1);
}

// A small test fills its set by drawing a question again; the finish's key names it once, each
// of its answers once, and the score counts both of its slots.
TEST_F(ServerAttemptDb, AQuestionDrawnTwiceHasOneKeyAfterTheFinish) {
  MakeGroupedTest({1}, 2, {{true, false}});
  TAttemptsStore attempts(Student);
  ASSERT_EQ(TTestsStore(Student).BeginAttempt(kTestTo, 1).Questions.size(), 2u);
  attempts.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
  std::vector<TLoadedQuestion> keyed;
  EXPECT_EQ(attempts.Finish(kTestTo, 1, &keyed).Score, 100);
  ASSERT_EQ(keyed.size(), 1u);
  EXPECT_EQ(keyed[0].Id, A * 100);
  ASSERT_EQ(keyed[0].Answers.size(), 2u);
  EXPECT_EQ(keyed[0].Answers[0].Id + keyed[0].Answers[1].Id, AnswerId(0, 0) + AnswerId(0, 1));
  for (const TLoadedAnswer& answer : keyed[0].Answers) EXPECT_EQ(answer.IsTrue, answer.Id == AnswerId(0, 0) ? 1 : 0);
}

// The time is the server's: a tick within the deadline and its minute of grace is taken, a later
// one is refused whatever the desk's clock says; the clock starts once.
TEST_F(ServerAttemptDb, TicksAreTakenUntilTheDeadlineAndItsGrace) {
  MakeTest({{true, false}}, 1);
  TAttemptsStore attempts(Student);
  TTestsStore(Student).BeginAttempt(kTestTo, 1);
  const TServerDeadline first = attempts.StartAttemptClock(kTestTo, 1);
  EXPECT_NEAR(double(first.SecondsLeft()), 60.0, 1.0);
  const auto startedAgo = [&](int seconds) {
    Exec("update ravn.log_test_passing set tdate = now() - interval " + std::to_string(seconds) +
         " second where id_account=" + std::to_string(A));
  };
  startedAgo(100);  // 40 s past the deadline: within the grace
  EXPECT_EQ(attempts.StartAttemptClock(kTestTo, 1).SecondsLeft(), 0) << "the clock started again";
  attempts.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
  startedAgo(125);  // 65 s past it
  try {
    attempts.SaveTick(kTestTo, 1, AnswerId(0, 1), true);
    ADD_FAILURE() << "a tick after the grace was taken";
  } catch (const DbError& error) {
    EXPECT_EQ(error.Refusal(), "Время теста истекло: ответ не принят.");
  }
  EXPECT_EQ(attempts.Ticks(kTestTo, 1), std::vector<int>{AnswerId(0, 0)});
  EXPECT_EQ(attempts.Finish(kTestTo, 1).Score, 100);
}

// Without a session, with one idle for longer than the setting, with a staff session or a key
// written to break the statement, the server answers nothing and changes nothing.
TEST_F(ServerAttemptDb, WithoutAStudentsSessionNothingIsAnswered) {
  MakeTest({{true, false}});
  struct Case {
    const char* name;
    std::function<void(Connection&)> session;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"no session", [](Connection& c) { c.Session.clear(); }, "Сеанс работы не открыт"},
      {"a made-up key", [](Connection& c) { c.Session = "0123456789ABCDEF0123456789ABCDEF"; }, "Сеанс работы не открыт"},
      {"a key written to break the statement", [](Connection& c) { c.Session = "' or 1=1 -- "; },
       "Сеанс работы не открыт"},
      {"a session idle for 13 hours",
       [&](Connection& c) {
         OpenTestSession(c, A);
         Exec("update ravn.sessions set last_used = utc_timestamp() - interval 13 hour where id_account=" +
              std::to_string(A));
       },
       "Сеанс работы завершён"},
      {"a staff session", [](Connection& c) { OpenTestSession(c, A, "ADM"); }, "Недостаточно прав"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection desk;
    OpenTestDb(desk);
    c.session(desk);
    try {
      TTestsStore(desk).BeginAttempt(kTestTo, 1);
      ADD_FAILURE() << "the attempt began";
    } catch (const DbError& error) {
      EXPECT_TRUE(error.Refusal().starts_with(c.refusal)) << error.what();
    }
    EXPECT_EQ(Value("select count(*) from ravn.log_test_passing where id_account=" + std::to_string(A)), "0");
    Exec("delete from ravn.sessions where id_account=" + std::to_string(A));
  }
}

// An attempt whose time and grace ran out without a finish is ended by the server the next
// time anyone touches it (the staff's page, or its student asking for the next attempt's number
// or finishing it at the next login), scored from the saved answers as a finish scores them,
// the mark written.
TEST_F(ServerAttemptDb, AnAttemptLeftPastItsTimeIsEndedWhenTouched) {
  MakeTest({{true, false}, {true, false}}, 1);
  struct Case {
    const char* name;
    std::function<void()> touch;
    bool waitsForTheGrace;  // the server's own end; the student's finish may come sooner
  };
  const std::vector<Case> cases = {
      {"the staff's page", [&] { PageRow(); }, true},
      {"the student's finish at the next login",
       [&] {
         for (const TRunningAttempt& running : TAttemptsStore(Student).RunningAttempts())
           if (running.Deadline.SecondsLeft() == 0) TAttemptsStore(Student).Finish(running.TestToId, running.TryNum);
       },
       false},
      {"the student's next attempt", [&] { TAttemptsStore(Student).NextTry(kTestTo); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* table : {"log_test_passing", "test_quests_to", "test_answers_from", "marks"})
      Exec(std::string("delete from ravn.") + table + " where id_account=" + std::to_string(A));
    TAttemptsStore attempts(Student);
    TTestsStore(Student).BeginAttempt(kTestTo, 1);
    attempts.StartAttemptClock(kTestTo, 1);
    attempts.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
    attempts.SaveTick(kTestTo, 1, AnswerId(1, 0), true);
    StartedAgo(90);  // within the grace: nothing ends yet
    if (c.waitsForTheGrace) c.touch();
    EXPECT_EQ(Value("select count(*) from ravn.attempt_results r join ravn.log_test_passing l on l.id = r.id_log "
                    "where l.id_account=" + std::to_string(A)), "0");
    StartedAgo(125);
    c.touch();
    EXPECT_EQ(Value("select concat(r.score, ' ', r.mark, ' ', r.ended_by) from ravn.attempt_results r "
                    "join ravn.log_test_passing l on l.id = r.id_log where l.id_account=" + std::to_string(A)),
              "100 5 deadline");
    EXPECT_EQ(Value("select coalesce(max(mark), 0) from ravn.marks where id_account=" + std::to_string(A)), "5");
    EXPECT_EQ(Value("select count(*) from ravn.test_answers_from where id_account=" + std::to_string(A)), "2");
    const std::optional<TExamRow> row = PageRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->State, "время вышло");
    EXPECT_EQ(row->Score, 100);
    // The student's finish then gives the same result.
    EXPECT_EQ(attempts.Finish(kTestTo, 1).Mark, 5);
  }
}

// The student logs in on another desk and loads the running attempt there: that desk goes on
// with the saved answers and the time left, the first desk's next save or look is refused with
// its own error number and saves nothing.
TEST_F(ServerAttemptDb, AnotherDeskTakesTheAttemptOver) {
  MakeTest({{true, false}, {true, false}});
  TAttemptsStore first(Student);
  TTestsStore(Student).BeginAttempt(kTestTo, 1);
  first.StartAttemptClock(kTestTo, 1);
  TLoadedTest loaded;
  ASSERT_TRUE(TTestsStore(Student).FetchAttempt(kTestTo, 1, loaded));
  first.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
  EXPECT_FALSE(first.Check(kTestTo, 1).Finished);

  Connection secondDesk;
  OpenTestDb(secondDesk);
  OpenTestSession(secondDesk, A);
  ASSERT_TRUE(TTestsStore(secondDesk).FetchAttempt(kTestTo, 1, loaded));
  TAttemptsStore second(secondDesk);
  EXPECT_EQ(second.Ticks(kTestTo, 1), std::vector<int>{AnswerId(0, 0)});
  for (const auto& refused : std::vector<std::function<void()>>{
           [&] { first.SaveTick(kTestTo, 1, AnswerId(1, 1), true); }, [&] { first.Check(kTestTo, 1); }}) {
    try {
      refused();
      ADD_FAILURE() << "the first desk still runs the attempt";
    } catch (const DbError& error) {
      EXPECT_TRUE(IsAttemptError(error, kAttemptTakenOver)) << error.what();
      EXPECT_EQ(error.Refusal(), "Тест продолжен на другом компьютере.");
    }
  }
  second.SaveTick(kTestTo, 1, AnswerId(1, 0), true);
  EXPECT_EQ(second.Finish(kTestTo, 1).Score, 100);
  // A student who never started the attempt is told so by number too.
  try {
    second.Check(kTestTo, 2);
    ADD_FAILURE() << "an attempt not started was found";
  } catch (const DbError& error) {
    EXPECT_TRUE(IsAttemptError(error, kAttemptNotFound)) << error.what();
  }
}

// Staff give more minutes (the student's look sees the new deadline), finish an attempt now
// (scored from what was saved; the student's look learns it ended) and allow a new try once it
// ended; each is logged with who did it. The consultant and the student may do none of it.
TEST_F(ServerAttemptDb, StaffGiveMinutesFinishAndAllowANewTry) {
  MakeTest({{true, false}, {true, false}});
  TAttemptsStore attempts(Student);
  TTestsStore(Student).BeginAttempt(kTestTo, 1);
  const TServerDeadline before = attempts.StartAttemptClock(kTestTo, 1);
  attempts.SaveTick(kTestTo, 1, AnswerId(0, 0), true);
  const std::optional<TExamRow> row = PageRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->State, "идёт");
  EXPECT_EQ(row->Answered, 1);
  EXPECT_EQ(row->SetSize, 2);

  Connection director, consultant;
  OpenTestDb(director);
  OpenTestSession(director, 3);
  OpenTestDb(consultant);
  OpenTestSession(consultant, 4);
  for (Connection* refusedTo : {&consultant, &Student}) {
    for (const auto& action : std::vector<std::function<void(TExamStore&)>>{
             [&](TExamStore& e) { e.Extend(row->LogId, 5); }, [&](TExamStore& e) { e.FinishNow(row->LogId); },
             [&](TExamStore& e) { e.AllowNewTry(row->LogId); }}) {
      TExamStore exam(*refusedTo);
      try {
        action(exam);
        ADD_FAILURE() << "a role without the right acted";
      } catch (const DbError& error) {
        EXPECT_EQ(error.Refusal(), "Недостаточно прав для этого действия.");
      }
    }
  }
  TExamStore exam(director);
  for (const int minutes : {0, 241}) {
    try {
      exam.Extend(row->LogId, minutes);
      ADD_FAILURE() << minutes << " minutes were added";
    } catch (const DbError& error) {
      EXPECT_EQ(error.Refusal(), "Добавить можно от 1 до 240 минут.");
    }
  }
  try {
    exam.AllowNewTry(row->LogId);
    ADD_FAILURE() << "a running attempt was cleared";
  } catch (const DbError& error) {
    EXPECT_EQ(error.Refusal(), "Попытка ещё идёт: сначала завершите её.");
  }
  EXPECT_NEAR(exam.Extend(row->LogId, 10), double(before.SecondsLeft() + 600), 2.0);
  EXPECT_EQ(attempts.Check(kTestTo, 1).Deadline.Deadline, before.Deadline + 600);

  const TServerResult result = exam.FinishNow(row->LogId);
  EXPECT_EQ(result.Score, 50);
  EXPECT_EQ(result.Mark, 3);
  EXPECT_TRUE(attempts.Check(kTestTo, 1).Finished);
  EXPECT_EQ(attempts.Finish(kTestTo, 1).Score, 50);
  EXPECT_EQ(PageRow()->State, "прервана");
  try {
    exam.Extend(row->LogId, 5);
    ADD_FAILURE() << "an ended attempt got more time";
  } catch (const DbError& error) {
    EXPECT_EQ(error.Refusal(), "Попытка уже завершена: время не добавлено.");
  }
  exam.AllowNewTry(row->LogId);
  EXPECT_EQ(attempts.NextTry(kTestTo), 1);
  EXPECT_FALSE(PageRow()) << "a cleared attempt is still listed";
  EXPECT_EQ(Value("select group_concat(concat(action, ' ', id_account, ' ', priv_name) order by id) "
                  "from ravn.exam_actions where id_log=" + std::to_string(row->LogId)),
            "extend 3 VESKDIR,finish 3 VESKDIR,new_try 3 VESKDIR");
}

// The page's states: a running attempt whose desk was silent longer than the setting has no
// connection; the window's losses of the keyboard are counted once each, from the desk that runs
// the attempt; a finished attempt is "завершена" with its score.
TEST_F(ServerAttemptDb, ThePageTellsSilenceAndLossesOfTheKeyboard) {
  MakeTest({{true, false}});
  TAttemptsStore attempts(Student);
  TTestsStore(Student).BeginAttempt(kTestTo, 1);
  attempts.StartAttemptClock(kTestTo, 1);
  attempts.ReportFocus(kTestTo, 1, true);
  attempts.ReportFocus(kTestTo, 1, true);  // a second loss without a return is the same one
  Exec("update ravn.attempt_starts s join ravn.log_test_passing l on l.id = s.id_log "
       "set s.focus_lost_since = s.focus_lost_since - interval 30 second, s.last_seen = now() - interval 121 second "
       "where l.id_account=" + std::to_string(A));
  attempts.ReportFocus(kTestTo, 1, false);
  std::optional<TExamRow> row = PageRow();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->State, "нет связи");
  EXPECT_EQ(row->FocusLosses, 1);
  EXPECT_NEAR(row->FocusSeconds, 30, 2);
  attempts.Check(kTestTo, 1);
  EXPECT_EQ(PageRow()->State, "идёт");
  EXPECT_EQ(CountStates({*PageRow()}).Running, 1);
  attempts.Finish(kTestTo, 1);
  row = PageRow();
  EXPECT_EQ(row->State, "завершена");
  EXPECT_TRUE(row->Ended);
  EXPECT_EQ(row->Score, 0);
}

}  // namespace
