// The control text in column A of a report template, taken apart:
//   <tag>{COL}[name]{COL}[name]...
// The tag is the text between the first '<' and its closing '>' (when the text holds two double
// quotes, the first '>' after the second one, so that a quoted condition may hold '>'). The
// field list follows the tag (the whole text when there is none) and pairs the k-th {COL} with
// the k-th [name] until no further '{' with its '}' follows. In the tag: the keywords GroupBy,
// OutTbl and Summary (case-sensitive, anywhere), a data-set number in braces right after GroupBy
// or OutTbl, a condition in the first pair of double quotes, a grouping field in the first
// square brackets. A text holding "BRC" anywhere starts a block: <BRC=N>.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFieldPair {
  std::string Column;  // letters as written ("C", "AB")
  std::string Name;    // of a field or a named value
};

struct TControlText {
  bool HasTag = false;
  std::string Tag;
  std::vector<TFieldPair> Fields;

  bool GroupBy = false, OutTbl = false, Summary = false;
  // The number in braces right after GroupBy or OutTbl, when one is there and not empty; as
  // written (the engine reads it and complains when it is not a number).
  std::optional<std::string> GroupByIndex, OutTblIndex;
  std::string Condition;   // between the first two double quotes of the tag; empty when none
  std::string GroupField;  // between the first '[' of the tag and the next ']'
};

TControlText ParseControlText(std::string_view text);

// True when the text starts a block ("BRC" anywhere in it).
bool IsBlockStart(std::string_view text);
// The N of <BRC=N>: the text between the first '=' and the first '>' (the rest of the text when
// there is no '>'); nothing when that is not a whole number.
std::optional<int> BlockSize(std::string_view text);
