// Reading a test out of a Word document, apart from any window: the header table (table 1: the
// name, questions per set and time in column 2 of rows 1 to 3) and the questions table (table
// 2: a heading row, then per row the group number, the question with its pictures, and the
// answers, one per paragraph, "+" marking a correct one). The result is the test as it will be
// written, with a report of what the author should look at, by document row.
//
// Texts are UTF-8. Picture positions are 1-based character positions in the text as stored, where the
// text keeps one character of code 1 in place of each picture.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/bitmap.h"

class WordDocument;

struct TImportedPicture {
  int Position = 0;  // 1-based position of its code-1 character in the stored text
  // Opaque; shared by every place of the document that shows the same picture part.
  std::shared_ptr<const TBitmap> Picture;
};

struct TImportedAnswer {
  std::string Text;
  bool Checked = false;  // the author marked it with "+": a correct answer
  std::vector<TImportedPicture> Pictures;
};

struct TImportedQuestion {
  int Row = 0;       // its row in the document's questions table (2 for the first question)
  std::string Text;  // without paragraph marks
  int GroupNum = 0;  // test_quests.gr_num; 0 when the cell holds no number
  std::vector<TImportedPicture> Pictures;
  std::vector<TImportedAnswer> Answers;
  // Single choice when exactly one answer is marked, otherwise several may be chosen.
  bool Multiple() const;
};

struct TImportedTest {
  std::string Name;
  std::string Note;  // the document has none; the author may write one in the loader
  int QCount = 0;    // questions per set
  int Time = 0;      // minutes
  std::vector<TImportedQuestion> Questions;

  int AnswerCount() const;
  int PictureCount() const;
};

// What the author should look at: one line per finding. None of them stops the import.
enum class TImportRemarkKind {
  NoCorrectAnswer,  // no answer marked "+"
  NoAnswers,        // the answers cell is empty
  GroupNotANumber,  // the group cell holds text that is not a number; the group is 0
  PictureSkipped,   // a picture that cannot be read (a metafile, a link, damaged)
  EmptyQuestion,    // the question cell holds neither text nor a picture
};

struct TImportRemark {
  int Row = 0;  // the document row of the questions table
  TImportRemarkKind Kind = TImportRemarkKind::NoCorrectAnswer;
  std::string Text;  // the whole line: "строка 4: ..."
};

struct TWordTestResult {
  bool Ok = false;
  std::string Error;  // the message to show when !Ok
  TImportedTest Test;
  std::vector<TImportRemark> Report;
};

// What a document's pictures may cost once decoded (4 bytes a pixel). A picture part that several
// questions show is decoded once and counts once.
struct TPictureLimits {
  long long MaxPixels = 25'000'000;       // one picture: 6000 x 4000 passes, 8000 x 8000 does not
  long long MaxTotalPixels = 64'000'000;  // every picture of the document together (256 MB)
};

// Reads the test. A header number that is not a number or out of its range, a cell text that is
// not well-formed UTF-8 ("неверная кодировка текста в строке N"), a missing table or cell, a
// picture past the limits end the reading with Ok false and a message naming the
// table, row and what was found there; nothing of the questions is returned then.
TWordTestResult ReadWordTest(const WordDocument& document, TPictureLimits limits = {});
// Opens the document (UTF-8 path) and reads it; an opening fault is the result's Error
// ("Ошибка при открытии файла: ...").
TWordTestResult ReadWordTestFile(const std::string& utf8Path, TPictureLimits limits = {});

// The report as lines for the user, in document order; empty when there is nothing to say.
std::string ReportText(const std::vector<TImportRemark>& report, const char* lineBreak = "\r");
// One line: "Вопросов: 12, ответов: 48, рисунков: 3".
std::string ImportSummary(const TImportedTest& test);
