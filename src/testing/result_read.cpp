// Reading a result file: every line is checked before the check value is, so that a refusal
// names what is wrong with the file rather than only that its value does not match.
#include <iterator>

#include "session/password_hash.h"
#include "platform/text/regular_file.h"
#include "testing/result_import.h"

namespace {

// A refused read keeps Ok false and File at its zeros, so DescribeOutcome adds no account details
// for it.
TResultRead Refused(std::string error) {
  TResultRead read;
  read.Error = std::move(error);
  return read;
}

const char* const kLineNames[] = {"учётная запись", "тест", "номер попытки"};

// Maps the zero-based index to the message's one-based number and names the first three lines: 0
// gives "строка 1 (учётная запись)", while 3 and later give only the number.
std::string LineName(std::size_t line) {
  return "строка " + std::to_string(line + 1) + (line < 3 ? std::string(" (") + kLineNames[line] + ")" : "");
}

// A positive decimal number that fits in 32 bits, digits only; false otherwise.
bool PositiveNumber(std::string_view text, int& value) {
  // A leading zero is refused, so "0" and "012" fail. At most ten digits keep n within long long
  // until the range check, so "2147483648" passes the length test and is then rejected against
  // 0x7FFFFFFF.
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > 0x7FFFFFFF) return false;
  value = int(n);
  return true;
}

bool HexDigits(std::string_view text) {
  // Exactly sixteen digits, with uppercase A-F only; lowercase hex is refused.
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

TResultRead ReadResultText(std::string_view bytes) {
  // The encoding checks run before the lines are split, so a re-saved file is reported as re-saved
  // rather than as a bad line.
  if (bytes.empty()) return Refused("файл пуст");
  if (bytes.size() > kMaxResultFileSize)
    return Refused("файл больше " + std::to_string(kMaxResultFileSize) + " байт: это не файл результата");
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return Refused("файл в кодировке UTF-16, а не Windows-1251: его пересохранили; нужен файл в том виде, в каком его записала программа");
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return Refused("файл в кодировке UTF-8 с меткой BOM, а не Windows-1251: его пересохранили; нужен файл в том виде, в каком его записала программа");
  if (bytes.find('\0') != std::string_view::npos)
    return Refused("в файле есть нулевые байты: это не текст в кодировке Windows-1251");

  // Lines as stored, each with its CR LF; the last may lack its break (the check value's line).
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    // A bare LF is refused, including one that makes an empty first line. An empty CR LF line
    // passes here and fails later as not a number.
    if (lf == start || bytes[lf - 1] != '\r')
      return Refused(LineName(lines.size()) + ": строка кончается не переводом строки CR LF, как её записывает программа "
                     "(файл мог быть изменён при пересылке)");
    lines.push_back(bytes.substr(start, lf + 1 - start));
    start = lf + 1;
  }
  // Account, test, try and check value are the minimum, so a file with no answer lines is
  // accepted.
  if (lines.size() < 4)
    return Refused("файл обрезан: в нём " + std::to_string(lines.size()) +
                   " строк(и), а нужны учётная запись, тест, номер попытки и контрольное значение");

  TResultRead read;
  TResultFile& file = read.File;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // Every line except the last was cut with its CR LF, so dropping two bytes leaves the bare
    // value.
    std::string_view value = lines[i].substr(0, lines[i].size() - 2);
    int number = 0;
    if (!PositiveNumber(value, number)) {
      // The check value followed by more lines, or a line that is not a number.
      return Refused(LineName(i) + ": не целое положительное число" +
                     (HexDigits(value) ? " (после контрольного значения не должно быть строк)" : ""));
    }
    // The first three lines fill the header. Every later line is an answer id in file order, with
    // repeats kept for ChosenByQuestion to judge.
    if (i == 0) file.AccountId = number;
    else if (i == 1) file.TestToId = number;
    else if (i == 2) file.TryNum = number;
    else file.AnswerIds.push_back(number);
  }
  std::string_view check = lines.back();
  // The check line may end with CR LF or stop at the end of the file.
  if (check.size() >= 2 && check.substr(check.size() - 2) == "\r\n") check.remove_suffix(2);
  if (!HexDigits(check))
    return Refused("файл обрезан или повреждён: последняя строка должна быть контрольным значением из 16 "
                   "шестнадцатеричных цифр");

  // The body runs from the file's first byte to the first byte of the check line, including every
  // CR LF before it.
  const std::string_view body = bytes.substr(0, std::size_t(lines.back().data() - bytes.data()));
  if (PasswordHash(body) != check)
    return Refused("контрольное значение не совпадает с содержимым: файл повреждён или изменён");
  // A matching value still leaves Protected false when HasUnverifiableHash says this body's hash
  // cannot reveal an edit.
  file.Protected = !HasUnverifiableHash(body);
  read.Ok = true;
  return read;
}

TResultRead ReadResultFile(const std::string& path) {
  // The same size limit is passed so that ReadRegularFile reports TooLarge.
  const TFileBytes file = ReadRegularFile(path, kMaxResultFileSize);
  switch (file.Status) {
    case TReadStatus::Ok: return ReadResultText(file.Bytes);
    case TReadStatus::Missing: return Refused("файл не открывается");
    case TReadStatus::Unreadable: return Refused("ошибка чтения файла");
    case TReadStatus::TooLarge:
      return Refused("файл больше " + std::to_string(kMaxResultFileSize) + " байт: это не файл результата");
    default: return Refused(ReadStatusText(file.Status));
  }
}
