/*
 * Takes apart a template's control text into its tag, its column and name pairs, and the keywords,
 * indexes, condition and grouping field of the tag. It also detects a block start and reads the
 * size of the block. Between and IndexAfter are the small scanners all of this is built on.
 */
#include "reports/control_text.h"

#include "platform/text/functions.h"

namespace {

constexpr auto npos = std::string_view::npos;

// Text between `open` at or after `from` and the next `close` after it; nothing when either
// is missing. `next` is set past the closing character.
std::optional<std::string_view> Between(std::string_view text, char open, char close, std::size_t from,
                                        std::size_t& next) {
  const std::size_t start = text.find(open, from);
  if (start == npos) return std::nullopt;
  const std::size_t end = text.find(close, start + 1);
  if (end == npos) return std::nullopt;
  next = end + 1;
  return text.substr(start + 1, end - start - 1);
}

// The number in braces right after `keyword` in the tag, when there is one.
std::optional<std::string> IndexAfter(std::string_view tag, std::string_view keyword) {
  const std::size_t at = tag.find(keyword);
  // brace is computed before at is tested, but the short-circuit order of the condition below
  // rejects npos before tag[brace] is read.
  const std::size_t brace = at + keyword.size();
  if (at == npos || brace >= tag.size() || tag[brace] != '{') return std::nullopt;
  const std::size_t close = tag.find('}', brace);
  // Empty braces, as in "GroupBy{}", give no index.
  if (close == npos || close == brace + 1) return std::nullopt;
  return std::string(tag.substr(brace + 1, close - brace - 1));
}

}  // namespace

TControlText ParseControlText(std::string_view text) {
  TControlText control;
  std::string_view fieldList = text;
  if (const std::size_t open = text.find('<'); open != npos) {
    std::size_t close = npos;
    const std::size_t quote1 = text.find('"');
    const std::size_t quote2 = quote1 == npos ? npos : text.find('"', quote1 + 1);
    close = quote2 != npos ? text.find('>', quote2 + 1) : text.find('>', open + 1);
    // When the quotes come before '<', the '>' found may lie before it; then there is no tag and
    // the whole text is the field list.
    if (close != npos && close > open) {
      control.HasTag = true;
      control.Tag = text.substr(open + 1, close - open - 1);
      fieldList = text.substr(close + 1);
    }
  }
  std::size_t braces = 0, brackets = 0;
  for (;;) {
    // Braces and brackets are scanned independently: "{C}[Name]{D}[Sum]" gives (C, Name) and (D,
    // Sum), and the first brace without a matching bracket ends the list.
    const auto column = Between(fieldList, '{', '}', braces, braces);
    if (!column) break;
    const auto name = Between(fieldList, '[', ']', brackets, brackets);
    if (!name) break;
    control.Fields.push_back({std::string(*column), std::string(*name)});
  }
  if (!control.HasTag) return control;
  const std::string_view tag = control.Tag;
  control.GroupBy = tag.find("GroupBy") != npos;
  control.OutTbl = tag.find("OutTbl") != npos;
  control.Summary = tag.find("Summary") != npos;
  if (control.GroupBy) control.GroupByIndex = IndexAfter(tag, "GroupBy");
  if (control.OutTbl) control.OutTblIndex = IndexAfter(tag, "OutTbl");
  std::size_t next = 0;
  if (const auto condition = Between(tag, '"', '"', 0, next)) control.Condition = *condition;
  // This search starts again at 0, so a '[' inside the quoted condition is the one that is found.
  if (const auto field = Between(tag, '[', ']', 0, next)) control.GroupField = *field;
  return control;
}

bool IsBlockStart(std::string_view text) { return text.find("BRC") != npos; }

// "<BRC=5>" gives 5. "<BRC= 5>" also gives 5, because leading blanks are allowed, but "<BRC=5 >"
// gives nothing, because trailing blanks are not.
std::optional<int> BlockSize(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == npos) return std::nullopt;
  const std::size_t close = text.find('>');
  const std::string_view number =
      text.substr(equals + 1, close == npos || close < equals ? npos : close - equals - 1);
  int size = 0;
  if (!TryStrToInt(number, size)) return std::nullopt;
  return size;
}
