// The report engine: fills a worksheet written as a report template from data sets and named
// values, following the control text in its column A (control_text.h), then deletes column A.
//
// The scan walks the rows from 1 down to the row whose column A reads "<END>" (in any case) or
// past row 65536:
//  - <BRC=N> starts a block of the N rows below it; the block is copied once right below itself
//    (the spare copy), so that a new copy is at hand whenever the data go on.
//  - An untagged row is filled from the named values.
//  - <OutTbl{n}> repeats its row once per record of data set n, from the current record on (or,
//    after a group header, while the grouping field keeps the header's value); the template row
//    itself is deleted. A condition in double quotes ("id_faculty=3") lists, from the set's
//    first record, the records that meet it (record_condition.h) and leaves the set closed; it
//    is never made into SQL.
//  - <GroupBy{n}[field]> is a group header filled from the current record; the next OutTbl row
//    emits the records of that group.
//  - <Summary> ends a block: the footer keeps what the template holds there (formulas that sum
//    the block included), and when the data have run out the spare block is deleted. Fields
//    paired on the footer row are filled from the last record of the table above it (a total
//    the data carry on every record of a group); with no such record its cells stay.
//  - A tagged row without any of these (and nothing pending) is passed over.
// Rows are inserted, copied and deleted as a spreadsheet program does it (the worksheet moves
// formulas, merged cells and heights), so the template's formulas follow the rows they sum.
#pragma once

#include <vector>

#include "platform/office/worksheet.h"
#include "reports/report_data_set.h"
#include "reports/report_value.h"

// The last row the scan reaches.
constexpr int kReportRowLimit = 65536;

// Throws ReportError for a template the scan cannot walk (see report_text.h), and whatever the
// data sets throw (DbError) or the worksheet throws (OfficeError). The data sets are left
// where the run leaves them.
void FillReportSheet(TWorksheet& sheet, const std::vector<TReportDataSet*>& dataSets,
                     const std::vector<TConst>& params);

// Writes a value into a cell the way a report does: numbers, dates (in the cell's own format
// when it shows dates), text and booleans with their type; Unassigned and Null empty the cell.
// The cell keeps its format.
void WriteReportValue(TWorksheet& sheet, int row, int column, const TReportValue& value);
