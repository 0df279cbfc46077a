/*
 * Matches elements and attributes by local name plus the namespace URI their prefix is bound to in
 * scope, rather than by the literal prefix text. UrisOf gives each namespace a transitional URI
 * and, where there is one, a strict URI, and IsUriOf accepts either. IsElement, ChildElement and
 * AttributeNs split a name with LocalName and PrefixPart, then resolve the prefix by walking xmlns
 * attributes outward through the ancestors. PrefixOf walks the same chain the other way, from a
 * URI to a prefix. SaveXml writes a tree back without indentation.
 */
#include "platform/office/xml_names.h"

#include <cstring>
#include <sstream>

namespace {

struct TNamespaceUris {
  const char* Transitional;
  const char* Strict;
};

// A null Strict marks a namespace with only one URI. The final return is reached only for a value
// outside the listed cases.
TNamespaceUris UrisOf(TNs ns) {
  switch (ns) {
    case TNs::W:
      return {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
              "http://purl.oclc.org/ooxml/wordprocessingml/main"};
    case TNs::R:
      return {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
              "http://purl.oclc.org/ooxml/officeDocument/relationships"};
    case TNs::A:
      return {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"};
    case TNs::V: return {"urn:schemas-microsoft-com:vml", nullptr};
    case TNs::O: return {"urn:schemas-microsoft-com:office:office", nullptr};
    case TNs::Wp:
      return {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
              "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"};
    case TNs::Mc: return {"http://schemas.openxmlformats.org/markup-compatibility/2006", nullptr};
    case TNs::S:
      return {"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
              "http://purl.oclc.org/ooxml/spreadsheetml/main"};
  }
  return {"", nullptr};
}

bool IsUriOf(const char* uri, TNs ns) {
  const TNamespaceUris uris = UrisOf(ns);
  // Strict is tested for null before strcmp, because V, O and Mc have none.
  return std::strcmp(uri, uris.Transitional) == 0 || (uris.Strict && std::strcmp(uri, uris.Strict) == 0);
}

// The URI bound to a prefix ("" = default namespace) at `node`, or null.
const char* UriOfPrefix(pugi::xml_node node, std::string_view prefix) {
  // Example: prefix "w" looks for "xmlns:w". The nearest declaration walking upward wins, and the
  // loop ends when parent() gives an empty node.
  std::string attributeName = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (; node; node = node.parent())
    if (pugi::xml_attribute a = node.attribute(attributeName.c_str())) return a.value();
  return nullptr;
}

std::string_view PrefixPart(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  // An unprefixed name gives an empty view, which UriOfPrefix reads as the default namespace.
  return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

}  // namespace

std::string_view LocalName(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.find(':');
  // The text after the first colon: "w:tbl" gives "tbl", and "tbl" stays as it is.
  return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool IsElement(pugi::xml_node node, TNs ns, std::string_view local) {
  // Text, comment and declaration nodes are rejected before their names are examined.
  if (node.type() != pugi::node_element) return false;
  const std::string_view name = node.name();
  if (LocalName(name) != local) return false;
  // An unprefixed element takes the default namespace. With no binding in scope it matches no
  // namespace at all.
  const char* uri = UriOfPrefix(node, PrefixPart(name));
  return uri && IsUriOf(uri, ns);
}

pugi::xml_node ChildElement(pugi::xml_node node, TNs ns, std::string_view local) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (IsElement(child, ns, local)) return child;
  return {};
}

pugi::xml_attribute AttributeNs(pugi::xml_node node, TNs ns, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    const std::string_view prefix = PrefixPart(name);
    // An attribute without a prefix is in no namespace.
    if (prefix.empty() || prefix == "xmlns" || LocalName(name) != local) continue;
    // The prefix is resolved from the attribute's own element, so a binding declared there or on
    // any ancestor counts.
    const char* uri = UriOfPrefix(node, prefix);
    if (uri && IsUriOf(uri, ns)) return a;
  }
  return {};
}

std::string PrefixOf(pugi::xml_node scope, TNs ns, std::string_view fallback) {
  // The innermost scope is searched first, so the first matching declaration found on the way up
  // is the one returned.
  for (pugi::xml_node node = scope; node; node = node.parent())
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (name == "xmlns" && IsUriOf(a.value(), ns)) return "";
      // substr(6) drops "xmlns:", so "xmlns:w" yields "w:", with the colon ready to put in front
      // of a local name.
      if (name.starts_with("xmlns:") && IsUriOf(a.value(), ns)) return std::string(name.substr(6)) + ":";
    }
  return std::string(fallback);
}

std::string SaveXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // format_raw adds no newlines or indentation. format_no_declaration stops pugixml from adding a
  // declaration of its own, while a declaration kept in the tree is still written.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}
