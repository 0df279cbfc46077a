#include "data/faculties_store.h"

#include "platform/db/command.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TFacultiesStore::FacultyRows() const {
  return RowsOf(db_,
                "SELECT f1.*, f2.fname as pname FROM ravn.faculties f1 left join ravn.faculties f2 on "
                "f1.id_parent=f2.id");
}

TNamedIds TFacultiesStore::Specialities() const {
  Query query(db_);
  query.SetSQL("SELECT id, fname FROM ravn.faculties where id_parent is not null order by id_parent, fname");
  return ReadNamedIds(query, "id", "fname");
}

TNamedIds TFacultiesStore::Groups() const {
  Query query(db_);
  query.SetSQL("SELECT id, gname FROM ravn.groups order by gname");
  return ReadNamedIds(query, "id", "gname");
}

TTextTable TFacultiesStore::GroupTable() const {
  Query query(db_);
  query.SetSQL(
      "SELECT g.id, g.gname as name, f.fname as speciality, (select count(*) from ravn.group_struct gs where "
      "gs.id_group = g.id) as students FROM ravn.groups g left join ravn.faculties f on f.id = g.id_faculty "
      "order by g.gname, g.id");
  return ReadTextTable(query);
}

void TFacultiesStore::CreateGroup(const std::string& name, int facultyId, const std::string& date) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL(
        "INSERT INTO ravn.groups(gname, id_faculty, cdate) values(:gname, :id_faculty, "
        "STR_TO_DATE(:cdate,'%d.%m.%Y'))");
    command.SetStringParam("gname", name);
    command.SetIntegerParam("id_faculty", facultyId);
    command.SetStringParam("cdate", date);
    command.Execute();
  });
}

bool TFacultiesStore::GroupExists(int groupId) const {
  return RowExists(db_, "select id from ravn.`groups` where id=:id", groupId);
}
