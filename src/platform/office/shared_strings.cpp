/*
 * Holds the shared-string table twice: as the pugixml document that is written back, and as a
 * vector of flattened texts for index lookups, with a map from plain texts to their indices for
 * reuse. Parse rebuilds both from a part, Add appends to both in step, and Xml refreshes the
 * counts before serialising, so an index handed out by Add stays equal to the position of its si
 * element.
 */
#include "platform/office/shared_strings.h"

#include "platform/office/xml_names.h"
#include "platform/office/xml_part.h"

struct TSharedStrings::TXml {
  pugi::xml_document doc;
};

namespace {

const std::string kEmpty;
constexpr const char* kEmptyTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\" uniqueCount=\"0\"/>";

// The text of a string item: its t, or the t of each of its runs; phonetic hints left out.
std::string ItemText(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node child : item.children()) {
    if (IsElement(child, TNs::S, "t")) text += child.text().get();
    else if (IsElement(child, TNs::S, "r")) text += ChildElement(child, TNs::S, "t").text().get();
  }
  return text;
}

}  // namespace

// Starts from an empty table so that Add and Xml work without a prior Parse.
TSharedStrings::TSharedStrings() : xml_(std::make_unique<TXml>()) {
  xml_->doc.load_string(kEmptyTable, kXmlParseOptions);
}
TSharedStrings::TSharedStrings(TSharedStrings&&) noexcept = default;
TSharedStrings& TSharedStrings::operator=(TSharedStrings&&) noexcept = default;
TSharedStrings::~TSharedStrings() = default;

bool TSharedStrings::Parse(std::string_view xml) {
  texts_.clear();
  plain_.clear();
  added_ = 0;
  // On failure the document is reset to an empty table, so a later Add still has an sst root to
  // append to.
  if (!ParseUtf8Xml(xml_->doc, xml) ||
      !IsElement(xml_->doc.document_element(), TNs::S, "sst")) {
    xml_->doc.load_string(kEmptyTable, kXmlParseOptions);
    return false;
  }
  for (pugi::xml_node item : xml_->doc.document_element().children()) {
    if (!IsElement(item, TNs::S, "si")) continue;
    texts_.push_back(ItemText(item));
    // Only items with a direct t are entered as plain, so rich items made of runs are never reused
    // by Add; for a text given twice, emplace keeps the first index.
    if (ChildElement(item, TNs::S, "t")) plain_.emplace(texts_.back(), int(texts_.size()) - 1);
  }
  return true;
}

const std::string& TSharedStrings::At(int index) const {
  return index >= 0 && index < Size() ? texts_[std::size_t(index)] : kEmpty;
}

int TSharedStrings::Add(std::string_view text) {
  if (auto found = plain_.find(text); found != plain_.end()) return found->second;
  const std::string key(text);
  pugi::xml_node root = xml_->doc.document_element();
  const std::string prefix = PrefixOf(root, TNs::S, "");
  pugi::xml_node t = root.append_child((prefix + "si").c_str()).append_child((prefix + "t").c_str());
  // Blanks at the ends would be dropped by readers without this.
  if (!key.empty() && (key.front() == ' ' || key.back() == ' ' || key.find('\n') != std::string::npos))
    t.append_attribute("xml:space").set_value("preserve");
  t.text().set(key.c_str());
  texts_.push_back(key);
  plain_.emplace(key, Size() - 1);
  ++added_;
  return Size() - 1;
}

std::string TSharedStrings::Xml(int references) const {
  pugi::xml_node root = xml_->doc.document_element();
  auto set = [&](const char* name, int value) {
    pugi::xml_attribute a = root.attribute(name);
    if (!a) a = root.append_attribute(name);
    a.set_value(value);
  };
  set("count", references);
  set("uniqueCount", Size());
  return SaveXml(xml_->doc);
}
