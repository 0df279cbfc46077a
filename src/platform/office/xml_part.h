// Parsing an XML part of a package with limits, private to the office layer (only its .cpp files
// include this).
//
// A part may be hostile: a million nested wrappers, or a hundred megabytes of empty elements.
// Before pugixml builds anything, one pass over the text measures how deep its elements nest and
// how many nodes (elements, attributes, texts) it would build; past a limit the part is refused
// with an OfficeError, so that neither the parser nor the recursive readers above it run out of
// stack, time or memory. The pass costs about a memcpy of the part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/office/xml_names.h"

struct TXmlBudget {
  // Elements nested deeper than this are refused; Word's own documents stay far below
  // (a picture inside nested tables is some 40 levels deep).
  int MaxDepth = 256;
  // Nodes that every part parsed against this budget may build together: a pugixml node is
  // some 64 bytes, so four million cost about 250 MB.
  std::size_t NodesLeft = 4'000'000;
};

struct TXmlShape {
  int Depth = 0;           // the deepest element nesting
  std::size_t Nodes = 0;   // elements, attributes and texts
  bool TooDeep = false;    // the scan stopped at MaxDepth + 1
};

// The shape of the text, the scan stopping as soon as the depth passes `maxDepth` or the nodes
// pass `maxNodes`. Malformed text is measured as far as it goes (the parser reports it).
TXmlShape MeasureXml(std::string_view xml, int maxDepth, std::size_t maxNodes);

// The part's text as UTF-8: as it is when it is UTF-8 (or plain ASCII), otherwise converted into
// `converted` from UTF-16 (with or without a byte order mark), or from what its declaration names:
// windows-1251 or ISO-8859-1. Throws OfficeError (Damaged) for any other declared encoding.
// Malformed UTF-8 is left as it is, for the reader of the text to report.
std::string_view XmlAsUtf8(std::string_view xml, std::string& converted, const std::string& part);

// Parses text that is UTF-8 (what XmlAsUtf8 gives) as UTF-8, whatever its declaration names, and
// makes the declaration kept in the tree name UTF-8: the part is saved in UTF-8, and a declaration
// still naming windows-1251 or UTF-16 would make every reader misread the saved bytes.
pugi::xml_parse_result ParseUtf8Xml(pugi::xml_document& doc, std::string_view utf8, unsigned options = kXmlParseOptions);

// Measures the part against the budget and charges the budget with its nodes. Throws OfficeError
// with the opening prefix naming the part (UTF-8 `part`): Damaged when it nests too deep,
// TooLarge when it holds more nodes than the budget has left.
void CheckXmlPart(std::string_view xml, const std::string& part, TXmlBudget& budget);
// XmlAsUtf8, CheckXmlPart, then parses the part with `options`. Returns pugixml's result for the caller to
// judge a parse error.
pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   TXmlBudget& budget, unsigned options = kXmlParseOptions);
// The same against a budget of its own, for small parts read on their own (relationships).
pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   unsigned options = kXmlParseOptions);
