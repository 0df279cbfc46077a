/*
 * Brings a package part to UTF-8 and measures it with a quick text scan against a node and depth
 * budget before pugixml builds anything. LoadXmlPart runs the steps in that order. XmlAsUtf8
 * detects UTF-16 from the first bytes, or otherwise reads the declared encoding, and converts into
 * a string the caller holds when needed. CheckXmlPart calls MeasureXml and subtracts the part's
 * nodes from the budget. ParseUtf8Xml parses the text as UTF-8 and rewrites the kept declaration
 * to name UTF-8.
 */
#include "platform/office/xml_part.h"

#include <cctype>
#include <cstring>

#include "platform/office/office_error.h"
#include "platform/text/encoding.h"

namespace {

// The position just past `end` searched from `from`, or the end of the text.
std::size_t After(std::string_view xml, std::size_t from, std::string_view end) {
  // An unterminated construct runs to the end of the text, so every step of the scan advances and
  // the scan finishes.
  const std::size_t at = xml.find(end, from);
  return at == std::string_view::npos ? xml.size() : at + end.size();
}

// The encoding a declaration at the start names ("" when none is named), lower-cased.
std::string DeclaredEncoding(std::string_view xml) {
  if (!xml.starts_with("<?xml")) return {};
  // Only the text before "?>" is searched, so an "encoding" later in the document is ignored. With
  // no "?>", npos takes the whole text.
  const std::string_view declaration = xml.substr(0, xml.find("?>"));
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  // The value may use either quote, and the closing quote must match the opening one. Example:
  // encoding='Windows-1251' gives "windows-1251".
  const std::size_t open = declaration.find_first_of("\"'", key);
  if (open == std::string_view::npos) return {};
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return {};
  std::string name(declaration.substr(open + 1, close - open - 1));
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string Utf16PartToUtf8(std::string_view bytes, bool bigEndian) {
  // Halving the size drops an odd trailing byte.
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
    // Example: the bytes 3C 00 read little-endian give u'<' (0x003C).
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return Utf16ToUtf8(text);
}

}  // namespace

std::string_view XmlAsUtf8(std::string_view xml, std::string& converted, const std::string& part) {
  // UTF-16, with its byte order mark or without (then the declaration's "<?" tells the order).
  const bool little = xml.starts_with("\xFF\xFE") || xml.starts_with(std::string_view("<\0?\0", 4));
  const bool big = xml.starts_with("\xFE\xFF") || xml.starts_with(std::string_view("\0<\0?", 4));
  if (little || big) {
    // The mark is skipped. Without a mark, conversion starts at the first byte, which is the '<'
    // of the declaration.
    const bool mark = xml.starts_with("\xFF\xFE") || xml.starts_with("\xFE\xFF");
    converted = Utf16PartToUtf8(xml.substr(mark ? 2 : 0), big);
    return converted;
  }
  // A UTF-8 byte order mark is skipped only for reading the declaration; the text returned still
  // carries it.
  const std::string encoding = DeclaredEncoding(xml.starts_with("\xEF\xBB\xBF") ? xml.substr(3) : xml);
  // An empty name means there is no declaration, or no encoding in it, and the text is taken as
  // UTF-8.
  if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" ||
      encoding == "ascii" || encoding == "utf-16")  // "utf-16" written over UTF-8 bytes: the bytes win
    return xml;
  if (encoding == "windows-1251" || encoding == "cp1251" || encoding == "x-cp1251") {
    converted = Cp1251ToUtf8(xml);
    return converted;
  }
  if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "iso_8859-1") {
    converted.clear();
    // Each byte is appended as the code point of its own value, so byte 0xE9 becomes U+00E9.
    for (const char c : xml) AppendCodePoint(converted, static_cast<unsigned char>(c));
    return converted;
  }
  // Any other declared encoding is refused as Damaged, with a message naming the part and the
  // encoding.
  ThrowOpenError(TOfficeFault::Damaged, "часть " + part + " записана в кодировке " + encoding +
                                            ", которую программа не читает (нужна UTF-8, UTF-16 или windows-1251)");
}

TXmlShape MeasureXml(std::string_view xml, int maxDepth, std::size_t maxNodes) {
  TXmlShape shape;
  int depth = 0;
  std::size_t i = 0;
  const std::size_t n = xml.size();
  // The node cap is checked once per step, so Nodes may pass maxNodes by one tag's attributes. It
  // still ends above the cap, which is what CheckXmlPart tests.
  while (i < n && shape.Nodes <= maxNodes) {
    if (xml[i] != '<') {
      // A text between tags is one node (whitespace-only ones too: the parts keep them).
      const void* next = std::memchr(xml.data() + i, '<', n - i);
      i = next ? std::size_t(static_cast<const char*>(next) - xml.data()) : n;
      // Text outside the root element (depth 0) is not counted.
      if (depth > 0) ++shape.Nodes;
      continue;
    }
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<!--")) {
      // Comments and processing instructions are skipped without counting; a CDATA section counts
      // as one node.
      i = After(xml, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = After(xml, i + 9, "]]>");
      ++shape.Nodes;
    } else if (rest.starts_with("<?")) {
      i = After(xml, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      // A document type declaration; an internal subset ends with "]>".
      const std::size_t close = xml.find('>', i);
      const std::size_t bracket = xml.find('[', i);
      // A '[' before the first '>' opens an internal subset. Its inner '>' characters are passed
      // over by searching for "]>" instead.
      i = bracket != std::string_view::npos && bracket < close ? After(xml, bracket, "]>") : After(xml, i, ">");
    } else if (rest.starts_with("</")) {
      // Depth never drops below zero, so stray end tags cannot offset later nesting.
      if (depth > 0) --depth;
      i = After(xml, i + 2, ">");
    } else {
      // A start tag: its attributes are the '=' outside quoted values; '>' may stand inside one.
      ++shape.Nodes;
      std::size_t j = i + 1;
      char quote = 0;
      bool selfClosing = false;
      for (; j < n; ++j) {
        const char c = xml[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          // Each '=' outside quotes counts as one attribute, namespace declarations included.
          // Example: <p a="1" b='>'> counts three nodes, and the quoted '>' does not end the tag.
          ++shape.Nodes;
        } else if (c == '>') {
          // A self-closing tag adds no depth, because no end tag will follow it.
          selfClosing = xml[j - 1] == '/';
          break;
        }
      }
      // An unterminated tag ends the scan at the end of the text.
      i = j < n ? j + 1 : n;
      if (!selfClosing) {
        ++depth;
        if (depth > shape.Depth) shape.Depth = depth;
        // The scan stops at the first level past maxDepth, so Depth is at most maxDepth + 1.
        if (depth > maxDepth) {
          shape.TooDeep = true;
          break;
        }
      }
    }
  }
  return shape;
}

void CheckXmlPart(std::string_view xml, const std::string& part, TXmlBudget& budget) {
  const TXmlShape shape = MeasureXml(xml, budget.MaxDepth, budget.NodesLeft);
  if (shape.TooDeep)
    ThrowOpenError(TOfficeFault::Damaged, "часть " + part + " повреждена: элементы вложены глубже " +
                                              std::to_string(budget.MaxDepth) + " уровней");
  // When NodesLeft is zero, any part with a counted node is refused.
  if (shape.Nodes > budget.NodesLeft)
    ThrowOpenError(TOfficeFault::TooLarge, "часть " + part + " слишком велика: больше " +
                                               std::to_string(budget.NodesLeft) + " элементов");
  // The budget is charged only after both checks pass, so a refused part leaves it unchanged. A
  // budget shared across parts caps their total.
  budget.NodesLeft -= shape.Nodes;
}

pugi::xml_parse_result ParseUtf8Xml(pugi::xml_document& doc, std::string_view utf8, unsigned options) {
  // encoding_utf8 overrides whatever the declaration names, because the bytes are already UTF-8.
  const pugi::xml_parse_result parsed = doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  const pugi::xml_node first = doc.first_child();
  // A declaration node exists only when options include parse_declaration. Otherwise the first
  // child is the root and nothing is changed.
  if (first.type() == pugi::node_declaration)
    if (pugi::xml_attribute encoding = first.attribute("encoding")) encoding.set_value("UTF-8");
  return parsed;
}

pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   TXmlBudget& budget, unsigned options) {
  // load_buffer copies the text, so this local string may go away once parsing returns.
  std::string converted;
  const std::string_view utf8 = XmlAsUtf8(xml, converted, part);
  // The check runs on the converted text, so a UTF-16 part is measured as the UTF-8 that will
  // actually be parsed.
  CheckXmlPart(utf8, part, budget);
  return ParseUtf8Xml(doc, utf8, options);
}

pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   unsigned options) {
  // Each call gets a fresh default budget, so the node cap applies to this part alone.
  TXmlBudget budget;
  return LoadXmlPart(doc, xml, part, budget, options);
}
