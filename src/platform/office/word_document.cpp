/*
 * Opens a Word document, converting .doc, .rtf and .odt through the office converter into a
 * temporary .docx first. It exposes the body's tables, rows and cells as 1-based handles that
 * share one implementation object. Opening sniffs the format, builds the package, locates and
 * parses the main part, and loads its relationships. It also caches the node of every table, row
 * and cell. Cell edits change the held XML and set the modified flag. Save then rebuilds the
 * package with the new main part and, for converted files, converts back before overwriting the
 * user's file.
 */
#include "platform/office/word_document.h"

#include <filesystem>
#include <map>

#include "platform/office/office_convert.h"
#include "platform/office/office_error.h"
#include "platform/office/relationships.h"
#include "platform/office/word_cell.h"
#include "platform/office/xml_part.h"
#include "platform/text/encoding.h"

namespace fs = std::filesystem;

namespace {

// The formats a document may come in; all but .docx go through LibreOffice.
struct TSourceFormat {
  const char* Name;        // as the user knows it, for messages
  const char* BackFilter;  // LibreOffice's --convert-to argument for saving it back
};
constexpr TSourceFormat kDoc = {".doc", "doc:MS Word 97"};
constexpr TSourceFormat kRtf = {".rtf", "rtf"};
constexpr TSourceFormat kOdt = {".odt", "odt"};

// Looks only at the leading bytes. nullptr means the bytes go straight to the zip package as
// .docx, and a bad zip fails there.
const TSourceFormat* ForeignFormat(const std::string& bytes) {
  using namespace std::string_view_literals;
  const std::string_view head = std::string_view(bytes).substr(0, 64);
  if (head.starts_with("{\\rtf"sv)) return &kRtf;
  if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) return &kDoc;
  // An OpenDocument text is a zip too; its first entry is "mimetype", stored, naming the type.
  if (head.starts_with("PK\x03\x04"sv) && head.find("mimetype") != std::string_view::npos &&
      std::string_view(bytes).substr(0, 256).find("application/vnd.oasis.opendocument.text") != std::string_view::npos)
    return &kOdt;
  return nullptr;
}

// Cached when the document opens. Cell edits replace a cell's children but not the w:tc node, so
// these nodes stay valid.
struct TRowNodes {
  pugi::xml_node Node;
  std::vector<pugi::xml_node> Cells;
};
struct TTableNodes {
  std::vector<TRowNodes> Rows;
};

}  // namespace

// Table and cell handles hold a raw pointer to this. It sits behind a unique_ptr, so moving the
// WordDocument keeps the address and the handles stay usable.
struct TWordDocumentImpl {
  std::string path;                        // the user's file
  const TSourceFormat* foreign = nullptr;  // set when the file was converted to .docx
  std::unique_ptr<TTempFolder> temp;       // the converted copy, for converted files
  TZipPackage package;
  std::string mainPart;  // normally word/document.xml
  pugi::xml_document xml;
  TRelationships relationships;
  std::vector<TTableNodes> tables;
  bool modified = false;
  std::map<std::string, std::string> pictureBytes;  // read once per part

  explicit TWordDocumentImpl(TZipPackage p) : package(std::move(p)) {}

  // Takes 0-based indexes without checking them. Table and Cell validate first.
  pugi::xml_node CellNode(int table, int row, int column) const {
    return tables[std::size_t(table)].Rows[std::size_t(row)].Cells[std::size_t(column)];
  }

  // Reads each part at most once. std::map keeps its nodes in place, so the returned reference
  // stays valid after later inserts. A failed read throws before anything is cached.
  const std::string& PictureBytes(const std::string& part) {
    auto found = pictureBytes.find(part);
    if (found == pictureBytes.end()) found = pictureBytes.emplace(part, package.Read(part)).first;
    return found->second;
  }

  // Checks in order: no relationship id, an unknown id, an external or linked target, then the
  // bytes. Problem stays empty only when the format is decodable and its stated size can be read.
  TWordPicture Describe(const TPictureRef& ref) {
    TWordPicture picture;
    picture.CharPosition = ref.CharPosition;
    const TRelationship* relationship = ref.RelId.empty() ? nullptr : relationships.ById(ref.RelId);
    if (ref.RelId.empty()) {
      picture.Problem = "объект без рисунка (фигура, надпись или диаграмма)";
    } else if (!relationship) {
      picture.Problem = "рисунок не найден в файле";
    } else if (ref.Linked || relationship->External) {
      picture.Problem = "рисунок связан с внешним файлом и не хранится в документе";
    } else {
      picture.Part = relationship->Target;
      try {
        const std::string& bytes = PictureBytes(picture.Part);
        picture.Format = SniffPictureFormat(bytes);
        if (IsDecodable(picture.Format) && !TBitmap::StatedSize(bytes.data(), bytes.size(), picture.Width, picture.Height))
          picture.Problem = std::string("рисунок ") + PictureFormatName(picture.Format) + " повреждён";
        else if (!IsDecodable(picture.Format))
          picture.Problem = picture.Format == TPictureFormat::Unknown
                                ? std::string("рисунок в неизвестном формате")
                                : std::string("рисунок в формате ") + PictureFormatName(picture.Format) +
                                      " не читается; вставьте его как PNG или JPEG";
      } catch (const OfficeError& e) {
        // A read error becomes this picture's problem, so the other pictures are still described.
        picture.Problem = e.Reason();
      }
    }
    return picture;
  }
};

// Each step throws an open error on failure, so a constructed document always has a parsed
// w:document with a body.
WordDocument::WordDocument(const std::string& utf8Path, TZipLimits limits) {
  std::string bytes = ReadPackageFile(utf8Path, limits.MaxFileBytes);
  const TSourceFormat* foreign = ForeignFormat(bytes);
  std::unique_ptr<TTempFolder> temp;
  if (foreign) {
    if (!OfficeConverterFound())
      ThrowOpenError(TOfficeFault::UnsupportedFormat,
                     std::string("документы в формате ") + foreign->Name +
                         " читаются только через LibreOffice, а он не установлен; "
                         "сохраните документ в формате .docx");
    temp = std::make_unique<TTempFolder>();
    const std::string source = temp->Path() + "/document" + foreign->Name;
    WriteFileAtomically(source, bytes);
    // The converted file must also stay within MaxFileBytes.
    bytes = ReadPackageFile(ConvertWithOffice(source, "docx", temp->Path() + "/docx", kOpenErrorPrefix),
                            limits.MaxFileBytes);
  }
  impl_ = std::make_unique<TWordDocumentImpl>(TZipPackage::FromBytes(std::move(bytes), TPackageKind::Word, limits));
  TWordDocumentImpl& d = *impl_;
  d.path = utf8Path;
  d.foreign = foreign;
  // The temporary folder is kept alive so that Save and SaveCopy can convert back into it.
  d.temp = std::move(temp);
  const TRelationships packageRelationships = ParseRelationships(d.package.ReadOptional("_rels/.rels"), "");
  const TRelationship* main = packageRelationships.OfType("officeDocument");
  // Falls back to word/document.xml when the package relationships name no usable internal main
  // part.
  d.mainPart = main && !main->External && d.package.Has(main->Target) ? main->Target : "word/document.xml";
  if (!d.package.Has(d.mainPart))
    ThrowOpenError(TOfficeFault::MissingPart, "в файле нет части word/document.xml (это не документ Word)");
  const std::string text = d.package.Read(d.mainPart);
  const pugi::xml_parse_result parsed = LoadXmlPart(d.xml, text, d.mainPart);
  if (!parsed)
    ThrowOpenError(TOfficeFault::Damaged, "часть " + d.mainPart + " повреждена (ошибка XML в позиции " +
                                              std::to_string(parsed.offset) + ")");
  // Checked before the w:document test so that a workbook gets its own message rather than
  // "damaged".
  if (IsElement(d.xml.document_element(), TNs::S, "workbook"))
    ThrowOpenError(TOfficeFault::NotADocument, "файл является книгой Excel, а не документом Word");
  const pugi::xml_node body = ChildElement(d.xml.document_element(), TNs::W, "body");
  if (!IsElement(d.xml.document_element(), TNs::W, "document") || !body)
    ThrowOpenError(TOfficeFault::Damaged, "в части " + d.mainPart + " нет текста документа");
  d.relationships = ParseRelationships(d.package.ReadOptional(RelationshipsPartOf(d.mainPart)), d.mainPart);
  // Nested tables stay out of this list because BodyTables does not look into cells.
  for (pugi::xml_node table : BodyTables(body)) {
    TTableNodes& t = d.tables.emplace_back();
    for (pugi::xml_node row : TableRows(table)) t.Rows.push_back({row, RowCells(row)});
  }
}

WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;
WordDocument::~WordDocument() = default;

int WordDocument::TableCount() const { return int(impl_->tables.size()); }

// Takes a 1-based table number and stores it 0-based.
TWordTable WordDocument::Table(int n) const {
  if (n < 1 || n > TableCount())
    ThrowOpenError(TOfficeFault::NoSuchItem, "в документе нет таблицы " + std::to_string(n));
  return TWordTable(impl_.get(), n - 1);
}

bool WordDocument::Modified() const { return impl_->modified; }

// Only the main part is replaced in the rebuilt package. For a converted file, only the final
// write over the user's file gets failAt.
void WordDocument::Save(TWriteStep failAt) {
  TWordDocumentImpl& d = *impl_;
  if (!d.modified) return;
  std::string bytes = d.package.Rebuild({{d.mainPart, SaveXml(d.xml)}});
  if (!d.foreign) {
    WriteFileAtomically(d.path, bytes, failAt);
  } else {
    // Back into the document's own format through LibreOffice, then over the user's file.
    const std::string work = d.temp->Path() + "/document.docx";
    WriteFileAtomically(work, bytes);
    const std::string back = ConvertWithOffice(work, d.foreign->BackFilter, d.temp->Path() + "/back", kSaveErrorPrefix);
    WriteFileAtomically(d.path, ReadWholeFile(back), failAt);
  }
  // The saved bytes become the package, so later rebuilds start from what was written.
  d.package = TZipPackage::FromBytes(std::move(bytes), TPackageKind::Word);
  d.modified = false;
}

// Leaves the modified flag and the package unchanged, and uses its own temporary names so it does
// not collide with Save's.
void WordDocument::SaveCopy(const std::string& utf8Path, TWriteStep failAt) {
  TWordDocumentImpl& d = *impl_;
  const std::string bytes = d.package.Rebuild({{d.mainPart, SaveXml(d.xml)}});
  if (!d.foreign) {
    WriteFileAtomically(utf8Path, bytes, failAt);
    return;
  }
  const std::string work = d.temp->Path() + "/copy.docx";
  WriteFileAtomically(work, bytes);
  const std::string back = ConvertWithOffice(work, d.foreign->BackFilter, d.temp->Path() + "/copy", kSaveErrorPrefix);
  WriteFileAtomically(utf8Path, ReadWholeFile(back), failAt);
}

// --- TWordTable ---------------------------------------------------------------------------

int TWordTable::RowCount() const { return int(document_->tables[std::size_t(table_)].Rows.size()); }

int TWordTable::CellCount(int row) const {
  if (row < 1 || row > RowCount())
    throw OfficeError(TOfficeFault::NoSuchItem, "",
                      "В таблице " + std::to_string(table_ + 1) + " нет строки " + std::to_string(row));
  return int(document_->tables[std::size_t(table_)].Rows[std::size_t(row - 1)].Cells.size());
}

// CellCount checks the row before the column is compared with that row's cell count.
TWordCell TWordTable::Cell(int row, int column) const {
  if (column < 1 || column > CellCount(row))
    throw OfficeError(TOfficeFault::NoSuchItem, "",
                      "В таблице " + std::to_string(table_ + 1) + " в строке " + std::to_string(row) +
                          " нет ячейки " + std::to_string(column));
  return TWordCell(document_, table_, row - 1, column - 1);
}

// --- TWordCell ----------------------------------------------------------------------------

std::string TWordCell::Text() const { return CellContent(document_->CellNode(table_, row_, column_)).Text; }

// The cell is read again on each call, so the result reflects any SetText made since.
std::vector<TWordPicture> TWordCell::Pictures() const {
  std::vector<TWordPicture> pictures;
  for (const TPictureRef& ref : CellContent(document_->CellNode(table_, row_, column_)).Pictures)
    pictures.push_back(document_->Describe(ref));
  return pictures;
}

// A picture with a problem returns that problem without reading any bytes.
TDecodedPicture TWordCell::DecodePicture(const TWordPicture& picture) const {
  if (!picture.Decodable()) return {nullptr, picture.Problem};
  try {
    return ::DecodePicture(document_->PictureBytes(picture.Part));
  } catch (const OfficeError& e) {
    return {nullptr, e.Reason()};
  }
}

bool TWordCell::IsMergedContinuation() const {
  return IsVerticalContinuation(document_->CellNode(table_, row_, column_));
}

// Sets the modified flag so that Save writes the document again.
void TWordCell::SetText(std::string_view text) {
  SetCellText(document_->CellNode(table_, row_, column_), text);
  document_->modified = true;
}

void TWordCell::SetColor(TWinColor color) {
  SetCellColor(document_->CellNode(table_, row_, column_), color);
  document_->modified = true;
}
