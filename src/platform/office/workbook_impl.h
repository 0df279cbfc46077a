// The inside of a workbook, private to the office layer: the package, the workbook part, the
// shared strings and styles, and the sheets' XML. Only the layer's .cpp files include this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/office/office_convert.h"
#include "platform/office/relationships.h"
#include "platform/office/shared_strings.h"
#include "platform/office/styles.h"
#include "platform/office/workbook.h"
#include "platform/office/xml_names.h"

// A sheet's XML: what the model does not hold (views, page setup, drawings...) stays in it;
// the cells, merges, columns and dimension are written from the model on saving.
struct TSheetXml {
  pugi::xml_document doc;
  // False once a look found none of the ranges ShiftRanges moves: nothing adds them later.
  bool mayHoldRanges = true;

  // Fills the sheet's model from its part (UTF-8 text). Throws OfficeError (Damaged) when it does not parse.
  static void Read(TWorksheet& sheet, std::string_view xml, const TSharedStrings& strings);
  // The part's new XML; texts of cells go into `strings`.
  static std::string Write(TWorksheet& sheet, TSharedStrings& strings, int& stringReferences);
  // One row as the text of a row element, appended to `out`.
  struct TRowTags;
  static void AppendRow(std::string& out, const TWorksheet::TStoredRow& row, const TRowTags& tags,
                        TSharedStrings& strings, int& stringReferences);
  // Moves the ranges the model does not hold (conditional formats, validations, links, filter).
  static void ShiftRanges(TWorksheet& sheet, const TGridChange& change);
};

struct TWorkbookImpl {
  std::string path;                         // the user's file
  std::string foreignBack;                  // LibreOffice filter to save a converted file back
  std::unique_ptr<TTempFolder> temp;        // the converted copy, for converted files
  TZipPackage package;
  std::string workbookPart;                 // normally xl/workbook.xml
  pugi::xml_document workbookXml;
  pugi::xml_node definedNames;              // of workbookXml; empty when it has none
  TRelationships relationships;             // of the workbook part
  std::vector<std::unique_ptr<TWorksheet>> sheets;
  TSharedStrings strings;
  std::string stringsPart;                  // empty when the workbook has none yet
  TStyles styles;
  bool date1904 = false;
  bool modified = false;

  explicit TWorkbookImpl(TZipPackage p) : package(std::move(p)) {}

  // Records a grid change of `sheet` for the formulas of every sheet, and rewrites the defined
  // names at once.
  void GridChanged(const TWorksheet& sheet, const TGridChange& change);
  // Brings a cell's formula (and array range) on `sheet` up to date with the changes logged
  // since it was last brought up to date; true when that changed it. A report inserts rows
  // thousands of times into a sheet with thousands of formulas, nearly all above the change:
  // rewriting every formula at every change would cost their product, so each formula follows
  // the log when it is next read, copied or saved, and skips the row changes below its last
  // referenced row without parsing.
  bool FollowChanges(const TWorksheet& sheet, const TWorksheet::TStoredCell& cell) const;
  // A new formula follows only the changes made after it.
  void StartFollowing(TWorksheet::TStoredFormula& formula) const { formula.ChangesSeen = changeLog.size(); }

  struct TLoggedChange {
    const TWorksheet* Sheet;
    TGridChange Change;
  };
  std::vector<TLoggedChange> changeLog;
  // The lowest row changed in each run of kLogChunk entries of the log (0 when the run holds a
  // column change), so that a formula passes over whole runs of changes below it at once.
  static constexpr std::size_t kLogChunk = 64;
  std::vector<int> chunkLowestRow;
  mutable std::vector<TSheetChange> pending;  // FollowChanges' list of the changes that reach a formula
  // The new package bytes with every change in it.
  std::string Build();
};
