#include "platform/office/word_cell.h"

#include <array>
#include <cstdio>

#include "platform/text/encoding.h"

namespace {

// --- structure ----------------------------------------------------------------------------

// Children of `parent` named `local`, also those inside the wrappers that may stand between a
// body, table or row and its items (block content controls, custom XML).
void CollectThroughWrappers(pugi::xml_node parent, std::string_view local, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (IsElement(child, TNs::W, local)) out.push_back(child);
    else if (IsElement(child, TNs::W, "sdt"))
      CollectThroughWrappers(ChildElement(child, TNs::W, "sdtContent"), local, out);
    else if (IsElement(child, TNs::W, "customXml")) CollectThroughWrappers(child, local, out);
  }
}

// --- reading ------------------------------------------------------------------------------

class TCellReader {
 public:
  TCellContent content;

  // Paragraphs and nested tables of a cell (or of a wrapper inside it).
  void Blocks(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (IsElement(child, TNs::W, "p")) {
        Inline(child);
        content.Text += '\r';
      } else if (IsElement(child, TNs::W, "tbl")) {
        // A nested table reads as Word gives it: each cell's text with its end-of-cell mark,
        // each row ended by an end-of-row mark (CR BEL as well).
        for (pugi::xml_node row : TableRows(child)) {
          for (pugi::xml_node cell : RowCells(row)) {
            Blocks(cell);
            content.Text += '\a';
          }
          content.Text += "\r\a";
        }
      } else if (IsElement(child, TNs::W, "sdt")) {
        Blocks(ChildElement(child, TNs::W, "sdtContent"));
      } else if (IsElement(child, TNs::W, "customXml")) {
        Blocks(child);
      }
    }
  }

 private:
  // The content of a paragraph: runs, possibly inside hyperlinks, content controls, inserted
  // revisions and simple fields.
  void Inline(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (IsElement(child, TNs::W, "r")) {
        Run(child);
      } else if (IsElement(child, TNs::W, "sdt")) {
        Inline(ChildElement(child, TNs::W, "sdtContent"));
      } else if (IsElement(child, TNs::Mc, "AlternateContent")) {
        Inline(ChildElement(child, TNs::Mc, "Choice"));
      } else if (IsElement(child, TNs::W, "hyperlink") || IsElement(child, TNs::W, "smartTag") ||
                 IsElement(child, TNs::W, "ins") || IsElement(child, TNs::W, "moveTo") ||
                 IsElement(child, TNs::W, "fldSimple") || IsElement(child, TNs::W, "customXml") ||
                 IsElement(child, TNs::W, "dir") || IsElement(child, TNs::W, "bdo")) {
        Inline(child);
      }
      // w:del, w:moveFrom (deleted text), w:pPr, bookmarks, comments' marks: nothing to read.
    }
  }

  void Run(pugi::xml_node run) {
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (IsElement(child, TNs::W, "t")) Text(child.text().get());
      else if (IsElement(child, TNs::W, "tab")) content.Text += '\t';
      else if (IsElement(child, TNs::W, "br") || IsElement(child, TNs::W, "cr")) content.Text += '\n';
      else if (IsElement(child, TNs::W, "noBreakHyphen")) content.Text += '-';
      else if (IsElement(child, TNs::W, "sym")) content.Text += '?';
      else if (IsElement(child, TNs::W, "drawing")) Picture(DrawingPicture(child));
      else if (IsElement(child, TNs::W, "pict") || IsElement(child, TNs::W, "object")) {
        // A VML shape counts when it shows a picture (an OLE object's picture included).
        if (pugi::xml_node image = Descendant(child, TNs::V, "imagedata")) Picture(VmlPicture(image));
      } else if (IsElement(child, TNs::Mc, "AlternateContent")) {
        Run(ChildElement(child, TNs::Mc, "Choice"));
      }
      // w:instrText (field codes), w:delText, w:fldChar, w:rPr: not part of the visible text.
    }
  }

  void Text(std::string_view utf8) {
    // Control characters inside text cannot be told from the marks the cell text is built
    // of (CR, BEL, LF, the picture's code 1), so they become '?'; everything else is kept.
    for (char c : utf8)
      content.Text += (static_cast<unsigned char>(c) < 0x20 && c != '\t') ? '?' : c;
  }

  void Picture(TPictureRef ref) {
    content.Text += '\x01';
    ref.CharPosition = int(CharCount(content.Text));
    content.Pictures.push_back(std::move(ref));
  }

  static pugi::xml_node Descendant(pugi::xml_node node, TNs ns, std::string_view local) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (IsElement(child, ns, local)) return child;
      if (pugi::xml_node found = Descendant(child, ns, local)) return found;
    }
    return {};
  }

  static TPictureRef DrawingPicture(pugi::xml_node drawing) {
    TPictureRef ref;
    if (pugi::xml_node blip = Descendant(drawing, TNs::A, "blip")) {
      if (pugi::xml_attribute embed = AttributeNs(blip, TNs::R, "embed")) {
        ref.RelId = embed.value();
      } else if (pugi::xml_attribute link = AttributeNs(blip, TNs::R, "link")) {
        ref.RelId = link.value();
        ref.Linked = true;
      }
    }
    return ref;
  }

  static TPictureRef VmlPicture(pugi::xml_node image) {
    TPictureRef ref;
    pugi::xml_attribute id = AttributeNs(image, TNs::R, "id");
    if (!id) id = AttributeNs(image, TNs::O, "relid");
    ref.RelId = id.value();
    return ref;
  }
};

// --- writing ------------------------------------------------------------------------------

// Paragraphs of the cell itself (not of nested tables), in document order.
void CellParagraphs(pugi::xml_node parent, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (IsElement(child, TNs::W, "p")) out.push_back(child);
    else if (IsElement(child, TNs::W, "sdt")) CellParagraphs(ChildElement(child, TNs::W, "sdtContent"), out);
    else if (IsElement(child, TNs::W, "customXml")) CellParagraphs(child, out);
  }
}

void Runs(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (IsElement(child, TNs::W, "r")) out.push_back(child);
    else if (child.type() == pugi::node_element) Runs(child, out);
  }
}

// Elements that come after w:color inside run properties; Word refuses a file whose run
// properties are out of the schema's order.
constexpr std::array<std::string_view, 21> kAfterColor = {
    "spacing", "w", "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd",
    "fitText", "vertAlign", "rtl", "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath",
    "rPrChange"};

void SetColorIn(pugi::xml_node rPr, const std::string& w, const char* hex) {
  pugi::xml_node color = ChildElement(rPr, TNs::W, "color");
  if (!color) {
    pugi::xml_node before;
    for (pugi::xml_node child = rPr.first_child(); child && !before; child = child.next_sibling())
      for (std::string_view name : kAfterColor)
        if (IsElement(child, TNs::W, name)) {
          before = child;
          break;
        }
    color = before ? rPr.insert_child_before((w + "color").c_str(), before) : rPr.append_child((w + "color").c_str());
  }
  // A theme colour would win over the value.
  for (const char* name : {"themeColor", "themeTint", "themeShade"})
    if (pugi::xml_attribute a = AttributeNs(color, TNs::W, name)) color.remove_attribute(a);
  pugi::xml_attribute val = AttributeNs(color, TNs::W, "val");
  if (!val) val = color.append_attribute((w + "val").c_str());
  val.set_value(hex);
}

pugi::xml_node RunProperties(pugi::xml_node run, const std::string& w) {
  pugi::xml_node rPr = ChildElement(run, TNs::W, "rPr");
  return rPr ? rPr : run.prepend_child((w + "rPr").c_str());
}

// The paragraph mark's run properties, placed before a section break or a revision record.
pugi::xml_node MarkProperties(pugi::xml_node paragraph, const std::string& w) {
  pugi::xml_node pPr = ChildElement(paragraph, TNs::W, "pPr");
  if (!pPr) pPr = paragraph.prepend_child((w + "pPr").c_str());
  if (pugi::xml_node rPr = ChildElement(pPr, TNs::W, "rPr")) return rPr;
  pugi::xml_node before = ChildElement(pPr, TNs::W, "sectPr");
  if (!before) before = ChildElement(pPr, TNs::W, "pPrChange");
  return before ? pPr.insert_child_before((w + "rPr").c_str(), before) : pPr.append_child((w + "rPr").c_str());
}

void AppendText(pugi::xml_node run, const std::string& w, std::string_view text) {
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    pugi::xml_node t = run.append_child((w + "t").c_str());
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(piece.c_str());
    piece.clear();
  };
  for (char c : text) {
    if (c == '\n' || c == '\v') {
      flush();
      run.append_child((w + "br").c_str());
    } else if (c == '\t') {
      flush();
      run.append_child((w + "tab").c_str());
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      piece += c;
    }
  }
  flush();
}

}  // namespace

std::vector<pugi::xml_node> BodyTables(pugi::xml_node body) {
  std::vector<pugi::xml_node> tables;
  CollectThroughWrappers(body, "tbl", tables);
  return tables;
}

std::vector<pugi::xml_node> TableRows(pugi::xml_node table) {
  std::vector<pugi::xml_node> rows;
  CollectThroughWrappers(table, "tr", rows);
  return rows;
}

std::vector<pugi::xml_node> RowCells(pugi::xml_node row) {
  std::vector<pugi::xml_node> cells;
  CollectThroughWrappers(row, "tc", cells);
  return cells;
}

bool IsVerticalContinuation(pugi::xml_node cell) {
  pugi::xml_node merge = ChildElement(ChildElement(cell, TNs::W, "tcPr"), TNs::W, "vMerge");
  if (!merge) return false;
  const std::string_view value = AttributeNs(merge, TNs::W, "val").value();
  return value != "restart";
}

TCellContent CellContent(pugi::xml_node cell) {
  TCellReader reader;
  reader.Blocks(cell);
  // Paragraphs end with CR; the last one's CR is followed by the end-of-cell BEL. A cell
  // without any paragraph (invalid, but seen) still reads as an empty cell.
  if (reader.content.Text.empty()) reader.content.Text = "\r";
  reader.content.Text += '\a';
  return std::move(reader.content);
}

void SetCellText(pugi::xml_node cell, std::string_view text) {
  if (text.ends_with("\r\a")) text.remove_suffix(2);
  const std::string w = PrefixOf(cell, TNs::W, "w:");
  std::vector<pugi::xml_node> paragraphs;
  CellParagraphs(cell, paragraphs);
  // Copies of the first paragraph's and the first run's properties, kept while the cell is emptied.
  pugi::xml_document keptParagraph, keptRun;
  if (!paragraphs.empty())
    if (pugi::xml_node pPr = ChildElement(paragraphs.front(), TNs::W, "pPr")) keptParagraph.append_copy(pPr);
  std::vector<pugi::xml_node> runs;
  Runs(cell, runs);
  for (pugi::xml_node run : runs)
    if (pugi::xml_node rPr = ChildElement(run, TNs::W, "rPr")) {
      keptRun.append_copy(rPr);
      break;
    }
  const pugi::xml_node pPr = keptParagraph.first_child();
  const pugi::xml_node rPr = keptRun.first_child();
  for (pugi::xml_node child = cell.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (!IsElement(child, TNs::W, "tcPr")) cell.remove_child(child);
    child = next;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\r', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    pugi::xml_node p = cell.append_child((w + "p").c_str());
    if (pPr) p.append_copy(pPr);
    if (!line.empty()) {
      pugi::xml_node r = p.append_child((w + "r").c_str());
      if (rPr) r.append_copy(rPr);
      AppendText(r, w, line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

void SetCellColor(pugi::xml_node cell, TWinColor color) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", unsigned(color.Value & 255),
                unsigned((color.Value >> 8) & 255), unsigned((color.Value >> 16) & 255));
  const std::string w = PrefixOf(cell, TNs::W, "w:");
  std::vector<pugi::xml_node> runs;
  Runs(cell, runs);
  for (pugi::xml_node run : runs) SetColorIn(RunProperties(run, w), w, hex);
  std::vector<pugi::xml_node> paragraphs;
  CellParagraphs(cell, paragraphs);
  for (pugi::xml_node p : paragraphs) SetColorIn(MarkProperties(p, w), w, hex);
}
