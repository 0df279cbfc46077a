#include "data/marks_store.h"

#include <string>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

namespace {

// A pass/fail discipline (mark type 1) shows a mark of 3 and up as "зачтено"; every other mark
// shows as the number.
constexpr const char* kMarkText =
    "case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end";

// Within a session the rows come by discipline name, then plan row: without it the server
// returns them in whatever order its join gives, which changes between loads, and a list
// reopened after a change would keep its highlight on the same place but another discipline.
constexpr const char* kByDiscipline = "d.dname, dt.id";

// The disciplines of the plan of the student's speciality with the student's mark: `columns`
// of the plan row dt, the discipline d, the mark type mt and the mark m; `join` adds a table
// right after the plan row; `condition` picks the sessions.
std::string DisciplinesWithMarks(const std::string& columns, const std::string& join, const std::string& condition) {
  return "select " + columns + " from ravn.discipline_to dt " + join +
         "left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON "
         "dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty left join "
         "ravn.group_struct gs ON g.id = gs.id_group left join ravn.marks m ON dt.id = m.id_discipline_to and "
         "m.id_account=gs.id_account where gs.id_account=:user_id1 and " +
         condition;
}

std::unique_ptr<TQueryRows> Rows(Connection& db, const std::string& sql) { return RowsOf(db, sql.c_str()); }

}  // namespace

void TMarksStore::ForStudent(Query& query, int accountId) {
  query.SetIntegerParam("user_id1", accountId);
  query.SetIntegerParam("user_id2", accountId);
}

std::unique_ptr<TQueryRows> TMarksStore::StaffMarkRows() const {
  return Rows(db_, DisciplinesWithMarks(
                       "dt.id, dt.session, d.dname, mt.mname, dt.project as project, tt.id_test, (select "
                       "Max(try_num) from ravn.log_test_passing ltp where ltp.id_test=tt.id_test and "
                       "ltp.id_account=gs.id_account) as attempts, m.mark, " +
                           std::string(kMarkText) + " as mark_text",
                       "left join ravn.test_to tt ON tt.id_discipline_to = dt.id ",
                       "dt.session<=ravn.ses_num(:user_id2) order by dt.session, " + std::string(kByDiscipline) +
                           ", tt.id_test"));
}

std::unique_ptr<TQueryRows> TMarksStore::PastDisciplineRows() const {
  return Rows(db_, DisciplinesWithMarks("dt.id, dt.id_faculty, dt.id_discipline, fname, dname, `session`, "
                                        "mt.mname as mname, dt.project as project, " +
                                            std::string(kMarkText) + " as mark",
                                        "left join ravn.faculties f on dt.id_faculty = f.id ",
                                        "dt.session<ravn.ses_num(:user_id2) order by dt.session, " +
                                            std::string(kByDiscipline)));
}

std::unique_ptr<TQueryRows> TMarksStore::CurrentDisciplineRows() const {
  return Rows(db_, DisciplinesWithMarks("dt.id, d.dname, mt.mname, dt.project as project, " +
                                            std::string(kMarkText) + " as mark",
                                        "", "dt.session=ravn.ses_num(:user_id2) order by " + std::string(kByDiscipline)));
}

std::unique_ptr<TQueryRows> TMarksStore::DebtRows() const {
  return Rows(db_, DisciplinesWithMarks("dt.id, dt.`session`, d.dname, mt.mname, dt.project as project", "",
                                        "dt.session<ravn.ses_num(:user_id2) and m.mark is null order by dt.session, " +
                                            std::string(kByDiscipline)));
}

void TMarksStore::SetMark(int accountId, int disciplineToId, std::optional<int> mark, TMarkWrite how) const {
  if (how == TMarkWrite::Replace) {
    // One statement: a transaction of its own, or a part of the caller's (a regrade).
    RunStatement(db_, [&] {
      Command command(db_);
      command.SetSQL(
          "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark1, :id_account, "
          ":id_discipline_to) ON DUPLICATE KEY UPDATE mark=:mark2");
      for (const char* name : {"mark1", "mark2"}) {
        if (mark)
          command.SetIntegerParam(name, *mark);
        else
          command.SetNullParam(name, TDataType::Integer);
      }
      command.SetIntegerParam("id_account", accountId);
      command.SetIntegerParam("id_discipline_to", disciplineToId);
      command.Execute();
    });
    return;
  }
  // A finish runs this while a whole group finishes at once: plain statements on their own
  // (RunStatement), integers only. Staff may have emptied the pair's mark (its row stays with
  // NULL, so the discipline is a debt again): the new mark fills that row, where an insert
  // would meet the row's unique key. The row is looked for among the account's marks only:
  // "+0" keeps the server from reading, and locking, the discipline's marks of a whole group.
  RunStatement(db_, [&] {
    Command fill(db_);
    fill.SetSQL(
        "UPDATE ravn.marks SET mark=:mark WHERE id_account=:id_account and "
        "id_discipline_to+0=:id_discipline_to and mark is null");
    fill.SetIntegerParam("mark", mark.value_or(0));
    fill.SetIntegerParam("id_account", accountId);
    fill.SetIntegerParam("id_discipline_to", disciplineToId);
    if (fill.Execute() > 0) return;
    Command insert(db_);
    insert.SetSQL(
        "INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(:mark, :id_account, :id_discipline_to)");
    insert.SetIntegerParam("mark", mark.value_or(0));
    insert.SetIntegerParam("id_account", accountId);
    insert.SetIntegerParam("id_discipline_to", disciplineToId);
    insert.Execute();
  });
}

void TMarksStore::SetMarks(const std::vector<TMarkSetting>& marks) const {
  RunTransaction(db_, [&] {
    for (const TMarkSetting& m : marks) {
      if (m.How != TMarkWrite::Replace || !m.Expected) {
        SetMark(m.AccountId, m.DisciplineToId, m.Mark, m.How);
        continue;
      }
      Command command(db_);
      command.SetSQL(
          "UPDATE ravn.marks SET mark=:mark WHERE id_account=:id_account and id_discipline_to=:id_discipline_to "
          "and mark=:expected");
      if (m.Mark)
        command.SetIntegerParam("mark", *m.Mark);
      else
        command.SetNullParam("mark", TDataType::Integer);
      command.SetIntegerParam("id_account", m.AccountId);
      command.SetIntegerParam("id_discipline_to", m.DisciplineToId);
      command.SetIntegerParam("expected", *m.Expected);
      if (command.Execute() == 0)
        throw DbError("оценка студента с кодом " + std::to_string(m.AccountId) + " уже не " +
                      std::to_string(*m.Expected) + ": её изменили, пересчитайте заново");
    }
  });
}

void TMarksStore::ClearTesting(int accountId, int testId, int disciplineToId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL(
        "DELETE FROM ravn.test_quests_to WHERE id_account=:id_account and id_test_quests in ( select "
        "id from ravn.test_quests where id_test=:id_test)");
    command.SetIntegerParam("id_account", accountId);
    command.SetIntegerParam("id_test", testId);
    command.Execute();
    command.SetSQL("UPDATE ravn.log_test_passing SET try_num=0 WHERE id_account=:id_account and id_test=:id_test");
    command.Execute();
    // The cleared attempts' answers stay as their log rows do, numbered 0: the retake numbers
    // its attempts from 1 again and must not find them as its own.
    command.SetSQL(
        "UPDATE ravn.test_answers_from SET try_num=0 WHERE id_account=:id_account and id_test_to in (select id "
        "from ravn.test_to where id_test=:id_test)");
    command.Execute();
    command.SetSQL("DELETE FROM ravn.marks WHERE id_account=:id_account and id_discipline_to=:id_discipline_to");
    command.SetIntegerParam("id_discipline_to", disciplineToId);
    command.Execute();
  });
}
