// Values the report engine writes into cells: what a field or a named value holds, with its
// kind, so that numbers land as numbers, dates as dates and text as text. Text is UTF-8.
#pragma once

#include <string>

#include "platform/text/date_time.h"

struct TReportValue {
  // Unassigned: no value at all (a named value that does not exist); Null: a database NULL.
  // Both leave the cell empty.
  enum class TKind { Unassigned, Null, Number, Date, Text, Boolean };
  TKind Kind = TKind::Unassigned;
  double Number = 0;  // Number, Date (a TDateTime), Boolean (0 or 1)
  std::string Text;

  static TReportValue Null() { return {TKind::Null, 0, {}}; }
  static TReportValue OfNumber(double value) { return {TKind::Number, value, {}}; }
  static TReportValue OfDate(TDateTime value) { return {TKind::Date, value, {}}; }
  static TReportValue OfText(std::string text) { return {TKind::Text, 0, std::move(text)}; }
  static TReportValue OfBoolean(bool value) { return {TKind::Boolean, value ? 1.0 : 0.0, {}}; }

  // Same kind and same content: how the engine tells whether a record still belongs to the
  // group it started (two NULLs are the same group).
  bool operator==(const TReportValue& other) const {
    if (Kind != other.Kind) return false;
    return Kind == TKind::Text ? Text == other.Text : Number == other.Number;
  }
};

// A named value handed to a report ("FullName" with the student's name), matched by name
// without regard to the case of Latin letters.
struct TConst {
  std::string Name;
  TReportValue Value;
};
