/*
 * Each method runs one server procedure of the ravn schema, and none of them sets :session itself.
 * The readers hand a prepared Query to ReadNamedIds, ReadTextTable or RowExists, naming the id and
 * text columns to take. The two writers, CreateGroup and SaveFaculty, run inside RunTransaction.
 * SaveFaculty copies the row id out of the procedure's one-row result before the transaction's
 * lambda returns.
 */
#include "data/faculties_store.h"

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TFacultiesStore::FacultyRows() const {
  // The rows object is returned as RowsOf builds it; no parameter beyond :session is bound here.
  return RowsOf(db_, "CALL ravn.faculty_rows(:session)");
}

TNamedIds TFacultiesStore::Specialities() const {
  Query query(db_);
  query.SetSQL("CALL ravn.speciality_list(:session)");
  return ReadNamedIds(query, "id", "fname");
}

TNamedIds TFacultiesStore::Groups() const {
  Query query(db_);
  query.SetSQL("CALL ravn.group_list(:session)");
  return ReadNamedIds(query, "id", "gname");
}

TTextTable TFacultiesStore::GroupTable() const {
  Query query(db_);
  query.SetSQL("CALL ravn.group_table(:session)");
  return ReadTextTable(query);
}

// The date goes to the server as the text given, not parsed here.
void TFacultiesStore::CreateGroup(const std::string& name, int facultyId, const std::string& date) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.create_group(:session, :gname, :id_faculty, :cdate)");
    command.SetStringParam("gname", name);
    command.SetIntegerParam("id_faculty", facultyId);
    command.SetStringParam("cdate", date);
    command.Execute();
  });
}

bool TFacultiesStore::GroupExists(int groupId) const {
  return RowExists(db_, "CALL ravn.group_exists(:session, :id)", groupId);
}

TNamedIds TFacultiesStore::Faculties() const {
  Query query(db_);
  query.SetSQL("CALL ravn.faculty_list(:session)");
  return ReadNamedIds(query, "id", "fname");
}

int TFacultiesStore::SaveFaculty(int rowId, const std::string& name, int parentId) const {
  int id = 0;
  // `id` is captured by reference, so the value set inside the lambda is the one returned.
  RunTransaction(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.save_faculty(:session, :id, :name, :parent)");
    query.SetIntegerParam("id", rowId);
    query.SetStringParam("name", name);
    query.SetIntegerParam("parent", parentId);
    query.Open();
    id = query.FieldByName("id").AsInteger();
    // The result set is closed inside the lambda, after the id is copied, before whatever
    // RunTransaction does once the lambda returns.
    query.Close();
  });
  return id;
}
