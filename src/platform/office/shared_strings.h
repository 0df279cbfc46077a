// The shared-strings part of a workbook (`xl/sharedStrings.xml`): the table of texts that
// cells refer to by index. Texts are UTF-8 here.
//
// Written back as it was read, with new texts appended: the indices of existing cells stay
// valid and rich text (runs with their own fonts) is kept. Texts no longer used stay in the
// table, which spreadsheet programs accept.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TSharedStrings {
 public:
  TSharedStrings();
  // Reads the part from its UTF-8 text. False when it does not parse (the table is then empty).
  bool Parse(std::string_view xml);
  TSharedStrings(TSharedStrings&&) noexcept;
  TSharedStrings& operator=(TSharedStrings&&) noexcept;
  ~TSharedStrings();

  int Size() const { return int(texts_.size()); }
  // The text at an index; empty when out of range.
  const std::string& At(int index) const;
  // The index of a plain text, appended when new.
  int Add(std::string_view text);
  bool Changed() const { return added_ > 0; }
  // The part's XML with the appended texts; `references` is the number of cells that use it.
  std::string Xml(int references) const;

 private:
  struct TXml;
  std::unique_ptr<TXml> xml_;
  std::vector<std::string> texts_;
  // Looked up by a string_view without making a string of it.
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, int, THash, std::equal_to<>> plain_;  // plain (one-run) text -> its index
  int added_ = 0;
};
