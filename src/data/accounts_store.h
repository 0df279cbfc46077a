// Student accounts: the students of a group, moving a student to another group, blocking and
// unblocking an account.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/rows.h"

class TAccountsStore {
 public:
  explicit TAccountsStore(Connection& connection) : db_(connection) {}

  // The students of the group in parameter kGroupParam, by name: their personal data, login,
  // group, access ("есть"/"нет" in is_active_str) and the reason of a block.
  static constexpr const char* kGroupParam = "id_group";
  std::unique_ptr<TQueryRows> StudentRows() const;

  // The students for a listing, by group and name: id (the account), name, login, group (name),
  // group_id; those of group `groupId` only when it is not 0.
  TTextTable StudentTable(int groupId) const;

  // "Фамилия Имя Отчество" of the account's personal data (the students list's Full_Name);
  // nothing, or empty from FullName, when the account has no personal data.
  std::optional<std::string> FindFullName(int accountId) const;
  // Whether the account exists and has the student role.
  bool IsStudent(int accountId) const;
  std::string FullName(int accountId) const;

  void MoveStudent(int accountId, int groupId) const;
  // Replaces the student's personal data (a student without any gets it); an empty Middle is a
  // name without a patronymic, Refused by the server, with
  // the limit named, for a text longer than its column (DbError, nothing written).
  struct TPersonalData {
    std::string Last, First, Middle, Address, Phones;
  };
  void UpdateStudentData(int accountId, const TPersonalData& data) const;
  // Blocks the student's account with `cause`, or unblocks it and forgets the cause; an account
  // of another role stays as it is.
  void SetLock(int accountId, bool locked, const std::string& cause = {}) const;

 private:
  Connection& db_;
};
