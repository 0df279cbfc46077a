// The program's shared helpers on UTF-8 strings, numbers and dates. Positions are 1-based,
// count characters (not bytes) and are full width (size_t), so long texts are searched and
// split correctly.
// None of them throws or keeps state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// --- Searching and splitting --------------------------------------------------------------

// Position of the first `sub` in `s` at or after `start` (0 counts as 1); 0 when none or when
// `sub` is longer than what remains. Case-sensitive.
std::size_t PosFrom(std::string_view s, std::string_view sub, std::size_t start);
// Occurrences of `sub`, overlapping ones included ("aaa" holds "aa" twice).
std::size_t CountOf(std::string_view s, std::string_view sub);
// CountOf(s, delim) + 1.
std::size_t FieldCount(std::string_view s, std::string_view delim);
// The n-th field of `s` split at `delim` (1-based, 0 counts as 1); empty when `s` is empty or
// has fewer fields; the whole of `s` when `delim` does not occur. Blanks are kept.
std::string GetField(std::string_view s, std::string_view delim, std::size_t n);

// --- Trimming by a set of characters ------------------------------------------------------
// The sets are ASCII characters (blanks, marks, control codes): byte-wise trimming never cuts a
// multi-byte character, whose bytes are all above 0x7F.

bool CharInArray(char c, const std::vector<char>& chars);
std::string TrimLeftChars(std::string_view s, std::string_view chars);
std::string TrimRightChars(std::string_view s, std::string_view chars);
std::string TrimChars(std::string_view s, std::string_view chars);
std::string TrimLeftChars(std::string_view s, const std::vector<char>& chars);
std::string TrimRightChars(std::string_view s, const std::vector<char>& chars);
std::string TrimChars(std::string_view s, const std::vector<char>& chars);

// --- Numbers and text -----------------------------------------------------------------------

// One of three ';'-separated forms ("one; few; many") for `n`, exactly as written between the
// separators (leading blank included): 1 -> first, 22 -> second, 11 and 100 -> third.
std::string PluralForm(long long n, std::string_view forms);
// Byte-wise XOR of `text` with `key` repeated from its first byte; empty text or key gives "".
// It works on bytes (the enciphered database credentials), not on characters.
std::string XorCipher(std::string_view text, std::string_view key);
// Overwrites the bytes of a string that held a secret (a password), in a way the compiler may
// not drop as a dead store, then empties it.
void WipeText(std::string& secret);
// Spreadsheet column letters as a number: "A" = 1, "Z" = 26, "AA" = 27, "IV" = 256;
// characters other than 'A'..'Z' count 0 in their place.
long long ColumnNumber(std::string_view letters);

// --- Whole numbers from text ------------------------------------------------------------------
//
// The one integer reader of the program, with the platform's rules for converting text to an
// integer: blanks (spaces) before the number, an optional '+' or '-', then either decimal digits
// or a hexadecimal number after "$", "0x", "0X", "x" or "X" ("$1F" and "-0x10" are 31 and -16).
// Nothing else may follow; an empty text, a sign or prefix without digits and a value outside
// the target type are errors, never wrapped around.

// What a caller accepts beyond those rules.
struct TIntegerRules {
  // Blanks after the number too (text from fixed-width database columns).
  bool TrailingBlanks = false;
};

// False, with `value` untouched, when the text is not an integer of the type.
bool TryStrToInt(std::string_view text, int& value, TIntegerRules rules = {});
bool TryStrToInt64(std::string_view text, long long& value, TIntegerRules rules = {});
// The integer, or `defaultValue` when the text is not one.
int StrToIntDef(std::string_view text, int defaultValue, TIntegerRules rules = {});

// --- Program version ----------------------------------------------------------------------

// "major.minor.release.build" stamped into an ELF file by our build (its version note);
// "0.0.0.0" for a file without it, a missing file or a file that is not ELF. An empty name
// means the running executable. `fileName` is UTF-8.
std::string FileVersionText(const std::string& fileName);

// --- Multi-line text ----------------------------------------------------------------------

// The lines of `text`, split at CR LF, lone LF or lone CR; an empty text is one empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

struct TTextPos {
  int Column = 0;  // caret column, 0 = before the first character
  int Line = 1;    // 1-based
};
// Caret offset in `text` of (column, line): column plus, for each earlier line, its length + 2
// (a line break counts two characters). 0 when `text` has fewer lines than `pos.Line`.
std::size_t TextOffset(TTextPos pos, std::string_view text);

// `text` with each line break as one LF. The program's own texts write a break as LF CR
// ("\n\r"); CR LF, LF and CR alone are breaks too. Laid out as they stand, LF CR would be two
// breaks with an empty line between the two lines of text.
std::string OneLineFeedPerBreak(std::string_view text);

// The lines of `text` wrapped at column `maxCol` by the usual word-wrap rule: existing line
// breaks (LF CR, CR LF, LF or CR) end a line; a line longer than `maxCol` is broken after the last
// blank, '-' or tab that lies within the limit, the break character staying at the end of
// the line and further blanks being skipped; a word longer than the limit is not cut.
// Used by WrappedLineCount and by the canvas forms of the drawing layer.
std::vector<std::string> WrapLines(std::string_view text, int maxCol);
// Number of lines WrapLines gives.
int WrappedLineCount(std::string_view text, int maxCol);
