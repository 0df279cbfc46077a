/*
 * Reads the package's content-types table into two lists of default entries by extension and
 * override entries by part name. Both keys are stored lower-cased, and part names are stored
 * without a leading '/'. A lookup normalises the part name the same way, tries the overrides
 * first, then falls back to the default for the text after the last dot.
 */
#include "platform/office/content_types.h"

#include "platform/office/xml_part.h"

#include <algorithm>

namespace {

std::string Lower(std::string_view s) {
  std::string result(s);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
  return result;
}

}  // namespace

TContentTypes TContentTypes::Parse(std::string_view xml) {
  TContentTypes types;
  pugi::xml_document doc;
  // An unreadable part leaves both lists empty.
  if (!LoadXmlPart(doc, xml, "[Content_Types].xml", pugi::parse_default)) return types;
  for (pugi::xml_node node : doc.document_element().children()) {
    const std::string_view name = node.name();
    if (name == "Default") {
      types.defaults_.emplace_back(Lower(node.attribute("Extension").value()), node.attribute("ContentType").value());
    } else if (name == "Override") {
      std::string_view part = node.attribute("PartName").value();
      if (part.starts_with('/')) part.remove_prefix(1);
      types.overrides_.emplace_back(Lower(part), node.attribute("ContentType").value());
    }
  }
  return types;
}

std::string TContentTypes::Of(std::string_view partName) const {
  if (partName.starts_with('/')) partName.remove_prefix(1);
  const std::string part = Lower(partName);
  // Overrides win over defaults. With duplicates, the first entry listed wins.
  for (const auto& [name, type] : overrides_)
    if (name == part) return type;
  // "xl/media/image1.PNG" yields "png"; a name with no dot has no type.
  const std::size_t dot = part.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = part.substr(dot + 1);
  for (const auto& [name, type] : defaults_)
    if (name == extension) return type;
  return {};
}
