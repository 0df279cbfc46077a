/*
 * Reads a relationships part into a list of id, type and target, resolving each internal target
 * against the folder of the part that owns the relationships, so callers get package part names
 * directly. Both lookups scan the list and return the first match, so a repeated id or type yields
 * its earliest entry. RelationshipsPartOf also names the part when its XML is loaded, and
 * ResolvePartName is the path arithmetic behind every internal target.
 */
#include "platform/office/relationships.h"

#include "platform/office/xml_part.h"

const TRelationship* TRelationships::ById(std::string_view id) const {
  for (const TRelationship& r : Items)
    if (r.Id == id) return &r;
  return nullptr;
}

const TRelationship* TRelationships::OfType(std::string_view kind) const {
  for (const TRelationship& r : Items)
    if (r.Type.size() > kind.size() && r.Type.ends_with(kind) && r.Type[r.Type.size() - kind.size() - 1] == '/')
      return &r;
  return nullptr;
}

std::string RelationshipsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string> segments;
  if (!target.starts_with('/')) {
    // The folder is everything before the last '/'; a source part with no '/', such as the empty
    // name used for the package's own relationships, starts from no segments.
    std::string_view folder = sourcePart.substr(0, sourcePart.rfind('/') == std::string_view::npos
                                                       ? 0 : sourcePart.rfind('/'));
    while (!folder.empty()) {
      const std::size_t slash = folder.find('/');
      segments.emplace_back(folder.substr(0, slash));
      folder = slash == std::string_view::npos ? "" : folder.substr(slash + 1);
    }
  }
  while (!target.empty()) {
    const std::size_t slash = target.find('/');
    const std::string_view segment = target.substr(0, slash);
    // Stepping above the root is dropped rather than failing: "../../x" from "word/document.xml"
    // pops "word", ignores the second "..", and gives "x"; empty and "." segments vanish too.
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    target = slash == std::string_view::npos ? "" : target.substr(slash + 1);
  }
  std::string result;
  for (const std::string& s : segments) result += (result.empty() ? "" : "/") + s;
  return result;
}

TRelationships ParseRelationships(std::string_view xml, std::string_view sourcePart) {
  TRelationships result;
  pugi::xml_document doc;
  if (!LoadXmlPart(doc, xml, sourcePart.empty() ? "_rels/.rels" : RelationshipsPartOf(sourcePart), pugi::parse_default))
    return result;
  for (pugi::xml_node node : doc.document_element().children("Relationship")) {
    TRelationship r;
    r.Id = node.attribute("Id").value();
    r.Type = node.attribute("Type").value();
    r.External = std::string_view(node.attribute("TargetMode").value()) == "External";
    r.Target = r.External ? node.attribute("Target").value()
                          : ResolvePartName(sourcePart, node.attribute("Target").value());
    result.Items.push_back(std::move(r));
  }
  return result;
}
