// Faculties, their specialities and the groups: the faculties list, the items of the
// speciality and group combo boxes, and a new group.
#pragma once

#include <memory>
#include <string>

#include "data/rows.h"

class TFacultiesStore {
 public:
  explicit TFacultiesStore(Connection& connection) : db_(connection) {}

  // Every faculty and speciality with its parent's name (pname).
  std::unique_ptr<TQueryRows> FacultyRows() const;
  // The specialities (faculties that have a parent), by parent, then by name.
  TNamedIds Specialities() const;
  // Every group by name.
  TNamedIds Groups() const;
  // Every group by name for a listing: id, name, speciality, students (how many).
  TTextTable GroupTable() const;
  bool GroupExists(int groupId) const;

  // A group of `facultyId` created on `date` (text "dd.mm.yyyy", converted by the server).
  void CreateGroup(const std::string& name, int facultyId, const std::string& date) const;

  // The faculties (no parent), by name (administrators).
  TNamedIds Faculties() const;
  // A faculty (parentId 0) or a speciality of faculty parentId named `name` when rowId is 0,
  // otherwise row rowId renamed (its parent stays); the row's id. Administrators only; refused
  // (DbError, nothing written) for a name that is empty, over 255 characters or that another
  // row of the same parent has.
  int SaveFaculty(int rowId, const std::string& name, int parentId) const;

 private:
  Connection& db_;
};
