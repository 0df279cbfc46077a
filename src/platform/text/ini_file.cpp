#include "platform/text/ini_file.h"

#include <fstream>
#include <iterator>

#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "platform/text/regular_file.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// UTF-16 text after its BOM, in the byte order the BOM gave; an odd last byte is dropped.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return Utf16ToUtf8(text);
}

// The file's text as UTF-8: after a BOM (UTF-8 or UTF-16) in that encoding, valid UTF-8 as it
// is, anything else taken to be CP1251.
std::string ReadAsUtf8(const std::string& path, TIniStatus& status) {
  const TFileKind kind = KindOfFile(path);
  if (kind == TFileKind::Missing) {
    status = TIniStatus::Missing;
    return {};
  }
  // A folder, a FIFO or a device by the file's name is not read (a FIFO would never end).
  if (kind != TFileKind::Regular) {
    status = TIniStatus::Unreadable;
    return {};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    status = TIniStatus::Unreadable;
    return {};
  }
  std::string bytes;
  char buffer[4096];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > TIniFile::kMaxSize) {
      status = TIniStatus::TooLarge;
      return {};
    }
  }
  if (file.bad()) {
    status = TIniStatus::Unreadable;
    return {};
  }
  status = TIniStatus::Read;
  const std::string_view view(bytes);
  if (view.starts_with("\xEF\xBB\xBF")) return std::string(view.substr(3));
  if (view.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(view.substr(2), false);
  if (view.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(view.substr(2), true);
  return IsValidUtf8(bytes) ? bytes : Cp1251ToUtf8(bytes);
}

// A value in matching quotes, single or double, loses them (the quotes themselves, not the
// blanks inside): Server="db" reads as db. A lone or unmatched quote stays.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

TIniFile::TIniFile(const std::string& path) : fileName_(path) {
  const std::string text = ReadAsUtf8(path, status_);
  TSection* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimBlanks(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      const std::string_view name =
          TrimBlanks(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      // A repeated section continues the first one, so its first keys still win.
      current = nullptr;
      for (TSection& section : Sections)
        if (!current && SameText(section.Name, name)) current = &section;
      if (!current) current = &Sections.emplace_back(TSection{std::string(name), {}});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    current->Entries.push_back(TEntry{std::string(TrimBlanks(line.substr(0, equals))),
                                      std::string(Unquoted(TrimBlanks(line.substr(equals + 1))))});
  }
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  for (const TSection& section : Sections)
    if (SameText(section.Name, name)) return &section;
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  if (const TSection* found = FindSection(section))
    for (const TEntry& entry : found->Entries)
      if (SameText(entry.Key, key)) return entry.Value;
  return std::string(defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  return StrToIntDef(ReadString(section, key, ""), defaultValue);
}
