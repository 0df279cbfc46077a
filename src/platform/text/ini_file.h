// Read-only ini file with the Windows rules the program's configuration relies on: sections and
// keys compared case-insensitively, the first occurrence of a section or key wins, blanks around
// names and values trimmed, a value in matching single or double quotes loses them, lines
// starting with ';' are comments ('#' starts an ordinary line: "#Port=1" is a key "#Port").
// The file may be UTF-8
// (with or without BOM), UTF-16 with a BOM (what Notepad saves as "Unicode") or CP1251; values
// come back as UTF-8. A missing, unreadable or oversized file behaves as an empty one, so
// every read gives its default; Status() says which it was.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class TIniStatus { Read, Missing, Unreadable, TooLarge };

class TIniFile {
 public:
  static constexpr std::size_t kMaxSize = 1 << 20;

  // `path` is a UTF-8 file name. Files larger than 1 MB are treated as empty.
  explicit TIniFile(const std::string& path);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value as an integer (StrToIntDef: "$1F" and "0x1F" are hexadecimal); the default when
  // missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  const std::string& FileName() const { return fileName_; }
  TIniStatus Status() const { return status_; }

 private:
  struct TEntry {
    std::string Key;  // as written
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };

  const TSection* FindSection(std::string_view name) const;

  std::string fileName_;
  TIniStatus status_ = TIniStatus::Read;
  std::vector<TSection> Sections;
};
