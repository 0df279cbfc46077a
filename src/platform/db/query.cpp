/*
 * Turns an executed ODBC statement into Query's client-side record set, and implements opening,
 * closing and moving over that set. Open runs the statement through ExecuteStatement;
 * TRecordSetLoader then describes each result column into Query::Columns and a parallel
 * TColumnInfo, and fills Query::Cells row after row. It binds columns to arrays fetched a block at
 * a time, or, when any column is long, fetches one row at a time and reads each cell with
 * SQLGetData. Navigation only moves Current and the Bof/Eof flags over cells already in memory. A
 * load that fails clears the partly filled set before the error goes on.
 */
#include "platform/db/query.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

#include "platform/db/odbc.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"

// Fetching: columns of fixed or bounded size are bound to arrays of rows and fetched a block
// at a time (one driver call per block instead of one per cell); a result with a long column
// (TEXT, BLOB) is fetched a row at a time and every cell read with SQLGetData in pieces.

namespace {

// A text column whose reported size exceeds this is marked Long in Describe, and that moves the
// whole result to LoadByPieces.
constexpr SQLULEN kMaxBoundChars = 4000;     // longer text columns are read in pieces
// Divided by the bytes of one row to get the rows per block, then capped by kMaxBlockRows. For
// example, three integer columns with an 8-byte SQLLEN take 3 * (8 + 8) = 48 bytes a row, so 4 MiB
// / 48 = 87381 rows, capped to 1024.
constexpr std::size_t kBlockBytes = 4 << 20;  // memory for one block of bound rows
constexpr SQLULEN kMaxBlockRows = 1024;
// Size of the single buffer that Piece hands out; binary pieces fill all of it, text pieces lose
// one unit to the terminating zero.
constexpr std::size_t kPieceBytes = 64 * 1024;  // one SQLGetData of a long cell

// SqlType, Size and Digits are as SQLDescribeColW reports them. CType is the C type the cell is
// fetched as, and ElementBytes is one cell's slot in a bound array. Long marks a cell that must be
// read by pieces; ElementBytes stays 0 for blobs because they are always Long.
struct TColumnInfo {
  SQLSMALLINT SqlType = 0;
  SQLULEN Size = 0;
  SQLSMALLINT Digits = 0;
  SQLSMALLINT CType = SQL_C_WCHAR;
  std::size_t ElementBytes = 0;
  bool Long = false;
};

// DECIMAL and NUMERIC with no digits after the point read as Integer: DECIMAL(10,0) gives Integer
// and DECIMAL(10,2) gives Float. Every type not listed, character types included, reads as String.
TDataType TypeOf(SQLSMALLINT sqlType, SQLSMALLINT digits) {
  switch (sqlType) {
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: case SQL_BIT:
      return TDataType::Integer;
    case SQL_DECIMAL: case SQL_NUMERIC:
      return digits == 0 ? TDataType::Integer : TDataType::Float;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return TDataType::Float;
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: case SQL_DATE:
    case SQL_TIME: case SQL_TIMESTAMP:
      return TDataType::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return TDataType::Blob;
    default:
      return TDataType::String;
  }
}

// Time-only columns are fetched into the smaller SQL_TIME_STRUCT instead of a timestamp.
bool IsTime(SQLSMALLINT sqlType) { return sqlType == SQL_TYPE_TIME || sqlType == SQL_TIME; }

// The ODBC fraction is in nanoseconds and is divided down to milliseconds, so 500000000 becomes
// 500 ms.
TDbValue StampValue(const SQL_TIMESTAMP_STRUCT& stamp) {
  if (stamp.year == 0 && stamp.month == 0 && stamp.day == 0 && stamp.hour == 0 &&
      stamp.minute == 0 && stamp.second == 0 && stamp.fraction == 0)
    return std::monostate{};  // the server's zero date
  const TDateTime time = EncodeTime(stamp.hour, stamp.minute, stamp.second,
                                    static_cast<int>(stamp.fraction / 1000000u));
  // A stamp whose month is 0, but which is not wholly zero, keeps only its time of day.
  if (stamp.month == 0) return time;
  const TDateTime date = EncodeDate(stamp.year, stamp.month, stamp.day);
  // Before 1899-12-30 the whole part is negative and the fraction still counts forward.
  return date < 0 ? date - time : date + time;
}


// SQL_TIME_STRUCT has no fraction, so the milliseconds are always 0.
TDbValue TimeValue(const SQL_TIME_STRUCT& time) {
  return EncodeTime(time.hour, time.minute, time.second, 0);
}

}  // namespace

// Fills a query's record set from an executed statement.
class TRecordSetLoader {
 public:
  // Keeps references to the query, the connection's implementation and the statement, so it must
  // not outlive them; Open uses it only as a temporary.
  TRecordSetLoader(Query& query, Connection& connection, TOdbcHandle& statement)
      : query_(query), Impl(connection.Impl()), Statement(statement) {}

  // Describe must run before either loader because it fills Infos, whose index c matches column c
  // + 1 of the statement.
  void Load() {
    SQLSMALLINT count = 0;
    Impl.Check(SQLNumResultCols(Statement.Get(), &count), Statement);
    // No columns means the statement produced no result set; Fail throws, and Open then clears the
    // query.
    if (count <= 0) Impl.Fail("Запрос не вернул набора записей");
    Describe(count);
    // The driver holds the whole result already and knows its size; a guess only.
    SQLLEN rows = -1;
    // A failing SQLRowCount is not an error here: -1 just means the count is unknown.
    if (!Succeeded(SQLRowCount(Statement.Get(), &rows))) rows = -1;
    // Reserves rows × columns cells only for a count from 1 to 2^24 - 1, so an implausible count
    // cannot trigger a huge allocation.
    if (rows > 0 && rows < (1 << 24)) query_.Cells.reserve(static_cast<std::size_t>(rows) * Infos.size());
    const bool anyLong = std::any_of(Infos.begin(), Infos.end(), [](auto& c) { return c.Long; });
    // A single long column sends every column of the result through SQLGetData.
    if (anyLong)
      LoadByPieces();
    else
      LoadByBlocks(rows);
  }

 private:
  // Appends to Columns and Infos in the same order, one entry per column, so the two stay
  // index-aligned.
  void Describe(SQLSMALLINT count) {
    for (SQLSMALLINT i = 1; i <= count; ++i) {
      std::u16string name(256, u'\0');
      SQLSMALLINT nameLength = 0;
      TColumnInfo info;
      SQLSMALLINT nullable = 0;
      Impl.Check(SQLDescribeColW(Statement.Get(), static_cast<SQLUSMALLINT>(i), OdbcText(name),
                                 static_cast<SQLSMALLINT>(name.size()), &nameLength, &info.SqlType,
                                 &info.Size, &info.Digits, &nullable),
                 Statement);
      // When the name was cut, nameLength is the full length and can exceed the buffer; limiting
      // it to size - 1 leaves out the terminating zero. A 300-character name keeps 255.
      name.resize(std::min<std::size_t>(nameLength, name.size() - 1));
      const TDataType type = TypeOf(info.SqlType, info.Digits);
      // Names are stored as UTF-8 because field lookup compares UTF-8 text.
      query_.Columns.push_back({Utf16ToUtf8(name), type});
      switch (type) {
        case TDataType::Integer:
          // Every integer-like column, including BIT and DECIMAL without digits, comes as a 64-bit
          // integer.
          info.CType = SQL_C_SBIGINT;
          info.ElementBytes = sizeof(long long);
          break;
        case TDataType::Float:
          info.CType = SQL_C_DOUBLE;
          info.ElementBytes = sizeof(double);
          break;
        case TDataType::DateTime:
          info.CType = IsTime(info.SqlType) ? SQL_C_TYPE_TIME : SQL_C_TYPE_TIMESTAMP;
          info.ElementBytes = IsTime(info.SqlType) ? sizeof(SQL_TIME_STRUCT) : sizeof(SQL_TIMESTAMP_STRUCT);
          break;
        case TDataType::Blob:
          info.CType = SQL_C_BINARY;
          // Blobs are never bound, so no ElementBytes is needed.
          info.Long = true;
          break;
        default:
          info.CType = Impl.Utf8Data ? SQL_C_CHAR : SQL_C_WCHAR;
          // A Size of 0 means the driver gave no bound for the column.
          info.Long = info.Size == 0 || info.Size > kMaxBoundChars ||
                      info.SqlType == SQL_WLONGVARCHAR || info.SqlType == SQL_LONGVARCHAR;
          // Up to four UTF-8 bytes per character; characters outside the basic plane take
          // two UTF-16 units.
          info.ElementBytes = info.CType == SQL_C_CHAR ? 4 * info.Size + 1
                                                       : (2 * info.Size + 1) * sizeof(char16_t);
          break;
      }
      Infos.push_back(info);
    }
  }

  // `rows` is the driver's count of the result's rows (-1 when it does not tell): a block is
  // no larger than the result, so that a one-row answer does not allocate and clear memory
  // for a thousand rows. Were the count short, the next blocks fetch the rest.
  void LoadByBlocks(SQLLEN rows) {
    std::size_t rowBytes = 0;
    // Each column adds its slot plus one SQLLEN indicator per row.
    for (const auto& info : Infos) rowBytes += info.ElementBytes + sizeof(SQLLEN);
    SQLULEN blockRows = std::clamp<SQLULEN>(kBlockBytes / std::max<std::size_t>(rowBytes, 1), 1, kMaxBlockRows);
    // The driver's count shrinks the block: 1 row gives a one-row block, and 0 rows also gives 1
    // because the clamp floor is 1.
    if (rows >= 0) blockRows = std::clamp<SQLULEN>(static_cast<SQLULEN>(rows), 1, blockRows);
    // Binding is by column, so each column has its own contiguous array of blockRows slots.
    std::vector<std::vector<char>> data(Infos.size());
    std::vector<std::vector<SQLLEN>> indicators(Infos.size());
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> statuses(blockRows);
    // Only the array size is checked; the other attribute calls go unchecked.
    SQLSetStmtAttrW(Statement.Get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    Impl.Check(SQLSetStmtAttrW(Statement.Get(), SQL_ATTR_ROW_ARRAY_SIZE,
                               reinterpret_cast<SQLPOINTER>(blockRows), 0),
               Statement);
    // Every SQLFetch writes into fetched, statuses and the bound arrays, so all of them stay in
    // scope for the whole fetch loop.
    SQLSetStmtAttrW(Statement.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttrW(Statement.Get(), SQL_ATTR_ROW_STATUS_PTR, statuses.data(), 0);
    for (std::size_t c = 0; c < Infos.size(); ++c) {
      data[c].resize(Infos[c].ElementBytes * blockRows);
      indicators[c].resize(blockRows);
      Impl.Check(SQLBindCol(Statement.Get(), static_cast<SQLUSMALLINT>(c + 1), Infos[c].CType,
                            data[c].data(), static_cast<SQLLEN>(Infos[c].ElementBytes),
                            indicators[c].data()),
                 Statement);
    }
    auto& cells = query_.Cells;
    for (;;) {
      // One call fills up to blockRows rows; fetched tells how many it filled.
      const SQLRETURN rc = SQLFetch(Statement.Get());
      if (rc == SQL_NO_DATA) break;
      Impl.Check(rc, Statement);
      for (SQLULEN r = 0; r < fetched; ++r) {
        // Rows flagged as errors or empty are skipped whole, so Cells stays a multiple of the
        // column count and Rows counts only stored rows.
        if (statuses[r] == SQL_ROW_ERROR || statuses[r] == SQL_ROW_NOROW) continue;
        for (std::size_t c = 0; c < Infos.size(); ++c) {
          const SQLLEN indicator = indicators[c][r];
          // Row r of column c sits at r * ElementBytes in that column's array.
          const char* element = data[c].data() + r * Infos[c].ElementBytes;
          // A NULL cell is stored as an empty TDbValue.
          cells.push_back(indicator == SQL_NULL_DATA ? TDbValue{} : Bound(Infos[c], element, indicator));
        }
        ++query_.Rows;
      }
    }
  }

  // Decodes one fetched cell for both loaders. memcpy is used because slots in a char array can
  // sit at any alignment: an odd ElementBytes such as 401 puts row 1 at offset 401.
  static TDbValue Bound(const TColumnInfo& info, const char* element, SQLLEN indicator) {
    switch (info.CType) {
      case SQL_C_SBIGINT: {
        long long value;
        std::memcpy(&value, element, sizeof value);
        return value;
      }
      case SQL_C_DOUBLE: {
        double value;
        std::memcpy(&value, element, sizeof value);
        return value;
      }
      case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT stamp;
        std::memcpy(&stamp, element, sizeof stamp);
        return StampValue(stamp);
      }
      case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT time;
        std::memcpy(&time, element, sizeof time);
        return TimeValue(time);
      }
      case SQL_C_CHAR: {
        // The indicator is the value's full byte length, and the slot holds at most capacity bytes
        // before its zero. A longer value is cut to capacity, and SQL_NO_TOTAL also takes
        // capacity.
        const std::size_t capacity = info.ElementBytes - 1;
        const std::size_t bytes = indicator == SQL_NO_TOTAL ? capacity
                                                            : std::min(capacity, static_cast<std::size_t>(indicator));
        // The server's utf8mb4 is the program's own UTF-8: kept as it comes.
        return std::string(element, bytes);
      }
      default: {
        // The indicator counts bytes, so it is halved to get units. A 402-byte slot holds at most
        // 200 units.
        const std::size_t capacity = info.ElementBytes / sizeof(char16_t) - 1;
        std::size_t units = indicator == SQL_NO_TOTAL ? capacity
                                                      : static_cast<std::size_t>(indicator) / sizeof(char16_t);
        units = std::min(units, capacity);
        return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(element), units));
      }
    }
  }

  // No columns are bound: each SQLFetch moves one row, and its cells are read in ascending column
  // order, the order SQLGetData needs unless the driver allows any order.
  void LoadByPieces() {
    auto& cells = query_.Cells;
    for (;;) {
      const SQLRETURN rc = SQLFetch(Statement.Get());
      if (rc == SQL_NO_DATA) break;
      Impl.Check(rc, Statement);
      for (std::size_t c = 0; c < Infos.size(); ++c)
        cells.push_back(Piecewise(Infos[c], static_cast<SQLUSMALLINT>(c + 1)));
      ++query_.Rows;
    }
  }

  // Fixed-size types take a single SQLGetData call. Binary and text are appended piece by piece
  // until the driver returns SQL_SUCCESS (the last piece) or SQL_NO_DATA (nothing left).
  TDbValue Piecewise(const TColumnInfo& info, SQLUSMALLINT column) {
    SQLLEN indicator = 0;
    switch (info.CType) {
      case SQL_C_SBIGINT: case SQL_C_DOUBLE: case SQL_C_TYPE_TIMESTAMP: case SQL_C_TYPE_TIME: {
        // Large enough for the biggest fixed type, the timestamp struct, and aligned for the
        // 8-byte integer and double.
        alignas(8) char element[sizeof(SQL_TIMESTAMP_STRUCT) + 8];
        Impl.Check(SQLGetData(Statement.Get(), column, info.CType, element, sizeof element, &indicator),
                   Statement);
        return indicator == SQL_NULL_DATA ? TDbValue{} : Bound(info, element, indicator);
      }
      case SQL_C_BINARY: {
        std::string bytes;
        const std::span<char> piece = Piece();
        for (;;) {
          const SQLRETURN rc = SQLGetData(Statement.Get(), column, SQL_C_BINARY, piece.data(),
                                          static_cast<SQLLEN>(piece.size()), &indicator);
          if (rc == SQL_NO_DATA) break;
          Impl.Check(rc, Statement);
          if (indicator == SQL_NULL_DATA) return std::monostate{};
          // Reserves once, when the first piece reports the total size.
          if (bytes.empty() && indicator != SQL_NO_TOTAL && indicator > 0)
            bytes.reserve(static_cast<std::size_t>(indicator));
          // While more remains, the indicator is the remaining total and exceeds the buffer, so
          // the whole piece is taken. A 100000-byte blob gives 65536 bytes first, then indicator
          // 34464 with SQL_SUCCESS, so 34464 more.
          const std::size_t got = (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(piece.size()))
                                      ? piece.size()
                                      : static_cast<std::size_t>(indicator);
          bytes.append(piece.data(), got);
          if (rc == SQL_SUCCESS) break;
        }
        return bytes;
      }
      case SQL_C_CHAR: {
        std::string text;
        const std::span<char> piece = Piece();
        const SQLLEN pieceBytes = static_cast<SQLLEN>(piece.size());
        for (;;) {
          const SQLRETURN rc = SQLGetData(Statement.Get(), column, SQL_C_CHAR, piece.data(),
                                          pieceBytes, &indicator);
          if (rc == SQL_NO_DATA) break;
          Impl.Check(rc, Statement);
          if (indicator == SQL_NULL_DATA) return std::monostate{};
          // A piece holds at most room bytes. A 70000-byte text gives 65535 bytes, then indicator
          // 4465, so 4465 more.
          const std::size_t room = piece.size() - 1;  // the driver ends each piece with a zero
          const std::size_t got = (indicator == SQL_NO_TOTAL || indicator >= pieceBytes)
                                      ? room
                                      : static_cast<std::size_t>(indicator);
          text.append(piece.data(), std::min(got, room));
          if (rc == SQL_SUCCESS) break;
        }
        return text;
      }
      default: {
        std::u16string text;
        // Reuses the same byte buffer as 32768 UTF-16 units.
        const std::span<char16_t> piece(reinterpret_cast<char16_t*>(Piece().data()), kPieceBytes / sizeof(char16_t));
        const SQLLEN pieceBytes = static_cast<SQLLEN>(piece.size() * sizeof(char16_t));
        for (;;) {
          const SQLRETURN rc = SQLGetData(Statement.Get(), column, SQL_C_WCHAR, piece.data(),
                                          pieceBytes, &indicator);
          if (rc == SQL_NO_DATA) break;
          Impl.Check(rc, Statement);
          if (indicator == SQL_NULL_DATA) return std::monostate{};
          const std::size_t room = piece.size() - 1;  // the driver ends each piece with a zero
          const std::size_t got = (indicator == SQL_NO_TOTAL || indicator >= pieceBytes)
                                      ? room
                                      : static_cast<std::size_t>(indicator) / sizeof(char16_t);
          text.append(piece.data(), std::min(got, room));
          if (rc == SQL_SUCCESS) break;
        }
        // Converting only after the last piece keeps a surrogate pair split between two pieces
        // whole.
        return Utf16ToUtf8(text);
      }
    }
  }

  // The buffer that long cells are read into, piece by piece: one for the whole result, made
  // when first needed and not cleared (each piece says how much of it the driver filled). A
  // buffer made and cleared for every cell cost more than the rest of reading a result of
  // short texts.
  std::span<char> Piece() {
    // new char[] without () leaves the bytes uninitialised, which is enough because only filled
    // bytes are read.
    if (!piece_) piece_.reset(new char[kPieceBytes]);
    return {piece_.get(), kPieceBytes};
  }

  Query& query_;
  Connection::TImpl& Impl;
  TOdbcHandle& Statement;
  std::vector<TColumnInfo> Infos;
  std::unique_ptr<char[]> piece_;
};

// Closing first ensures an open record set never stays with a different SQL text.
void Query::SetSQL(std::string_view sql) {
  Close();
  TDbStatement::SetSQL(sql);
}

// Close fires OnAfterClose when a set was open. The statement handle lives only until Open
// returns, after every row has been copied into Cells.
void Query::Open() {
  Close();
  TOdbcHandle statement = ExecuteStatement(GetConnection(), Parsed, params_, TResult::Rows);
  try {
    TRecordSetLoader(*this, GetConnection(), statement).Load();
  } catch (...) {
    // Undoes what the loader filled; active_ is already false from Close, so the query ends up
    // closed.
    Columns.clear();
    Cells.clear();
    Rows = 0;
    throw;
  }
  // After success the first record is current, Bof is set, and Eof is set only for an empty
  // result; OnAfterOpen runs once this state is in place.
  active_ = true;
  Current = 0;
  bof_ = true;
  eof_ = Rows == 0;
  if (OnAfterOpen) OnAfterOpen(*this);
}

// Does nothing on a closed query, so OnAfterClose does not fire twice.
void Query::Close() {
  if (!active_) return;
  active_ = false;
  Columns.clear();
  Cells.clear();
  // clear keeps capacity, and shrink_to_fit gives back the memory of a large set.
  Cells.shrink_to_fit();
  Rows = 0;
  Current = 0;
  eof_ = bof_ = true;
  if (OnAfterClose) OnAfterClose(*this);
}

long long Query::ExecSQL() {
  Close();
  // Reset before executing, so a failure leaves 0 behind.
  RowsAffected = 0;
  // TResult::None lets a statement whose parameters are all integers go with the numbers written
  // into its text.
  const TOdbcHandle statement = ExecuteStatement(GetConnection(), Parsed, params_, TResult::None);
  RowsAffected = AffectedRows(GetConnection(), statement);
  return RowsAffected;
}

void Query::Scrolled() {
  if (OnAfterScroll) OnAfterScroll(*this);
}

// Does nothing on an empty set. Otherwise recNo 0 goes to record 1 and recNo 99 of 10 goes to
// record 10; both flags clear and OnAfterScroll fires even when the record did not change.
void Query::SetRecNo(int recNo) {
  if (Rows == 0) return;
  Current = std::clamp(recNo, 1, Rows) - 1;
  bof_ = eof_ = false;
  Scrolled();
}

// Fires OnAfterScroll even on an empty set.
void Query::First() {
  Current = 0;
  bof_ = true;
  eof_ = Rows == 0;
  Scrolled();
}

void Query::Last() {
  // On an empty set Current stays 0 and both flags end up true.
  Current = std::max(0, Rows - 1);
  eof_ = true;
  bof_ = Rows == 0;
  Scrolled();
}

void Query::Next() { MoveBy(1); }
void Query::Prior() { MoveBy(-1); }

int Query::MoveBy(int distance) {
  if (Rows == 0) {
    eof_ = bof_ = true;
    return 0;
  }
  // Adding in long long avoids int overflow for a large distance. With 5 rows, Current 3 and
  // distance 4, the target is 7, clamped to 4, so it moves 1 and sets Eof.
  const long long target = static_cast<long long>(Current) + distance;
  const int clamped = static_cast<int>(std::clamp<long long>(target, 0, Rows - 1));
  const int moved = clamped - Current;
  Current = clamped;
  eof_ = target > Rows - 1;
  bof_ = target < 0;
  // OnAfterScroll fires only when Current changed, though the flags are updated on every call.
  if (moved != 0) Scrolled();
  return moved;
}

TField Query::Fields(int index) const {
  // The index is 0-based, while the message names it 1-based.
  if (index < 0 || index >= FieldCount())
    throw DbError("Нет поля с номером " + std::to_string(index + 1));
  return TField(*this, index);
}

std::optional<TField> Query::FindField(std::string_view name) const {
  // Takes the first match, so of two columns whose names differ only in case, the later one is
  // never found.
  for (int i = 0; i < FieldCount(); ++i)
    if (SameText(Columns[i].Name, name)) return TField(*this, i);
  return std::nullopt;
}

TField Query::FieldByName(std::string_view name) const {
  if (auto field = FindField(name)) return *field;
  throw DbError("Поле \"" + std::string(name) + "\" не найдено");
}

// The index is not checked here; callers pass one obtained from Fields or FindField. A closed or
// empty query has Rows 0, so it gets the shared empty value.
const TDbValue& Query::Cell(int index) const {
  static const TDbValue null;
  if (Rows == 0) return null;
  return Cells[static_cast<std::size_t>(Current) * Columns.size() + index];
}
