// The reading follows how Word hands a cell's text over: paragraphs end with CR, the cell with
// CR BEL, a manual line break is LF, and each inline picture is one character of code 1 whose
// position the document layer reports with the picture.
#include "testing/word_test_reader.h"

#include <algorithm>

#include "platform/image/bmp_file.h"
#include "platform/office/office_error.h"
#include "platform/office/word_document.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

namespace {

constexpr char kPictureChar = '\x01';

// The header's numbers: questions per set and minutes (a day at most).
constexpr int kMaxQuestionsPerSet = 1000;
constexpr int kMaxMinutes = 24 * 60;

// What each step trims, as Word's cell text needs it.
constexpr std::string_view kHeaderTrailing = " \n\r\a";
constexpr std::string_view kGroupTrim = "\a\n\r ;:.,-+";
constexpr std::string_view kParagraphMarks = "\a\n\r";

std::string WithoutChars(std::string_view text, std::string_view drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

// A decimal integer: blanks before it, a sign, digits and nothing else. (The program's general
// reader also takes hexadecimal forms, which would make a group cell "x1" group 1.)
bool TryDecimal(const std::string& text, int& value) {
  const std::string number = TrimLeftChars(text, " ");
  const std::size_t digits = number.empty() || (number[0] != '-' && number[0] != '+') ? 0 : 1;
  if (number.size() == digits) return false;
  for (std::size_t i = digits; i < number.size(); ++i)
    if (number[i] < '0' || number[i] > '9') return false;
  return TryStrToInt(number, value);
}

// The text found in a cell, shown on one line inside a message.
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back(static_cast<unsigned char>(c) < 32 ? ' ' : c);
  return out;
}

class TReader {
 public:
  TReader(TWordTestResult& result, TPictureLimits limits) : result_(result), limits_(limits) {}

  void ReadHeader(const TWordTable& header) {
    result_.Test.Name = TrimRightChars(Checked(header.Cell(1, 2).Text(), 1, 1, 2), kHeaderTrailing);
    result_.Test.QCount = HeaderNumber(header, 2, "вопросов в наборе", kMaxQuestionsPerSet);
    result_.Test.Time = HeaderNumber(header, 3, "время тестирования", kMaxMinutes);
  }

  void ReadQuestion(const TWordTable& table, int row) {
    TImportedQuestion question;
    question.Row = row;
    question.GroupNum = GroupNumber(Checked(table.Cell(row, 1).Text(), 2, row, 1), row);
    ReadQuestionText(table.Cell(row, 2), question);
    ReadAnswers(table.Cell(row, 3), question);
    if (question.Answers.empty())
      Remark(row, TImportRemarkKind::NoAnswers, "в ячейке ответов нет ни одного ответа");
    else if (std::none_of(question.Answers.begin(), question.Answers.end(),
                          [](const TImportedAnswer& a) { return a.Checked; }))
      Remark(row, TImportRemarkKind::NoCorrectAnswer, "ни один ответ не отмечен знаком «+»");
    result_.Test.Questions.push_back(std::move(question));
  }

  // Thrown out of the reading when the document cannot be taken: a header number that is not
  // a number, a text that is not UTF-8, a picture past the limits.
  struct TRefusal {
    std::string Message;
  };

 private:
  // A cell's text that is not well-formed UTF-8 (written by a faulty program) is not guessed at:
  // the reading stops there and names the row.
  static const std::string& Checked(const std::string& text, int table, int row, int column) {
    if (!IsValidUtf8(text))
      throw TRefusal{"Ошибка в таблице " + std::to_string(table) + ": неверная кодировка текста в строке " +
                     std::to_string(row) + ", столбец " + std::to_string(column)};
    return text;
  }

  // A whole number from 1 to `max` in column 2 of the header's row.
  int HeaderNumber(const TWordTable& header, int row, const char* what, int max) {
    const std::string text = TrimRightChars(Checked(header.Cell(row, 2).Text(), 1, row, 2), kHeaderTrailing);
    const std::string cell = "Ошибка в таблице 1, строка " + std::to_string(row) + ", столбец 2 (" + what + "): ";
    int value = 0;
    if (!TryDecimal(text, value)) throw TRefusal{cell + "вместо числа найдено «" + Shown(text) + "»"};
    if (value < 1 || value > max)
      throw TRefusal{cell + "число " + std::to_string(value) + " вне допустимых пределов (от 1 до " +
                     std::to_string(max) + ")"};
    return value;
  }

  int GroupNumber(const std::string& cellText, int row) {
    const std::string text = TrimChars(cellText, kGroupTrim);
    int value = 0;
    if (TryDecimal(text, value)) return value;
    if (!text.empty())
      Remark(row, TImportRemarkKind::GroupNotANumber,
             "номер группы «" + Shown(text) + "» не число; вопрос отнесён к группе 0");
    return 0;
  }

  // The text without paragraph marks; each picture stands at the position its code-1
  // character has in that text.
  void ReadQuestionText(const TWordCell& cell, TImportedQuestion& question) {
    const std::string raw = Checked(cell.Text(), 2, question.Row, 2);
    // Positions count characters: by 1-based position in `raw`, the position in the stored text.
    std::vector<int> storedPosition(1, 0);
    int stored = 0;
    for (std::size_t i = 0; i < raw.size();) {
      const std::size_t from = i;
      NextCodePoint(raw, i);
      if (i == from + 1 && kParagraphMarks.find(raw[from]) != std::string_view::npos) {
        storedPosition.push_back(0);
        continue;
      }
      question.Text.append(raw, from, i - from);
      storedPosition.push_back(++stored);
    }
    const bool hasPictureChar = question.Text.find(kPictureChar) != std::string::npos;
    if (hasPictureChar) {
      for (const TWordPicture& picture : cell.Pictures()) {
        const int position = picture.CharPosition >= 1 && std::size_t(picture.CharPosition) < storedPosition.size()
                                 ? storedPosition[std::size_t(picture.CharPosition)]
                                 : 0;
        if (position == 0) continue;
        AddPicture(cell, picture, position, question.Row, "в вопросе", question.Pictures);
      }
    }
    if (!hasPictureChar && TrimChars(question.Text, " \t").empty())
      Remark(question.Row, TImportRemarkKind::EmptyQuestion, "пустой вопрос: в ячейке нет ни текста, ни рисунка");
  }

  // One answer per paragraph or line; the cell's pictures go, in document order, to the
  // code-1 characters of the answers in turn.
  void ReadAnswers(const TWordCell& cell, TImportedQuestion& question) {
    const std::string raw = Checked(cell.Text(), 2, question.Row, 3);
    std::vector<TWordPicture> pictures;
    if (raw.find(kPictureChar) != std::string::npos) {
      pictures = cell.Pictures();
      std::stable_sort(pictures.begin(), pictures.end(),
                       [](const TWordPicture& a, const TWordPicture& b) { return a.CharPosition < b.CharPosition; });
    }
    std::size_t nextPicture = 0;
    for (std::string_view lineView : SplitLines(raw)) {
      std::string line = TrimChars(WithoutChars(lineView, kParagraphMarks), " ");
      line = TrimRightChars(line, ";");
      if (line.empty()) continue;
      TImportedAnswer answer;
      if (line[0] == '+') {
        line = TrimLeftChars(std::string_view(line).substr(1), " ");
        answer.Checked = true;
      }
      answer.Text = std::move(line);
      const std::string where = "в ответе " + std::to_string(question.Answers.size() + 1);
      int position = 0;  // characters, not bytes
      for (std::size_t p = 0; p < answer.Text.size();) {
        ++position;
        const bool picture = answer.Text[p] == kPictureChar;
        NextCodePoint(answer.Text, p);
        if (!picture) continue;
        if (nextPicture < pictures.size())
          AddPicture(cell, pictures[nextPicture], position, question.Row, where.c_str(), answer.Pictures);
        ++nextPicture;
      }
      question.Answers.push_back(std::move(answer));
    }
  }

  void AddPicture(const TWordCell& cell, const TWordPicture& picture, int position, int row, const char* where,
                  std::vector<TImportedPicture>& pictures) {
    if (picture.Decodable()) {
      if (auto known = decoded_.find(picture.Part); known != decoded_.end()) {
        pictures.push_back({position, known->second});
        return;
      }
      const long long pixels = (long long)picture.Width * picture.Height;
      const std::string size = std::to_string(picture.Width) + "x" + std::to_string(picture.Height);
      if (pixels > limits_.MaxPixels)
        throw TRefusal{"Строка " + std::to_string(row) + ": рисунок " + where + " слишком велик: " + size +
                       " точек, допустимо не больше " + Pixels(limits_.MaxPixels)};
      if (decodedPixels_ + pixels > limits_.MaxTotalPixels)
        throw TRefusal{"Строка " + std::to_string(row) + ": рисунков в документе слишком много: вместе больше " +
                       Pixels(limits_.MaxTotalPixels)};
    }
    TDecodedPicture decoded = cell.DecodePicture(picture);
    if (!decoded.Ok()) {
      Remark(row, TImportRemarkKind::PictureSkipped,
             std::string("рисунок ") + where + " пропущен: " + decoded.Error);
      return;
    }
    auto bitmap = std::make_shared<const TBitmap>(BitmapFromScanLined(*decoded.Bitmap));
    decoded.Bitmap.reset();
    decodedPixels_ += (long long)bitmap->Width() * bitmap->Height();
    decoded_.emplace(picture.Part, bitmap);
    pictures.push_back({position, std::move(bitmap)});
  }

  // "25 млн точек", or the plain number below a million.
  static std::string Pixels(long long pixels) {
    if (pixels >= 1'000'000 && pixels % 1'000'000 == 0) return std::to_string(pixels / 1'000'000) + " млн точек";
    return std::to_string(pixels) + " точек";
  }

  void Remark(int row, TImportRemarkKind kind, const std::string& text) {
    result_.Report.push_back({row, kind, "Строка " + std::to_string(row) + ": " + text});
  }

  TWordTestResult& result_;
  TPictureLimits limits_;
  std::map<std::string, std::shared_ptr<const TBitmap>> decoded_;  // by picture part
  long long decodedPixels_ = 0;
};

}  // namespace

bool TImportedQuestion::Multiple() const {
  return std::count_if(Answers.begin(), Answers.end(), [](const TImportedAnswer& a) { return a.Checked; }) != 1;
}

int TImportedTest::AnswerCount() const {
  int n = 0;
  for (const TImportedQuestion& q : Questions) n += int(q.Answers.size());
  return n;
}

int TImportedTest::PictureCount() const {
  int n = 0;
  for (const TImportedQuestion& q : Questions) {
    n += int(q.Pictures.size());
    for (const TImportedAnswer& a : q.Answers) n += int(a.Pictures.size());
  }
  return n;
}

TWordTestResult ReadWordTest(const WordDocument& document, TPictureLimits limits) {
  TWordTestResult result;
  TReader reader(result, limits);
  try {
    reader.ReadHeader(document.Table(1));
    const TWordTable questions = document.Table(2);
    const int rows = questions.RowCount();
    for (int row = 2; row <= rows; ++row) reader.ReadQuestion(questions, row);
    result.Ok = true;
  } catch (const TReader::TRefusal& error) {
    result.Error = error.Message;
  } catch (const OfficeError& error) {
    // A table, row or cell that is not there: the document does not have the test's layout.
    result.Error = std::string(kOpenErrorPrefix) + error.Reason();
  }
  if (!result.Ok) {
    result.Test.Questions.clear();
    result.Report.clear();
  }
  return result;
}

TWordTestResult ReadWordTestFile(const std::string& utf8Path, TPictureLimits limits) {
  try {
    const WordDocument document(utf8Path);
    return ReadWordTest(document, limits);
  } catch (const OfficeError& error) {
    TWordTestResult result;
    result.Error = error.what();
    return result;
  }
}

std::string ReportText(const std::vector<TImportRemark>& report, const char* lineBreak) {
  std::string text;
  for (const TImportRemark& remark : report) {
    if (!text.empty()) text += lineBreak;
    text += remark.Text;
  }
  return text;
}

std::string ImportSummary(const TImportedTest& test) {
  return "Вопросов: " + std::to_string(test.Questions.size()) + ", ответов: " + std::to_string(test.AnswerCount()) +
         ", рисунков: " + std::to_string(test.PictureCount());
}
