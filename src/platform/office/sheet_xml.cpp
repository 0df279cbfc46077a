/*
 * Reads a worksheet part into TWorksheet's rows, cells, merged ranges and column spans while
 * keeping the parsed document for everything else, and writes it back by serialising that document
 * with a marker inside sheetData and splicing the rows in as text. Reading resolves shared and
 * inline strings, expands shared formulas from their first cell, and sorts rows or cells only when
 * the file had them out of order. Writing rebuilds cols and mergeCells, updates dimension and may
 * append texts to the shared-string table. ShiftRanges moves the ranges and formulas of
 * conditional formatting, filters, validations and hyperlinks after a grid change.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "platform/office/office_error.h"
#include "platform/office/workbook_impl.h"
#include "platform/office/xml_part.h"
#include "platform/text/encoding.h"

namespace {

// The text of an inline string: its t, or the t of each of its runs.
std::string InlineText(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node child : item.children()) {
    if (IsElement(child, TNs::S, "t")) text += child.text().get();
    else if (IsElement(child, TNs::S, "r")) text += ChildElement(child, TNs::S, "t").text().get();
  }
  return text;
}

// Elements that come before mergeCells in a worksheet.
constexpr const char* kBeforeMerges[] = {"sheetData", "sheetCalcPr", "sheetProtection", "protectedRanges",
                                         "scenarios", "autoFilter", "sortState", "dataConsolidate",
                                         "customSheetViews"};

// The next sibling is taken before removing, since a removed node can no longer lead on to the
// rest of the list.
void RemoveChildren(pugi::xml_node parent, std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (IsElement(child, TNs::S, local)) parent.remove_child(child);
    child = next;
  }
}

// Cells in the order of their columns; of a column given twice, the later cell.
template <class TCells>
void PutInOrder(TCells& cells) {
  // stable_sort keeps cells of the same column in file order, so the last of each run is the one
  // given later; columns 3, 1, 3 sort to 1, 3, 3 and keep 1 and the second 3.
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.Column < b.Column; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && cells[i + 1].Column == cells[i].Column) continue;
    if (kept != i) cells[kept] = std::move(cells[i]);
    ++kept;
  }
  cells.erase(cells.begin() + std::ptrdiff_t(kept), cells.end());
}

}  // namespace

// Only an XML error or a root that is not a worksheet throws Damaged; rows, cells, merges and
// spans that are malformed are skipped rather than reported.
void TSheetXml::Read(TWorksheet& sheet, std::string_view xml, const TSharedStrings& strings) {
  pugi::xml_document& doc = sheet.xml_->doc;
  const pugi::xml_parse_result parsed = ParseUtf8Xml(doc, xml);
  if (!parsed)
    ThrowOpenError(TOfficeFault::Damaged, "часть " + sheet.part_ +
                                              " повреждена (ошибка XML в позиции " + std::to_string(parsed.offset) + ")");
  const pugi::xml_node root = doc.document_element();
  if (!IsElement(root, TNs::S, "worksheet"))
    ThrowOpenError(TOfficeFault::Damaged, "в части " + sheet.part_ + " нет листа");
  struct TSharedFormula {
    int Row, Column;
    std::string Text;
  };
  // Masters of shared formulas by their si, with the row and column of the cell that gave the
  // text, so later cells of the group can move that text by their own offset.
  std::map<std::string, TSharedFormula> shared;
  int nextRow = 1;
  bool rowsInOrder = true;
  for (pugi::xml_node row : ChildElement(root, TNs::S, "sheetData").children()) {
    if (!IsElement(row, TNs::S, "row")) continue;
    // A row without r takes the number after the previous row; a row outside 1 to kMaxSheetRows is
    // skipped but still advances that count.
    const int r = row.attribute("r") ? row.attribute("r").as_int() : nextRow;
    nextRow = r + 1;
    if (r < 1 || r > kMaxSheetRows) continue;
    // Rows come in order as a rule; others are put in order once, when all are read (putting
    // each in its place would take time growing with the square of a hostile file's rows).
    if (!sheet.rows_.empty() && sheet.rows_.back().Row >= r) rowsInOrder = false;
    TWorksheet::TStoredRow& stored = sheet.rows_.emplace_back(TWorksheet::TStoredRow{r, {}, {}});
    bool cellsInOrder = true;
    for (pugi::xml_attribute a : row.attributes()) {
      const std::string_view name = a.name();
      // r is rewritten from Row on saving and spans is dropped; every other attribute is kept as
      // text and written back unchanged.
      if (name != "r" && name != "spans") stored.Attributes.emplace_back(a.name(), a.value());
    }
    int nextColumn = 1;
    for (pugi::xml_node c : row.children()) {
      if (!IsElement(c, TNs::S, "c")) continue;
      // A cell without r follows the previous cell; one whose r does not parse is skipped and
      // leaves the running column as it was, while one past kMaxSheetColumns is skipped after
      // advancing it.
      int column = nextColumn;
      if (pugi::xml_attribute ref = c.attribute("r")) {
        const auto parsedRef = ParseCellName(ref.value());
        if (!parsedRef) continue;
        column = parsedRef->second;
      }
      nextColumn = column + 1;
      if (column > kMaxSheetColumns) continue;
      TWorksheet::TStoredCell cell;
      cell.Column = column;
      // A negative style index counts as 0, no style.
      cell.Style = std::max(0, c.attribute("s").as_int());
      const std::string_view type = c.attribute("t").value();
      const pugi::xml_node v = ChildElement(c, TNs::S, "v");
      if (const pugi::xml_node f = ChildElement(c, TNs::S, "f")) {
        const std::string_view formulaType = f.attribute("t").value();
        if (formulaType == "shared") {
          const std::string index = f.attribute("si").value();
          // The cell that carries the text is the group's master; a later cell of the same si has
          // an empty f and gets the master's text moved, e.g. a master at row 2, column 2 and a
          // cell at row 4, column 2 call MoveFormula with offsets 2 and 0. A cell whose si has no
          // master yet gets no formula.
          if (*f.text().get()) {
            shared[index] = {r, column, f.text().get()};
            cell.Formula.Set(f.text().get());
          } else if (auto master = shared.find(index); master != shared.end()) {
            // A shared formula is its first cell's formula, copied.
            cell.Formula.Set(MoveFormula(master->second.Text, r - master->second.Row, column - master->second.Column));
          }
        } else if (formulaType != "dataTable") {
          cell.Formula.Set(f.text().get());
          if (cell.Formula && formulaType == "array") cell.Formula->ArrayRef = f.attribute("ref").value();
        }
      }
      if (type == "s") {
        // A missing or unreadable index gives -1, which At turns into empty text; SharedIndex
        // keeps the index so saving can reuse it while the text is unchanged.
        const int index = v.text().as_int(-1);
        cell.Kind = TCellKind::Text;
        cell.Text = strings.At(index);
        cell.SharedIndex = index;
      } else if (type == "inlineStr") {
        cell.Kind = TCellKind::Text;
        cell.Text = InlineText(ChildElement(c, TNs::S, "is"));
        cell.Inline = true;
      } else if (type == "str" || type == "d") {
        // A formula's text result; "d" is a date written as ISO text, kept as that text.
        if (v) {
          cell.Kind = TCellKind::Text;
          cell.Text = v.text().get();
        }
      } else if (type == "b") {
        cell.Kind = TCellKind::Boolean;
        // A boolean is stored in Number as exactly 1 or 0.
        cell.Number = v.text().as_int() != 0 ? 1 : 0;
      } else if (type == "e") {
        cell.Kind = TCellKind::Error;
        cell.Text = v.text().get();
      } else if (v) {
        char* end = nullptr;
        const char* text = v.text().get();
        // A value that does not start with a number leaves the cell Empty; anything after a
        // leading number is ignored.
        const double number = std::strtod(text, &end);
        if (end != text) {
          cell.Kind = TCellKind::Number;
          cell.Number = number;
        }
      }
      // Disorder is only noted here, so the common, already sorted file costs no sorting at all.
      if (!stored.Cells.empty() && stored.Cells.back().Column >= column) cellsInOrder = false;
      stored.Cells.push_back(std::move(cell));
    }
    if (!cellsInOrder) PutInOrder(stored.Cells);
  }
  if (!rowsInOrder) {
    // A row given twice is one row: its attributes and cells together, a cell given twice the later.
    std::vector<TWorksheet::TStoredRow>& rows = sheet.rows_;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TWorksheet::TStoredRow& a, const TWorksheet::TStoredRow& b) { return a.Row < b.Row; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Sorted rows with equal numbers are adjacent; each later one is folded into the first kept
      // one, its cells appended after and then ordered, so its cells win on a column clash.
      if (kept > 0 && rows[kept - 1].Row == rows[i].Row) {
        TWorksheet::TStoredRow& into = rows[kept - 1];
        into.Attributes.insert(into.Attributes.end(), rows[i].Attributes.begin(), rows[i].Attributes.end());
        into.Cells.insert(into.Cells.end(), std::make_move_iterator(rows[i].Cells.begin()),
                          std::make_move_iterator(rows[i].Cells.end()));
        PutInOrder(into.Cells);
        continue;
      }
      if (kept != i) rows[kept] = std::move(rows[i]);
      ++kept;
    }
    rows.erase(rows.begin() + std::ptrdiff_t(kept), rows.end());
  }
  for (pugi::xml_node merge : ChildElement(root, TNs::S, "mergeCells").children())
    if (IsElement(merge, TNs::S, "mergeCell"))
      if (auto range = ParseRangeName(merge.attribute("ref").value())) sheet.merges_.push_back(*range);
  // Merged ranges are kept ordered by their last row, ties in file order.
  std::stable_sort(sheet.merges_.begin(), sheet.merges_.end(),
                   [](const TCellRange& a, const TCellRange& b) { return a.LastRow < b.LastRow; });
  for (pugi::xml_node col : ChildElement(root, TNs::S, "cols").children()) {
    if (!IsElement(col, TNs::S, "col")) continue;
    TWorksheet::TColumnSpan span;
    span.Min = col.attribute("min").as_int();
    span.Max = col.attribute("max").as_int();
    // as_int gives 0 for a missing attribute, so a col without min or max is dropped along with
    // spans outside 1 to kMaxSheetColumns or with max before min.
    if (span.Min < 1 || span.Max < span.Min || span.Max > kMaxSheetColumns) continue;
    for (pugi::xml_attribute a : col.attributes()) {
      const std::string_view name = a.name();
      if (name != "min" && name != "max") span.Attributes.emplace_back(a.name(), a.value());
    }
    sheet.columns_.push_back(std::move(span));
  }
}

namespace {

// Text as XML character data (attribute values too): markup characters and control
// characters as references.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  // In text, tab and newline stay as they are and a quote needs no escape; in an attribute every
  // control character becomes a reference, so a newline is written as &#10; and survives a
  // reader's attribute normalisation.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += c;
        break;
      default:
        // The unsigned cast keeps the bytes of UTF-8 sequences, 0x80 and above, out of this test
        // so they pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20 && (attribute || (c != '\t' && c != '\n')))
          out += "&#" + std::to_string(int(c)) + ";";
        else
          out += c;
    }
  }
}

// Stands in the saved document for the rows, which are written as text straight into it: a
// large sheet's rows as DOM nodes would cost more than all the rest of saving.
constexpr std::string_view kRowsMarker = "VESK-SHEET-ROWS-3f9c1e";

}  // namespace

namespace {

// 24 characters hold any long long with its sign, so to_chars always has room here.
void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// to_chars without a precision writes the shortest text that reads back as the same double; 32
// characters hold the longest such form.
void AppendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// "B5" for (5, 2), without a string of its own.
void AppendCellName(std::string& out, int row, int column) {
  // Letters come out least significant first and are written back reversed: column 28 gives 'B',
  // then (28 - 1) / 26 = 1 gives 'A', so "AB"; at most four letters are made.
  char letters[4];
  int n = 0;
  for (; column > 0 && n < 4; column = (column - 1) / 26) letters[n++] = char('A' + (column - 1) % 26);
  while (n > 0) out += letters[--n];
  AppendInt(out, row);
}

}  // namespace

// The tags of the rows' elements with the prefix the document binds to the main namespace
// ("" when it is the default one), made once per sheet written.
struct TSheetXml::TRowTags {
  // Each piece is made so AppendRow only concatenates: Shared, Boolean, Error and Number close the
  // c tag's attributes and open v, ValueClose and FormulaClose also close the cell, and InlineOpen
  // always keeps blanks with xml:space.
  explicit TRowTags(const std::string& s)
      : RowOpen("<" + s + "row r=\""), RowClose("</" + s + "row>"), CellOpen("<" + s + "c r=\""),
        CellClose("</" + s + "c>"), ValueOpen("<" + s + "v>"), ValueClose("</" + s + "v>" + CellClose),
        FormulaOpen("><" + s + "f"), FormulaClose("</" + s + "f>" + CellClose),
        InlineOpen(" t=\"inlineStr\"><" + s + "is><" + s + "t xml:space=\"preserve\">"),
        InlineClose("</" + s + "t></" + s + "is>" + CellClose), Shared(" t=\"s\">" + ValueOpen),
        Boolean(" t=\"b\">" + ValueOpen), Error(" t=\"e\">" + ValueOpen), Number(">" + ValueOpen) {}
  const std::string RowOpen, RowClose, CellOpen, CellClose, ValueOpen, ValueClose, FormulaOpen, FormulaClose,
      InlineOpen, InlineClose, Shared, Boolean, Error, Number;
};

void TSheetXml::AppendRow(std::string& out, const TWorksheet::TStoredRow& row, const TRowTags& tags,
                          TSharedStrings& strings, int& stringReferences) {
  out += tags.RowOpen;
  AppendInt(out, row.Row);
  out += '"';
  for (const auto& [name, value] : row.Attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  out += '>';
  for (const TWorksheet::TStoredCell& cell : row.Cells) {
    // A cell with nothing to write is left out; an empty cell that has a style is written as a
    // self-closing c.
    if (cell.Kind == TCellKind::Empty && !cell.Formula && cell.Style == 0) continue;
    out += tags.CellOpen;
    AppendCellName(out, row.Row, cell.Column);
    out += '"';
    if (cell.Style) {
      out += " s=\"";
      AppendInt(out, cell.Style);
      out += '"';
    }
    if (cell.Formula) {
      // The stored result is left out: it may be stale, and the workbook asks for a recalculation.
      out += tags.FormulaOpen;
      if (!cell.Formula->ArrayRef.empty()) {
        out += " t=\"array\" ref=\"";
        AppendEscaped(out, cell.Formula->ArrayRef, true);
        out += '"';
      }
      out += '>';
      AppendEscaped(out, cell.Formula->Text, false);
      out += tags.FormulaClose;
      continue;
    }
    switch (cell.Kind) {
      case TCellKind::Number:
        out += tags.Number;
        AppendNumber(out, cell.Number);
        break;
      case TCellKind::Text:
        if (cell.Inline) {
          out += tags.InlineOpen;
          AppendEscaped(out, cell.Text, false);
          out += tags.InlineClose;
          continue;
        }
        out += tags.Shared;
        // The text keeps its old index only when the table still has that same text there;
        // otherwise Add finds or appends it. Each shared reference adds one to stringReferences
        // for the table's count.
        AppendInt(out, cell.SharedIndex >= 0 && strings.At(cell.SharedIndex) == cell.Text ? cell.SharedIndex
                                                                                        : strings.Add(cell.Text));
        ++stringReferences;
        break;
      case TCellKind::Boolean:
        out += tags.Boolean;
        out += cell.Number != 0 ? '1' : '0';
        break;
      case TCellKind::Error:
        out += tags.Error;
        AppendEscaped(out, cell.Text, false);
        break;
      // The only kind written self-closed right after its attributes, so it skips ValueClose.
      case TCellKind::Empty:
        out += "/>";
        continue;
    }
    out += tags.ValueClose;
  }
  out += tags.RowClose;
}

// AppendRow may add texts to strings, and stringReferences is only increased here, never reset.
std::string TSheetXml::Write(TWorksheet& sheet, TSharedStrings& strings, int& stringReferences) {
  pugi::xml_node root = sheet.xml_->doc.document_element();
  const std::string s = PrefixOf(root, TNs::S, "");
  pugi::xml_node data = ChildElement(root, TNs::S, "sheetData");
  if (!data) data = root.append_child((s + "sheetData").c_str());
  // sheetData is emptied and given the marker as its only content, so the serialised document has
  // the marker between '>' and '<' exactly where the rows belong.
  data.remove_children();
  data.text().set(std::string(kRowsMarker).c_str());
  RemoveChildren(root, "cols");
  if (!sheet.columns_.empty()) {
    // cols is placed directly before sheetData, where the SpreadsheetML element order puts it.
    pugi::xml_node cols = root.insert_child_before((s + "cols").c_str(), data);
    for (const TWorksheet::TColumnSpan& span : sheet.columns_) {
      pugi::xml_node col = cols.append_child((s + "col").c_str());
      col.append_attribute("min").set_value(span.Min);
      col.append_attribute("max").set_value(span.Max);
      for (const auto& [name, value] : span.Attributes) col.append_attribute(name.c_str()).set_value(value.c_str());
    }
  }
  RemoveChildren(root, "mergeCells");
  if (!sheet.merges_.empty()) {
    // mergeCells goes after the last present element of those that precede it in a worksheet, or
    // after sheetData when none of the others is there.
    pugi::xml_node after = data;
    for (pugi::xml_node child : root.children())
      for (const char* name : kBeforeMerges)
        if (IsElement(child, TNs::S, name)) after = child;
    pugi::xml_node merges = root.insert_child_after((s + "mergeCells").c_str(), after);
    merges.append_attribute("count").set_value(int(sheet.merges_.size()));
    for (const TCellRange& range : sheet.merges_)
      merges.append_child((s + "mergeCell").c_str()).append_attribute("ref").set_value(RangeName(range).c_str());
  }
  if (pugi::xml_node dimension = ChildElement(root, TNs::S, "dimension")) {
    const TCellRange used = sheet.UsedRange();
    // When UsedRange has FirstRow 0 the dimension is written as A1.
    dimension.attribute("ref").set_value(used.FirstRow ? RangeName(used).c_str() : "A1");
  }
  const std::string xml = SaveXml(sheet.xml_->doc);
  // The marker is removed from the kept document straight after serialising, so it does not stay
  // in the sheet's DOM.
  data.remove_children();
  // The search includes the brackets around the marker; when it is not found the save stops with
  // an error rather than writing a sheet without rows.
  const std::size_t marker = xml.find(std::string(">") + std::string(kRowsMarker) + "<");
  if (marker == std::string::npos) ThrowSaveError("не удалось записать строки листа");
  // The rows go straight into the part's text, in place of the marker.
  std::size_t cells = 0;
  for (const TWorksheet::TStoredRow& row : sheet.rows_) cells += row.Cells.size();
  std::string out;
  // The reserve estimates 32 bytes per row and 48 per cell on top of the document; it only avoids
  // regrowth.
  out.reserve(xml.size() + sheet.rows_.size() * 32 + cells * 48);
  // Everything up to and including the '>' before the marker, then the rows, then the rest
  // starting at the '<' after the marker.
  out.append(xml, 0, marker + 1);
  const TRowTags tags(s);
  for (const TWorksheet::TStoredRow& row : sheet.rows_)
    if (!row.Cells.empty() || !row.Attributes.empty()) AppendRow(out, row, tags, strings, stringReferences);
  out.append(xml, marker + 1 + kRowsMarker.size());
  return out;
}

void TSheetXml::ShiftRanges(TWorksheet& sheet, const TGridChange& change) {
  // A report changes rows thousands of times; most sheets hold none of these ranges.
  if (!sheet.xml_->mayHoldRanges) return;
  bool found = false;
  pugi::xml_node root = sheet.xml_->doc.document_element();
  // An element whose range list is deleted whole goes with it.
  auto shift = [&](pugi::xml_node node, const char* attribute) {
    pugi::xml_attribute a = node.attribute(attribute);
    // A node without the attribute is kept as it is.
    if (!a) return true;
    const std::string shifted = ShiftRangeList(a.value(), change);
    if (shifted.empty()) return false;
    a.set_value(shifted.c_str());
    return true;
  };
  // Formulas inside rules and validation items are shifted too, with the sheet's name passed
  // along.
  auto shiftFormulas = [&](pugi::xml_node node) {
    for (pugi::xml_node child : node.children())
      if (IsElement(child, TNs::S, "formula") || IsElement(child, TNs::S, "formula1") ||
          IsElement(child, TNs::S, "formula2"))
        child.text().set(ShiftFormula(child.text().get(), change, true, sheet.name_).c_str());
  };
  // next is read first because the current element may be removed.
  for (pugi::xml_node node = root.first_child(); node;) {
    pugi::xml_node next = node.next_sibling();
    if (IsElement(node, TNs::S, "conditionalFormatting")) {
      found = true;
      if (!shift(node, "sqref")) root.remove_child(node);
      else
        for (pugi::xml_node rule : node.children()) shiftFormulas(rule);
    } else if (IsElement(node, TNs::S, "autoFilter")) {
      found = true;
      if (!shift(node, "ref")) root.remove_child(node);
    } else if (IsElement(node, TNs::S, "dataValidations") || IsElement(node, TNs::S, "hyperlinks")) {
      found = true;
      for (pugi::xml_node item = node.first_child(); item;) {
        pugi::xml_node nextItem = item.next_sibling();
        // Hyperlinks hold their range in ref, validations in sqref; an item whose range is gone is
        // removed, and the others have their formulas shifted.
        if (!shift(item, IsElement(node, TNs::S, "hyperlinks") ? "ref" : "sqref")) node.remove_child(item);
        else shiftFormulas(item);
        item = nextItem;
      }
    }
    node = next;
  }
  // Cleared only when the sheet has none of these elements, so later grid changes skip the walk.
  if (!found) sheet.xml_->mayHoldRanges = false;
}
