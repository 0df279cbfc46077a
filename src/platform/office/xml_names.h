// Namespace-aware names on pugixml, private to the office layer (only its .cpp files include this).
//
// pugixml sees "w:tbl" as a plain name. Word, LibreOffice and the strict form of the format bind
// different prefixes and namespace URIs, and Word declares some namespaces (a:, pic:) on inner
// elements, so an element is matched by its local name and the URI its prefix is bound to in
// scope.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

enum class TNs {
  W,    // WordprocessingML main
  R,    // relationships (r:id, r:embed)
  A,    // DrawingML main (a:blip)
  V,    // VML (v:imagedata)
  O,    // Office VML extensions (o:relid)
  Wp,   // Word drawing placement (wp:inline, wp:anchor)
  Mc,   // markup compatibility (mc:AlternateContent)
  S,    // SpreadsheetML main
};

std::string_view LocalName(std::string_view qualifiedName);
// True for an element of that namespace with that local name.
bool IsElement(pugi::xml_node node, TNs ns, std::string_view local);
// The first child element / attribute matching, or an empty handle.
pugi::xml_node ChildElement(pugi::xml_node node, TNs ns, std::string_view local);
pugi::xml_attribute AttributeNs(pugi::xml_node node, TNs ns, std::string_view local);
// The prefix ("w:", or "" for a default namespace) bound to the namespace at `scope`, for
// naming new elements the way the document already does; `fallback` when nothing is bound.
std::string PrefixOf(pugi::xml_node scope, TNs ns, std::string_view fallback);

// Parse options for parts that are written back: whitespace-only text (a blank in a w:t) and
// the XML declaration are kept.
constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
// Serialises a parsed part as it came (no added indentation).
std::string SaveXml(const pugi::xml_document& doc);
