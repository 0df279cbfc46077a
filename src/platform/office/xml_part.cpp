#include "platform/office/xml_part.h"

#include <cstring>

#include "platform/office/office_error.h"
#include "platform/text/encoding.h"

namespace {

// The position just past `end` searched from `from`, or the end of the text.
std::size_t After(std::string_view xml, std::size_t from, std::string_view end) {
  const std::size_t at = xml.find(end, from);
  return at == std::string_view::npos ? xml.size() : at + end.size();
}

}  // namespace

TXmlShape MeasureXml(std::string_view xml, int maxDepth, std::size_t maxNodes) {
  TXmlShape shape;
  int depth = 0;
  std::size_t i = 0;
  const std::size_t n = xml.size();
  while (i < n && shape.Nodes <= maxNodes) {
    if (xml[i] != '<') {
      // A text between tags is one node (whitespace-only ones too: the parts keep them).
      const void* next = std::memchr(xml.data() + i, '<', n - i);
      i = next ? std::size_t(static_cast<const char*>(next) - xml.data()) : n;
      if (depth > 0) ++shape.Nodes;
      continue;
    }
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<!--")) {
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
      i = bracket != std::string_view::npos && bracket < close ? After(xml, bracket, "]>") : After(xml, i, ">");
    } else if (rest.starts_with("</")) {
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
          ++shape.Nodes;
        } else if (c == '>') {
          selfClosing = xml[j - 1] == '/';
          break;
        }
      }
      i = j < n ? j + 1 : n;
      if (!selfClosing) {
        ++depth;
        if (depth > shape.Depth) shape.Depth = depth;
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
  if (shape.Nodes > budget.NodesLeft)
    ThrowOpenError(TOfficeFault::TooLarge, "часть " + part + " слишком велика: больше " +
                                               std::to_string(budget.NodesLeft) + " элементов");
  budget.NodesLeft -= shape.Nodes;
}

pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   TXmlBudget& budget, unsigned options) {
  CheckXmlPart(xml, part, budget);
  return doc.load_buffer(xml.data(), xml.size(), options);
}

pugi::xml_parse_result LoadXmlPart(pugi::xml_document& doc, std::string_view xml, const std::string& part,
                                   unsigned options) {
  TXmlBudget budget;
  return LoadXmlPart(doc, xml, part, budget, options);
}
