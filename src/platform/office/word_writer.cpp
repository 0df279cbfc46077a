/*
 * Builds a new .docx package in memory. Callers register pictures with AddPicture, which keeps
 * each picture's bytes and laid-out size and returns an index. AddParagraph and AddTable then
 * append body XML to body_, and picture runs refer to those indexes. Bytes() wraps body_ in
 * document.xml and adds the styles, relationships and content types, with one image part and
 * relationship per picture, numbered from 1 to match the ids PictureXml emits. It builds the zip
 * from an empty archive, and Save writes those bytes atomically.
 */
#include "platform/office/word_writer.h"

#include <algorithm>
#include <map>

#include "platform/office/office_picture.h"
#include "platform/office/zip_package.h"
#include "platform/text/encoding.h"

namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// 914400 EMU per inch divided by 96 pixels per inch, so a 600-pixel picture is 5715000 EMU wide.
constexpr long long kEmuPerPixel = 9525;  // at 96 dpi

// Program text as XML character data in UTF-8.
std::string Escaped(const std::string& text) {
  std::string out;
  // Works byte by byte. UTF-8 bytes are 0x80 or above as unsigned char, so multi-byte characters
  // pass through unchanged. CR, LF and every other byte below 0x20 except tab are dropped, so line
  // breaks must become w:br before text reaches here.
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters other than tab have no place in XML text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') continue;
        out += c;
    }
  }
  return out;
}

// With neither bold nor a size the run gets no w:rPr and takes the document defaults from
// styles.xml. HalfPoints 24 gives w:sz 24, a 12-point run.
std::string RunProperties(const TWordRun& run, int halfPoints) {
  std::string props;
  if (run.Bold) props += "<w:b/>";
  if (halfPoints > 0) props += "<w:sz w:val=\"" + std::to_string(halfPoints) + "\"/>";
  return props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>";
}

// index is the picture's 0-based slot in pictures_. id is index + 1 and names docPr, cNvPr and the
// rIdImage relationship that Bytes() creates under the same number, so picture 0 embeds rIdImage1.
std::string PictureXml(int index, int width, int height) {
  const std::string id = std::to_string(index + 1), cx = std::to_string(width * kEmuPerPixel),
                    cy = std::to_string(height * kEmuPerPixel);
  return "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + cx + "\" cy=\"" +
         cy + "\"/><wp:docPr id=\"" + id + "\" name=\"Picture " + id +
         "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"image" + id +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImage" + id +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
         "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

}  // namespace

// The format is sniffed from the bytes themselves. Formats outside the four in kTypes are refused
// with -1 before any decoding.
int TWordWriter::AddPicture(std::string bytes) {
  const TPictureFormat format = SniffPictureFormat(bytes);
  static const std::map<TPictureFormat, std::pair<const char*, const char*>> kTypes = {
      {TPictureFormat::Png, {"png", "image/png"}},
      {TPictureFormat::Jpeg, {"jpeg", "image/jpeg"}},
      {TPictureFormat::Gif, {"gif", "image/gif"}},
      {TPictureFormat::Bmp, {"bmp", "image/bmp"}},
  };
  const auto type = kTypes.find(format);
  if (type == kTypes.end()) return -1;
  // Decoding only supplies the pixel size for the layout. The package stores the original bytes.
  const TDecodedPicture decoded = DecodePicture(bytes);
  if (!decoded.Ok()) return -1;
  TPicture picture{std::move(bytes), type->second.first, type->second.second, decoded.Bitmap->Width(),
                   decoded.Bitmap->Height()};
  // Only the width is capped. The height scales by the same ratio with integer division and never
  // drops below 1. A 1200 x 800 picture becomes 600 x 400, while 3000 x 2 gives 2 * 600 / 3000 =
  // 0, which is raised to 1.
  if (picture.Width > MaxPictureWidth) {
    picture.Height = std::max(1, picture.Height * MaxPictureWidth / picture.Width);
    picture.Width = MaxPictureWidth;
  }
  pictures_.push_back(std::move(picture));
  return int(pictures_.size()) - 1;
}

// The paragraph's HalfPoints applies to every text run in it. Centring is the only paragraph
// property written.
std::string TWordWriter::ParagraphXml(const TWordParagraph& paragraph) const {
  std::string xml = "<w:p>";
  if (paragraph.Centred) xml += "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
  for (const TWordRun& run : paragraph.Runs) {
    // A run whose Picture lies outside pictures_, including the default -1, is written as text. A
    // failed AddPicture result passed through therefore still yields the run's Text.
    if (run.Picture >= 0 && run.Picture < int(pictures_.size())) {
      const TPicture& picture = pictures_[std::size_t(run.Picture)];
      xml += "<w:r>" + PictureXml(run.Picture, picture.Width, picture.Height) + "</w:r>";
      continue;
    }
    xml += "<w:r>" + RunProperties(run, paragraph.HalfPoints);
    std::size_t start = 0;
    // Splits the text at each LF into w:t elements joined by w:br: "a\nb" gives
    // <w:t>a</w:t><w:br/><w:t>b</w:t>, and empty text still gives one empty w:t. When find returns
    // npos, end - start exceeds the rest, so substr takes the remainder.
    for (;;) {
      const std::size_t end = run.Text.find('\n', start);
      xml += "<w:t xml:space=\"preserve\">" + Escaped(run.Text.substr(start, end - start)) + "</w:t>";
      if (end == std::string::npos) break;
      xml += "<w:br/>";
      start = end + 1;
    }
    xml += "</w:r>";
  }
  return xml + "</w:p>";
}

void TWordWriter::AddParagraph(TWordParagraph paragraph) { body_ += ParagraphXml(paragraph); }

void TWordWriter::AddParagraph(const std::string& text, bool bold, int halfPoints) {
  AddParagraph(TWordParagraph{{TWordRun{text, bold, -1}}, halfPoints, false});
}

// Each inner vector is one row, and rows may differ in cell count. Each cell takes its width from
// widths by its column position.
void TWordWriter::AddTable(const std::vector<std::vector<TWordTableCell>>& rows, const std::vector<int>& widths) {
  std::string xml =
      "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
      "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
      "</w:tblBorders></w:tblPr><w:tblGrid>";
  for (int width : widths) xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  xml += "</w:tblGrid>";
  for (const std::vector<TWordTableCell>& row : rows) {
    xml += "<w:tr>";
    for (std::size_t c = 0; c < row.size(); ++c) {
      xml += "<w:tc><w:tcPr>";
      if (c < widths.size()) xml += "<w:tcW w:w=\"" + std::to_string(widths[c]) + "\" w:type=\"dxa\"/>";
      if (row[c].Shade >= 0) {
        char colour[8];
        // Shade is written as six uppercase hex digits of its low 24 bits, so 0xFFFF00 becomes
        // FFFF00. A negative Shade skips the w:shd element entirely.
        std::snprintf(colour, sizeof colour, "%06X", unsigned(row[c].Shade) & 0xFFFFFFu);
        xml += std::string("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + colour + "\"/>";
      }
      xml += "</w:tcPr>";
      // A cell must end with a paragraph.
      if (row[c].Paragraphs.empty()) xml += "<w:p/>";
      for (const TWordParagraph& paragraph : row[c].Paragraphs) xml += ParagraphXml(paragraph);
      xml += "</w:tc>";
    }
    xml += "</w:tr>";
  }
  body_ += xml + "</w:tbl>";
}

// Builds the whole package afresh from body_ and pictures_ without changing the writer, so it can
// be called more than once.
std::string TWordWriter::Bytes() const {
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // The map collapses repeated extensions, so two PNG pictures add a single Default for png.
  std::map<std::string, std::string> extensions;
  for (const TPicture& picture : pictures_) extensions[picture.Extension] = picture.ContentType;
  for (const auto& [extension, type] : extensions)
    types += "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
  types +=
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/></Types>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  std::string documentRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "styles\" Target=\"styles.xml\"/>";
  std::map<std::string, std::string> parts;
  // Picture i is stored as word/media/image(i+1).ext under relationship rIdImage(i+1), which
  // matches the r:embed that PictureXml wrote for index i.
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const std::string name = "media/image" + std::to_string(i + 1) + "." + pictures_[i].Extension;
    documentRels += "<Relationship Id=\"rIdImage" + std::to_string(i + 1) +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
                    name + "\"/>";
    parts["word/" + name] = pictures_[i].Bytes;
  }
  documentRels += "</Relationships>";
  // Liberation Sans has Arial's metrics and Cyrillic; A4 with 2 cm margins.
  const std::string styles =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles xmlns:w=\"") + kW +
      "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
      "<w:sz w:val=\"22\"/><w:lang w:val=\"ru-RU\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
      "<w:spacing w:after=\"80\"/></w:pPr></w:pPrDefault></w:docDefaults></w:styles>";
  // The root declares the r, wp, a and pic prefixes used in PictureXml's markup. body_ precedes
  // the w:sectPr that closes the body.
  const std::string document =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"") + kW +
      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
      body_ +
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" "
      "w:left=\"1134\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  parts["[Content_Types].xml"] = types;
  parts["_rels/.rels"] = rels;
  parts["word/_rels/document.xml.rels"] = documentRels;
  parts["word/styles.xml"] = styles;
  parts["word/document.xml"] = document;
  // A new package: the parts added to an empty zip (its end record alone).
  const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  return TZipPackage::FromBytes(emptyZip, TPackageKind::Word).Rebuild(parts);
}

void TWordWriter::Save(const std::string& utf8Path, TWriteStep failAt) const {
  // Bytes() runs before the file is touched, so a failure to build leaves the target as it was.
  WriteFileAtomically(utf8Path, Bytes(), failAt);
}
