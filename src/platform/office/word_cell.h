// Word's view of the XML of a document body, private to the office layer: its top-level
// tables, their rows and cells, a cell's text in the form Word hands it over, and the two edits
// the importers make (a cell's text, a cell's text colour).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/image/color.h"
#include "platform/office/xml_names.h"

// Where an inline picture stands in a cell and which package relationship holds its bytes.
struct TPictureRef {
  int CharPosition = 0;  // 1-based index of its code-1 character in the cell text
  std::string RelId;     // empty for a drawing without a picture (a shape, a chart)
  bool Linked = false;   // the picture is an outside file, not in the package
};

struct TCellContent {
  std::string Text;  // see CellContent
  std::vector<TPictureRef> Pictures;
};

// The tables of a body in document order, looking through content controls and custom XML
// wrappers but not into cells (a nested table is not a table of the document).
std::vector<pugi::xml_node> BodyTables(pugi::xml_node body);
std::vector<pugi::xml_node> TableRows(pugi::xml_node table);
std::vector<pugi::xml_node> RowCells(pugi::xml_node row);
// True for the second and later cells of a vertical merge (w:vMerge without "restart").
bool IsVerticalContinuation(pugi::xml_node cell);

// The cell's text: paragraphs separated by CR, ended by CR BEL; a manual line break is LF, a tab
// TAB; each picture (DrawingML or VML, inline or anchored, OLE objects' pictures too) is one
// character of code 1; control characters inside text are '?'; every other character is kept.
// Deleted revisions and field codes are left out, as Word shows the text.
TCellContent CellContent(pugi::xml_node cell);

// Replaces the cell's paragraphs by `text` (CR starts a paragraph, LF is a line break,
// TAB a tab; a trailing CR BEL is dropped), each paragraph with the first paragraph's properties
// and one run with the first run's properties.
void SetCellText(pugi::xml_node cell, std::string_view text);
// Sets the colour (0x00BBGGRR) of every run and paragraph mark of the cell.
void SetCellColor(pugi::xml_node cell, TWinColor color);
