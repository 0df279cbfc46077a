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

 private:
  Connection& db_;
};
