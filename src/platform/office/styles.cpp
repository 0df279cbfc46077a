/*
 * Classifies each cell format of a workbook's styles part as date or not, and adds date-showing
 * copies on demand. Parse keeps the XML, reads custom number formats into a map and then
 * classifies each xf under cellXfs by its numFmtId. IsDate reads that classification.
 * DateFormatLike appends copies to the same cellXfs node, extends both vectors and sets the
 * changed flag. Parse must run first, and Xml writes the document out with any copies.
 */
#include "platform/office/styles.h"

#include <cctype>
#include <map>

#include "platform/office/xml_names.h"
#include "platform/office/xml_part.h"

// Kept for the object's lifetime because cellXfs points into doc and DateFormatLike appends
// through it.
struct TStyles::TXml {
  pugi::xml_document doc;
  pugi::xml_node cellXfs;
};

namespace {

// Built-in number formats that show dates or times, including the East Asian ones.
bool IsBuiltInDate(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

constexpr int kShortDateFormat = 14;

}  // namespace

// Stops at the first date letter of the first section, so "DD.MM.YYYY" is true at the first D,
// "General" and "0.00" are false, and "0;dd" is false at the semicolon.
bool IsDateFormatCode(std::string_view code) {
  // Only the first section counts (positive numbers); text in quotes, escaped characters and
  // bracketed parts ([Red], [<=100]) are not format letters, but [h] and [mm] are elapsed time.
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') return false;
    if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) return false;
      // [h], [mm], [ss]: elapsed time; [Red], [Magenta], [$-419]: not.
      const std::string_view inner = code.substr(i + 1, end - i - 1);
      const char first = inner.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(inner[0])));
      // The bracket holds only one letter in either case: "[mm]" and "[H]" pass, "[Magenta]"
      // starts with m but fails.
      if ((first == 'h' || first == 'm' || first == 's') &&
          inner.find_first_not_of(std::string{first, char(std::toupper(first))}) == std::string_view::npos)
        return true;
      i = end;
    } else {
      const char lower = char(std::tolower(static_cast<unsigned char>(c)));
      if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's') return true;
    }
  }
  return false;
}

TStyles::TStyles() : xml_(std::make_unique<TXml>()) {}
TStyles::TStyles(TStyles&&) noexcept = default;
TStyles& TStyles::operator=(TStyles&&) noexcept = default;
TStyles::~TStyles() = default;

bool TStyles::Parse(std::string_view xml) {
  isDate_.clear();
  dateCopyOf_.clear();
  changed_ = false;
  if (!ParseUtf8Xml(xml_->doc, xml)) return false;
  const pugi::xml_node root = xml_->doc.document_element();
  // A later numFmt with the same id overwrites an earlier one, and a custom entry beats the
  // built-in ranges for its id.
  std::map<int, bool> customIsDate;
  for (pugi::xml_node format : ChildElement(root, TNs::S, "numFmts").children())
    if (IsElement(format, TNs::S, "numFmt"))
      customIsDate[format.attribute("numFmtId").as_int()] = IsDateFormatCode(format.attribute("formatCode").value());
  xml_->cellXfs = ChildElement(root, TNs::S, "cellXfs");
  for (pugi::xml_node xf : xml_->cellXfs.children()) {
    if (!IsElement(xf, TNs::S, "xf")) continue;
    const int id = xf.attribute("numFmtId").as_int();
    const auto custom = customIsDate.find(id);
    isDate_.push_back(custom != customIsDate.end() ? custom->second : IsBuiltInDate(id));
  }
  dateCopyOf_.assign(isDate_.size(), -1);
  return true;
}

bool TStyles::IsDate(int xfIndex) const {
  return xfIndex >= 0 && std::size_t(xfIndex) < isDate_.size() && isDate_[std::size_t(xfIndex)];
}

// An out-of-range index uses xf 0 as the source, and an empty table returns 0. Example: in a table
// of 7, xf 3 gets copy 7, and a second call for 3 returns 7 from the cache.
int TStyles::DateFormatLike(int xfIndex) {
  if (IsDate(xfIndex) || !xml_->cellXfs) return xfIndex;
  if (xfIndex < 0 || std::size_t(xfIndex) >= isDate_.size()) xfIndex = 0;
  if (isDate_.empty()) return xfIndex;
  if (dateCopyOf_[std::size_t(xfIndex)] >= 0) return dateCopyOf_[std::size_t(xfIndex)];
  pugi::xml_node source;
  int n = 0;
  for (pugi::xml_node xf : xml_->cellXfs.children())
    if (IsElement(xf, TNs::S, "xf") && n++ == xfIndex) source = xf;
  // The copy becomes the last xf, so its position is the old isDate_ size, which is the entry
  // pushed below.
  pugi::xml_node copy = xml_->cellXfs.append_copy(source);
  auto set = [&](const char* name, int value) {
    pugi::xml_attribute a = copy.attribute(name);
    if (!a) a = copy.append_attribute(name);
    a.set_value(value);
  };
  set("numFmtId", kShortDateFormat);
  set("applyNumberFormat", 1);
  isDate_.push_back(true);
  dateCopyOf_.push_back(-1);
  const int index = int(isDate_.size()) - 1;
  dateCopyOf_[std::size_t(xfIndex)] = index;
  pugi::xml_attribute count = xml_->cellXfs.attribute("count");
  if (count) count.set_value(int(isDate_.size()));
  changed_ = true;
  return index;
}

std::string TStyles::Xml() const { return SaveXml(xml_->doc); }
