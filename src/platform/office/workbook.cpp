/*
 * Opens a spreadsheet package and writes it back with the changed parts replaced. The constructor
 * reads the file, converting .xls and .ods to .xlsx through LibreOffice in a temporary folder kept
 * for saving. It then parses the workbook part, shared strings, styles and worksheets against one
 * shared XML node budget. GridChanged logs row and column changes workbook-wide. Each formula
 * records how much of that log it has applied and catches up when Build calls FollowChanges. Save
 * and SaveAs write Build's bytes atomically and adopt them as the package.
 */
#include "platform/office/workbook.h"

#include <algorithm>

#include "platform/office/content_types.h"
#include "platform/office/office_error.h"
#include "platform/office/workbook_impl.h"
#include "platform/office/xml_part.h"
#include "platform/text/encoding.h"

namespace {

constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kSharedStringsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// Workbooks in other formats; LibreOffice converts them, and back on saving.
struct TForeignBook {
  const char* Name;
  const char* BackFilter;
};
// BackFilter is the LibreOffice output filter that Save uses to convert the edited .xlsx back into
// the file's own format.
constexpr TForeignBook kXls = {".xls", "xls:MS Excel 97"};
constexpr TForeignBook kOds = {".ods", "ods"};

const TForeignBook* ForeignBook(const std::string& bytes) {
  using namespace std::string_view_literals;
  const std::string_view head = std::string_view(bytes).substr(0, 256);
  if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) return &kXls;
  if (head.starts_with("PK\x03\x04"sv) && head.find("application/vnd.oasis.opendocument.spreadsheet") != std::string_view::npos)
    return &kOds;
  return nullptr;
}

// parsed.offset is the byte position in the part where parsing stopped.
std::string XmlPartError(const std::string& part, const pugi::xml_parse_result& parsed) {
  return "часть " + part + " повреждена (ошибка XML в позиции " + std::to_string(parsed.offset) + ")";
}

// Element order inside the workbook part, as far as calcPr's place is concerned.
constexpr const char* kAfterCalcPr[] = {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                        "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects",
                                        "extLst"};

}  // namespace

// --- formulas of the whole workbook ---------------------------------------------------------

void TWorkbookImpl::GridChanged(const TWorksheet& changed, const TGridChange& change) {
  // Column inserts and deletes count as row 0, so a chunk holding any column change is never
  // skipped by FollowChanges.
  const bool rows = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::DeleteRows;
  // The log is split into chunks of kLogChunk entries, each with one minimum in chunkLowestRow. A
  // new minimum starts when the log size is a multiple of kLogChunk, before this change is
  // appended.
  if (changeLog.size() % kLogChunk == 0) chunkLowestRow.push_back(rows ? change.At : 0);
  int& lowest = chunkLowestRow.back();
  lowest = std::min(lowest, rows ? change.At : 0);
  // The sheet is logged by pointer and compared by identity in FollowChanges. Cell formulas are
  // not touched here and catch up later.
  changeLog.push_back({&changed, change});
  // Defined names (print areas, named ranges) always name their sheet.
  for (pugi::xml_node name : definedNames.children())
    if (IsElement(name, TNs::S, "definedName"))
      name.text().set(ShiftFormula(name.text().get(), change, false, changed.name_).c_str());
}

namespace {

// The largest number written in the formula: no cell or row reference reaches a row past it.
int RowBoundOf(std::string_view formula) {
  // Each run of digits is read as a number capped at kMaxSheetRows + 1, and the largest is kept.
  // Constants count too, so the bound can be loose but is never below a referenced row: "=A5*1000"
  // gives 1000, and "SUM(B2:B40)" gives 40.
  long long bound = 0, number = 0;
  for (char c : formula) {
    if (c >= '0' && c <= '9') {
      number = std::min<long long>(number * 10 + (c - '0'), kMaxSheetRows + 1);
      bound = std::max(bound, number);
    } else {
      number = 0;
    }
  }
  return int(bound);
}

// A part's text in UTF-8 whatever encoding it is written in, measured against the budget.
std::string PartAsUtf8(const TZipPackage& package, const std::string& part, TXmlBudget& budget) {
  std::string text = package.Read(part), converted;
  // When the returned view points into converted, the part was in another encoding and the
  // converted copy replaces it. Otherwise the text was already UTF-8 and is kept.
  if (XmlAsUtf8(text, converted, part).data() == converted.data()) text = std::move(converted);
  // The caller's budget is shared, so the limit covers all parts read for one workbook together.
  CheckXmlPart(text, part, budget);
  return text;
}

}  // namespace

// ChangesSeen counts the log entries this formula has applied. A cell without a formula, or one
// already up to date, reports no change. The stored formula is updated through the pointer even
// though the method is const.
bool TWorkbookImpl::FollowChanges(const TWorksheet& sheet, const TWorksheet::TStoredCell& cell) const {
  if (!cell.Formula || cell.Formula->ChangesSeen >= changeLog.size()) return false;
  TWorksheet::TStoredFormula& formula = *cell.Formula;
  const bool arrayHere = !formula.ArrayRef.empty();
  // RowBound is a cache in which -1 means not computed. It is reset below whenever the text
  // changes.
  if (formula.RowBound < 0) formula.RowBound = RowBoundOf(formula.Text);
  // No reference reaches past this row as the changes are taken in turn: an insert at or above
  // it moves it down, a delete leaves it an upper bound.
  long long bound = formula.RowBound;
  std::string arrayRef = formula.ArrayRef;
  // pending is a member reused across calls. It collects, in log order, the changes this formula
  // must apply.
  pending.clear();
  // A chunk is skipped only at its first entry, only when it is full, and only when every row
  // change in it starts below the bound. An array formula never skips, because its own range must
  // follow changes on its sheet.
  for (std::size_t i = formula.ChangesSeen; i < changeLog.size(); ++i) {
    // A whole run of changes below the formula's rows passes at once.
    if (!arrayHere && i % kLogChunk == 0 && i + kLogChunk <= changeLog.size() && chunkLowestRow[i / kLogChunk] > bound) {
      i += kLogChunk - 1;
      continue;
    }
    const TLoggedChange& logged = changeLog[i];
    const bool own = logged.Sheet == &sheet;
    const TGridChange& change = logged.Change;
    // A row change starting below every referenced row cannot move a reference. Example: "=A5" has
    // bound 5; inserting 3 rows at row 2 is kept and raises the bound to 8, and a later delete at
    // row 10 is passed over. Column changes are never passed over.
    const bool rows = change.Kind == TGridChange::InsertRows || change.Kind == TGridChange::DeleteRows;
    // References above the changed rows stay; an array range on the sheet is checked anyway.
    if (rows && bound < change.At && (!own || !arrayHere)) continue;
    if (own && arrayHere) arrayRef = ShiftRangeList(arrayRef, change);
    pending.push_back({change, own, logged.Sheet->name_});
    // Deletes never lower the bound, which stays an upper limit. Inserts at or above it raise it
    // by Count, capped as in RowBoundOf.
    if (change.Kind == TGridChange::InsertRows && bound >= change.At)
      bound = std::min<long long>(bound + change.Count, kMaxSheetRows + 1);
  }
  // Marked caught up even when nothing was pending, so these log entries are not examined again.
  formula.ChangesSeen = changeLog.size();
  bool changed = false;
  if (!pending.empty()) {
    // All pending changes go to ShiftFormula in one call, each with whether it happened on this
    // formula's sheet and that sheet's name.
    std::string shifted = ShiftFormula(formula.Text, pending);
    if (shifted != formula.Text) {
      formula.Text = std::move(shifted);
      formula.RowBound = -1;
      changed = true;
    }
  }
  if (arrayRef != formula.ArrayRef) {
    formula.ArrayRef = std::move(arrayRef);
    changed = true;
  }
  return changed;
}

// Returns the bytes of the whole package without writing any file. Only Save and SaveAs clear the
// modified flags, after a successful write.
std::string TWorkbookImpl::Build() {
  // Formulas on every sheet catch up with the row and column changes; a sheet whose formulas
  // referred to a changed sheet is written anew.
  for (const std::unique_ptr<TWorksheet>& sheet : sheets)
    for (const TWorksheet::TStoredRow& data : sheet->rows_)
      for (const TWorksheet::TStoredCell& cell : data.Cells)
        if (FollowChanges(*sheet, cell)) {
          // A sheet whose formulas moved is written even if none of its cells were edited.
          sheet->modified_ = true;
          modified = true;
        }
  std::map<std::string, std::string> parts;
  std::vector<std::string> removed;
  // TSheetXml::Write adds to this count for every written sheet, and strings.Xml receives the
  // total.
  int stringReferences = 0;
  bool anySheet = false;
  for (const std::unique_ptr<TWorksheet>& sheet : sheets)
    if (sheet->modified_) {
      parts[sheet->part_] = TSheetXml::Write(*sheet, strings, stringReferences);
      anySheet = true;
    }
  if (strings.Changed()) {
    // Cells of sheets not written still use the table; the count is a hint readers do not need exact.
    if (stringsPart.empty()) {
      // A workbook without a shared-strings part gets one, with a relationship from the workbook
      // part and a content-type override. Both new XML texts go into parts, so the calcChain step
      // below edits these versions rather than the package's.
      stringsPart = "xl/sharedStrings.xml";
      std::string rels = package.ReadOptional(RelationshipsPartOf(workbookPart));
      pugi::xml_document relsXml;
      relsXml.load_buffer(rels.data(), rels.size(), kXmlParseOptions);
      pugi::xml_node r = relsXml.document_element().append_child("Relationship");
      r.append_attribute("Id").set_value("rIdVeskStrings");
      r.append_attribute("Type").set_value(kSharedStringsType);
      r.append_attribute("Target").set_value("sharedStrings.xml");
      parts[RelationshipsPartOf(workbookPart)] = SaveXml(relsXml);
      std::string types = package.Read("[Content_Types].xml");
      pugi::xml_document typesXml;
      typesXml.load_buffer(types.data(), types.size(), kXmlParseOptions);
      pugi::xml_node o = typesXml.document_element().append_child("Override");
      o.append_attribute("PartName").set_value("/xl/sharedStrings.xml");
      o.append_attribute("ContentType").set_value(kSharedStringsContentType);
      parts["[Content_Types].xml"] = SaveXml(typesXml);
    }
    parts[stringsPart] = strings.Xml(stringReferences);
  }
  if (styles.Changed()) {
    const TRelationship* stylesRel = relationships.OfType("styles");
    // Changed styles are stored only when the workbook has a styles relationship.
    if (stylesRel) parts[stylesRel->Target] = styles.Xml();
  }
  if (anySheet) {
    // Ask for a recalculation on opening: the written formulas carry no results.
    pugi::xml_node root = workbookXml.document_element();
    // The new calcPr takes the root element's own namespace prefix.
    const std::string s = PrefixOf(root, TNs::S, "");
    pugi::xml_node calc = ChildElement(root, TNs::S, "calcPr");
    if (!calc) {
      pugi::xml_node before;
      // calcPr goes before the first child in document order whose name is in kAfterCalcPr, or at
      // the end when there is none.
      for (pugi::xml_node child : root.children())
        for (const char* name : kAfterCalcPr)
          if (!before && IsElement(child, TNs::S, name)) before = child;
      calc = before ? root.insert_child_before((s + "calcPr").c_str(), before) : root.append_child((s + "calcPr").c_str());
    }
    // An existing calcPr keeps its other attributes. fullCalcOnLoad is added if absent and set to
    // 1.
    if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
    calc.attribute("fullCalcOnLoad").set_value("1");
    parts[workbookPart] = SaveXml(workbookXml);
    // The calculation chain lists the formula cells as they were; a stale one makes
    // spreadsheet programs report a damaged file, and it is optional.
    if (const TRelationship* chain = relationships.OfType("calcChain")) {
      removed.push_back(chain->Target);
      const std::string relsPart = RelationshipsPartOf(workbookPart);
      // The relationships and content types may already have been rewritten for a new
      // shared-strings part, so the version in parts comes first.
      std::string rels = parts.count(relsPart) ? parts[relsPart] : package.ReadOptional(relsPart);
      pugi::xml_document relsXml;
      relsXml.load_buffer(rels.data(), rels.size(), kXmlParseOptions);
      for (pugi::xml_node r : relsXml.document_element().children("Relationship"))
        if (std::string_view(r.attribute("Id").value()) == chain->Id) {
          relsXml.document_element().remove_child(r);
          break;
        }
      parts[relsPart] = SaveXml(relsXml);
      std::string types = parts.count("[Content_Types].xml") ? parts["[Content_Types].xml"]
                                                              : package.Read("[Content_Types].xml");
      pugi::xml_document typesXml;
      typesXml.load_buffer(types.data(), types.size(), kXmlParseOptions);
      for (pugi::xml_node o : typesXml.document_element().children("Override"))
        if (std::string_view(o.attribute("PartName").value()) == "/" + chain->Target) {
          typesXml.document_element().remove_child(o);
          break;
        }
      parts["[Content_Types].xml"] = SaveXml(typesXml);
    }
  }
  return package.Rebuild(parts, removed);
}

// --- Workbook -------------------------------------------------------------------------------

Workbook::Workbook(const std::string& utf8Path, TZipLimits limits) {
  // The size limit applies to the file and, for .xls and .ods, also to the converted .xlsx.
  std::string bytes = ReadPackageFile(utf8Path, limits.MaxFileBytes);
  const TForeignBook* foreign = ForeignBook(bytes);
  std::unique_ptr<TTempFolder> temp;
  if (foreign) {
    if (!OfficeConverterFound())
      ThrowOpenError(TOfficeFault::UnsupportedFormat,
                     std::string("книги в формате ") + foreign->Name +
                         " читаются только через LibreOffice, а он не установлен; сохраните книгу в формате .xlsx");
    // The folder holds the copy, the converted .xlsx and later Save's back-conversions. It moves
    // into the impl so it lives as long as the workbook.
    temp = std::make_unique<TTempFolder>();
    const std::string source = temp->Path() + "/book" + foreign->Name;
    WriteFileAtomically(source, bytes);
    bytes = ReadPackageFile(ConvertWithOffice(source, "xlsx", temp->Path() + "/xlsx", kOpenErrorPrefix),
                            limits.MaxFileBytes);
  }
  impl_ = std::make_unique<TWorkbookImpl>(TZipPackage::FromBytes(std::move(bytes), TPackageKind::Excel, limits));
  TWorkbookImpl& b = *impl_;
  b.path = utf8Path;
  b.foreignBack = foreign ? foreign->BackFilter : "";
  b.temp = std::move(temp);
  const TRelationships packageRelationships = ParseRelationships(b.package.ReadOptional("_rels/.rels"), "");
  const TRelationship* main = packageRelationships.OfType("officeDocument");
  // The package relationship's target is used when it is internal and present. Otherwise
  // xl/workbook.xml is tried.
  b.workbookPart = main && !main->External && b.package.Has(main->Target) ? main->Target : "xl/workbook.xml";
  // When word/document.xml is present, the file is refused as a Word document rather than as a
  // workbook without its part.
  if (!b.package.Has(b.workbookPart)) {
    if (b.package.Has("word/document.xml"))
      ThrowOpenError(TOfficeFault::NotADocument, "файл является документом Word, а не книгой Excel");
    ThrowOpenError(TOfficeFault::MissingPart, "в файле нет части xl/workbook.xml (это не книга Excel)");
  }
  // Every part parsed for the workbook draws on one budget of nodes.
  TXmlBudget budget;
  const std::string workbookText = b.package.Read(b.workbookPart);
  const pugi::xml_parse_result parsed = LoadXmlPart(b.workbookXml, workbookText, b.workbookPart, budget);
  if (!parsed) ThrowOpenError(TOfficeFault::Damaged, XmlPartError(b.workbookPart, parsed));
  const pugi::xml_node root = b.workbookXml.document_element();
  // A workbook part rooted in a Word document element is likewise refused as a Word file before
  // the workbook check.
  if (IsElement(root, TNs::W, "document"))
    ThrowOpenError(TOfficeFault::NotADocument, "файл является документом Word, а не книгой Excel");
  if (!IsElement(root, TNs::S, "workbook"))
    ThrowOpenError(TOfficeFault::Damaged, "в части " + b.workbookPart + " нет книги");
  b.definedNames = ChildElement(root, TNs::S, "definedNames");
  b.relationships = ParseRelationships(b.package.ReadOptional(RelationshipsPartOf(b.workbookPart)), b.workbookPart);
  const std::string_view date1904 = ChildElement(root, TNs::S, "workbookPr").attribute("date1904").value();
  // Only "1" or "true" selects the 1904 date system. A missing workbookPr or attribute leaves it
  // off.
  b.date1904 = date1904 == "1" || date1904 == "true";
  if (const TRelationship* r = b.relationships.OfType("sharedStrings"); r && b.package.Has(r->Target)) {
    b.stringsPart = r->Target;
    const std::string text = PartAsUtf8(b.package, r->Target, budget);
    // A shared-strings part that fails to parse makes the whole file unreadable, because string
    // cells refer to it.
    if (!b.strings.Parse(text))
      ThrowOpenError(TOfficeFault::Damaged, "часть " + r->Target + " повреждена");
  }
  if (const TRelationship* r = b.relationships.OfType("styles"); r && b.package.Has(r->Target)) {
    b.styles.Parse(PartAsUtf8(b.package, r->Target, budget));
  }
  // Worksheets keep the order of the sheets element, which gives Sheet(n) its numbering. They are
  // read after the shared strings, so string cells can be resolved.
  for (pugi::xml_node sheet : ChildElement(root, TNs::S, "sheets").children()) {
    if (!IsElement(sheet, TNs::S, "sheet")) continue;
    const TRelationship* r = b.relationships.ById(AttributeNs(sheet, TNs::R, "id").value());
    // Chart sheets and dialog sheets have no cells: they are not worksheets here.
    if (!r || r->External || !r->Type.ends_with("/worksheet")) continue;
    auto worksheet = std::unique_ptr<TWorksheet>(new TWorksheet(&b, sheet.attribute("name").value(), r->Target));
    TSheetXml::Read(*worksheet, PartAsUtf8(b.package, r->Target, budget), b.strings);
    b.sheets.push_back(std::move(worksheet));
  }
  if (b.sheets.empty()) ThrowOpenError(TOfficeFault::MissingPart, "в книге нет ни одного листа");
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

int Workbook::SheetCount() const { return int(impl_->sheets.size()); }

TWorksheet& Workbook::Sheet(int n) {
  // Sheets are numbered from 1. Any other number throws NoSuchItem with the opening prefix.
  if (n < 1 || n > SheetCount()) ThrowOpenError(TOfficeFault::NoSuchItem, "в книге нет листа " + std::to_string(n));
  return *impl_->sheets[std::size_t(n - 1)];
}

const TWorksheet& Workbook::Sheet(int n) const { return const_cast<Workbook*>(this)->Sheet(n); }

bool Workbook::Modified() const { return impl_->modified; }

void Workbook::Save(TWriteStep failAt) {
  // An unchanged workbook writes nothing, not even a back-conversion.
  if (!impl_->modified) return;
  TWorkbookImpl& b = *impl_;
  std::string bytes = b.Build();
  // An .xlsx is written in place. A converted file is rebuilt as .xlsx in the temporary folder,
  // converted back with its BackFilter, and only that result overwrites the original, so failAt
  // applies to that last write alone.
  if (b.foreignBack.empty()) {
    WriteFileAtomically(b.path, bytes, failAt);
  } else {
    const std::string work = b.temp->Path() + "/book.xlsx";
    WriteFileAtomically(work, bytes);
    const std::string back = ConvertWithOffice(work, b.foreignBack, b.temp->Path() + "/back", kSaveErrorPrefix);
    WriteFileAtomically(b.path, ReadWholeFile(back), failAt);
  }
  // Reached only after the write succeeds. The built bytes become the package so later builds
  // start from what was saved. On a throw the workbook stays modified and Save can be retried.
  b.package = TZipPackage::FromBytes(std::move(bytes), TPackageKind::Excel);
  for (const std::unique_ptr<TWorksheet>& sheet : b.sheets) sheet->modified_ = false;
  b.modified = false;
}

// Always builds and writes, even when nothing changed. The bytes are .xlsx whatever format the
// workbook was opened in.
void Workbook::SaveAs(const std::string& utf8Path, TWriteStep failAt) {
  TWorkbookImpl& b = *impl_;
  std::string bytes = b.Build();
  WriteFileAtomically(utf8Path, bytes, failAt);
  b.package = TZipPackage::FromBytes(std::move(bytes), TPackageKind::Excel);
  for (const std::unique_ptr<TWorksheet>& sheet : b.sheets) sheet->modified_ = false;
  b.modified = false;
  // The workbook is now bound to the new path as an .xlsx, so a later Save writes there without
  // converting.
  b.path = utf8Path;
  b.foreignBack.clear();
}
