#include "reports/template_engine.h"

#include "reports/record_condition.h"

#include "platform/office/cell_reference.h"
#include "platform/text/functions.h"
#include "reports/control_text.h"
#include "reports/report_text.h"

namespace {

// The scan state of one report run.
class TTemplateScan {
 public:
  TTemplateScan(TWorksheet& sheet, const std::vector<TReportDataSet*>& dataSets, const std::vector<TConst>& params)
      : sheet_(sheet), dataSets_(dataSets), params_(params) {}

  void Run();

 private:
  int ProcessRow(const std::string& text);
  void Table(const TControlText& control, int& count);
  void FillFromParams(const TControlText& control, int row);
  void FillFromData(const TControlText& control, int row);
  void FillFromRecord(const TControlText& control, int row, const TReportRecord& record);
  // Data set DataSetIndex; throws ReportError when the template names one that is not there.
  TReportDataSet& DataSet();
  bool DataAtEnd() const;
  void TakeIndex(const std::optional<std::string>& index);

  TWorksheet& sheet_;
  const std::vector<TReportDataSet*>& dataSets_;
  const std::vector<TConst>& params_;

  int row_ = 1;
  int blockSize_ = 0;  // N of the last BRC block
  int rowsLeft_ = 0;
  int dataSetIndex_ = 0;
  bool groupByPending_ = false, outTblPending_ = false, summaryPending_ = false;
  std::string groupField_;
  TReportValue groupValue_;
  TReportRecord lastRecord_;  // the last record the last table emitted, for the footer after it
};

std::string RowNote(int row) { return " (строка " + std::to_string(row) + " шаблона)"; }

void TTemplateScan::Run() {
  std::string text = sheet_.CellText(row_, 1);
  while (!SameAsciiText(text, "<END>")) {
    if (IsBlockStart(text)) {
      const std::optional<int> size = BlockSize(text);
      if (!size || *size < 0 || *size > kReportRowLimit)
        ThrowTemplateError("размер блока \"" + text + "\" не является числом строк" + RowNote(row_));
      blockSize_ = *size;
      rowsLeft_ = blockSize_;
      // The working copy stays at row_ + 1 .. row_ + N, the spare copy goes right below it.
      sheet_.InsertRows(row_ + blockSize_ + 1, blockSize_);
      sheet_.CopyRows(row_ + 1, blockSize_, row_ + blockSize_ + 1);
      ++row_;
    } else if (!text.empty()) {
      row_ += ProcessRow(text);
      if (--rowsLeft_ == 0 && !DataAtEnd()) {
        // The spare copy, now at row_, becomes the working block and gets a spare of its own.
        sheet_.InsertRows(row_ + blockSize_, blockSize_);
        sheet_.CopyRows(row_, blockSize_, row_ + blockSize_);
        rowsLeft_ = blockSize_;
      }
    } else {
      ++row_;
    }
    if (row_ > kReportRowLimit) break;
    text = sheet_.CellText(row_, 1);
  }
  sheet_.DeleteColumns(1, 1);
}

int TTemplateScan::ProcessRow(const std::string& text) {
  const TControlText control = ParseControlText(text);
  if (control.GroupBy) {
    groupByPending_ = true;
    TakeIndex(control.GroupByIndex);
  }
  if (control.OutTbl) {
    outTblPending_ = true;
    TakeIndex(control.OutTblIndex);
  }
  if (control.Summary) summaryPending_ = true;
  if (!control.HasTag) {
    FillFromParams(control, row_);
    return 1;
  }
  int count = 0;
  if (outTblPending_) {
    outTblPending_ = false;
    Table(control, count);
  } else if (groupByPending_) {
    // A group header: filled from the current record, whose grouping value the table compares with.
    FillFromData(control, row_);
    groupField_ = control.GroupField;
    groupValue_ = {};
    if (!groupField_.empty() && dataSetIndex_ >= 0 && dataSetIndex_ < int(dataSets_.size()))
      if (const auto value = dataSets_[std::size_t(dataSetIndex_)]->FieldValue(groupField_)) groupValue_ = *value;
    count = 1;
  } else if (summaryPending_) {
    summaryPending_ = false;
    // The footer's own fields (a group's total the data carry on every record) come from the
    // last record of the table above; with no record the template's cells stay.
    if (!lastRecord_.empty()) FillFromRecord(control, row_, lastRecord_);
    if (DataAtEnd() && blockSize_ > 0) sheet_.DeleteRows(row_ + 1, blockSize_);
    count = 1;
  } else {
    // A tag that asks for nothing: step over the row.
    count = 1;
  }
  return count;
}

void TTemplateScan::Table(const TControlText& control, int& count) {
  TReportDataSet& data = DataSet();
  // A table with a condition lists, from the set's first record, the records that meet it; the
  // set is closed after it. The condition is tested on the records, never made into SQL.
  std::optional<TRecordCondition> condition;
  if (!control.Condition.empty()) {
    std::string error;
    condition = ReadRecordCondition(control.Condition, error);
    if (!condition) ThrowTemplateError(error + RowNote(row_));
    data.Close();
    data.Open();
  }
  // Steps over the records the condition leaves out.
  const auto skipUnmet = [&] {
    if (!condition) return;
    std::string missing;
    while (!data.Eof() && !condition->Matches(data, &missing)) {
      if (!missing.empty()) ThrowTemplateError("в данных нет поля \"" + missing + "\" из условия" + RowNote(row_));
      data.Next();
    }
  };
  skipUnmet();
  const bool grouped = groupByPending_;
  groupByPending_ = false;
  lastRecord_.clear();
  auto inGroup = [&] {
    if (!grouped) return true;
    const auto value = data.FieldValue(groupField_);
    if (!value)
      ThrowTemplateError("в данных нет поля группировки \"" + groupField_ + "\"" + RowNote(row_ + count));
    return *value == groupValue_;
  };
  while (!data.Eof() && inGroup()) {
    const int r = row_ + count;
    // A new row above the template row, which moves down and is copied into it.
    sheet_.InsertRows(r, 1);
    sheet_.CopyRows(r + 1, 1, r);
    FillFromData(control, r);
    lastRecord_ = data.Record();
    data.Next();
    skipUnmet();
    ++count;
  }
  sheet_.DeleteRows(row_ + count, 1);
  if (condition) data.Close();
}

void TTemplateScan::FillFromParams(const TControlText& control, int row) {
  for (const TFieldPair& pair : control.Fields) {
    const long long column = ColumnNumber(pair.Column);
    if (column < 1 || column > kMaxSheetColumns) continue;
    TReportValue value;  // unassigned when no named value matches
    for (const TConst& param : params_)
      if (SameAsciiText(param.Name, pair.Name)) value = param.Value;  // the last of the same name wins
    WriteReportValue(sheet_, row, int(column), value);
  }
}

void TTemplateScan::FillFromData(const TControlText& control, int row) {
  TReportDataSet& data = DataSet();
  for (const TFieldPair& pair : control.Fields) {
    const long long column = ColumnNumber(pair.Column);
    if (column < 1 || column > kMaxSheetColumns) continue;
    // A field the data set does not have leaves the template's cell as it is.
    if (const auto value = data.FieldValue(pair.Name)) WriteReportValue(sheet_, row, int(column), *value);
  }
}

void TTemplateScan::FillFromRecord(const TControlText& control, int row, const TReportRecord& record) {
  for (const TFieldPair& pair : control.Fields) {
    const long long column = ColumnNumber(pair.Column);
    if (column < 1 || column > kMaxSheetColumns) continue;
    for (const auto& [name, value] : record)
      if (SameAsciiText(name, pair.Name)) {
        WriteReportValue(sheet_, row, int(column), value);
        break;
      }
  }
}

TReportDataSet& TTemplateScan::DataSet() {
  if (dataSetIndex_ < 0 || dataSetIndex_ >= int(dataSets_.size()) || !dataSets_[std::size_t(dataSetIndex_)])
    ThrowTemplateError("нет набора данных номер " + std::to_string(dataSetIndex_) + RowNote(row_));
  return *dataSets_[std::size_t(dataSetIndex_)];
}

bool TTemplateScan::DataAtEnd() const {
  if (dataSetIndex_ < 0 || dataSetIndex_ >= int(dataSets_.size()) || !dataSets_[std::size_t(dataSetIndex_)])
    return true;
  return dataSets_[std::size_t(dataSetIndex_)]->Eof();
}

void TTemplateScan::TakeIndex(const std::optional<std::string>& index) {
  if (!index) return;
  if (!TryStrToInt(*index, dataSetIndex_))
    ThrowTemplateError("номер набора данных \"" + *index + "\" не является числом" + RowNote(row_));
}

}  // namespace

void FillReportSheet(TWorksheet& sheet, const std::vector<TReportDataSet*>& dataSets,
                     const std::vector<TConst>& params) {
  TTemplateScan(sheet, dataSets, params).Run();
}

void WriteReportValue(TWorksheet& sheet, int row, int column, const TReportValue& value) {
  switch (value.Kind) {
    case TReportValue::TKind::Unassigned:
    case TReportValue::TKind::Null: sheet.ClearCell(row, column); break;
    case TReportValue::TKind::Number: sheet.SetNumber(row, column, value.Number); break;
    case TReportValue::TKind::Date: sheet.SetDate(row, column, value.Number); break;
    case TReportValue::TKind::Text: sheet.SetText(row, column, value.Text); break;
    case TReportValue::TKind::Boolean: sheet.SetBoolean(row, column, value.Number != 0); break;
  }
}
