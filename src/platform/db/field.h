// One column of a query's record set, read at the query's current record. Conversions follow
// the usual data-set rules: a NULL reads as 0, 0.0 or "", numbers read as text in decimal,
// text reads as a number when it holds one (otherwise DbError), dates as text "dd.mm.yyyy"
// with " h:mm:ss" when the time is not midnight, fractions with a decimal comma.
#pragma once

#include <string>

#include "platform/db/value.h"

class Query;

class TField {
 public:
  TField(const Query& query, int index) : query_(&query), Index(index) {}

  const std::string& FieldName() const;
  TDataType DataType() const;
  int FieldNo() const { return Index + 1; }  // 1-based, as data sets count fields

  bool IsNull() const;
  const TDbValue& Value() const;
  int AsInteger() const;         // throws DbError when the value does not fit 32 bits
  long long AsLargeInt() const;
  double AsFloat() const;
  std::string AsString() const;  // a BLOB gives its bytes
  TDateTime AsDateTime() const;  // text is not parsed: a non-date value gives its number
  bool AsBoolean() const;        // non-zero

 private:
  const Query* query_;
  int Index;
};
