// vesk-admin list: the ids the other commands ask for (groups, students, tests, disciplines),
// as a table with Russian headings lined up for reading, or with --csv as comma-separated
// values under the field names for scripts.
#include "admin/admin_command.h"
#include "data/accounts_store.h"
#include "data/faculties_store.h"
#include "data/plan_store.h"
#include "data/tests_store.h"

namespace {

// What one list shows: its fields in order, each with its heading.
struct TListColumn {
  const char* Field;
  const char* Heading;
};
struct TListKind {
  const char* Name;
  std::vector<TListColumn> Columns;
};
const std::vector<TListKind> kLists = {
    {"groups", {{"id", "id"}, {"name", "Группа"}, {"speciality", "Специальность"}, {"students", "Студентов"}}},
    {"students", {{"id", "id"}, {"name", "ФИО"}, {"login", "Логин"}, {"grp", "Группа"}, {"group_id", "id группы"}}},
    {"tests",
     {{"id", "id"}, {"name", "Тест"}, {"discipline", "Дисциплина"}, {"discipline_id", "id дисциплины"},
      {"questions", "Вопросов"}}},
    {"disciplines", {{"id", "id"}, {"name", "Дисциплина"}, {"tests", "Тестов"}}},
};

void PrintTable(TAdminRun& run, const TListKind& kind, const TTextTable& table, bool csv) {
  // The table's columns in the list's order, by field name.
  std::vector<std::size_t> at;
  TAdminTable printed;
  for (const TListColumn& column : kind.Columns) {
    printed.Fields.push_back(column.Field);
    printed.Headings.push_back(column.Heading);
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
      if (table.Columns[i] == column.Field) at.push_back(i);
  }
  for (const auto& row : table.Rows) {
    std::vector<std::string>& cells = printed.Rows.emplace_back();
    for (std::size_t i : at) cells.push_back(row[i]);
  }
  PrintAdminTable(run, printed, csv);
}

void RunList(TAdminRun& run) {
  const TAdminArgs args = ParseAdminArgs(run.Args(), {"--group"}, {"--csv"});
  if (args.Positional.size() != 1)
    throw TAdminError("укажите один список: groups, students, tests или disciplines");
  const std::string& name = args.Positional[0];
  const TListKind* kind = nullptr;
  for (const TListKind& candidate : kLists)
    if (name == candidate.Name) kind = &candidate;
  if (!kind) throw TAdminError("нет списка \"" + name + "\": groups, students, tests или disciplines");
  const std::string* group = args.Option("--group");
  if (group && name != "students") throw TAdminError("--group относится только к списку students");
  const int groupId = group ? PositiveId(*group, "--group") : 0;

  Connection& connection = run.Database();
  TTextTable table;
  if (name == "groups") table = TFacultiesStore(connection).GroupTable();
  else if (name == "students") {
    // A mistyped group would otherwise list a heading and nothing, as an empty group does.
    if (groupId && !TFacultiesStore(connection).GroupExists(groupId))
      throw TAdminError("группа с кодом " + std::to_string(groupId) + " не найдена");
    table = TAccountsStore(connection).StudentTable(groupId);
  }
  else if (name == "tests") table = TTestsStore(connection).TestTable();
  else table = TPlanStore(connection).DisciplineTable();
  PrintTable(run, *kind, table, args.Has("--csv"));
}

}  // namespace

TAdminCommand ListCommand() {
  return {"list", "groups|students [--group ID]|tests|disciplines [--csv]",
          "ids и названия групп, студентов, тестов и дисциплин, которые называют другие команды; "
          "--csv для сценариев",
          RunList, {TRole::Administrator, TRole::Methodologist, TRole::Director, TRole::Consultant}};
}
