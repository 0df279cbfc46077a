/*
 * Turns an item analysis into the flat records and named values of the rep_item.xlsx sheet and
 * runs the report on them. Each question's own fields are copied into every record of its answers,
 * so the template can print the question beside each answer. ReportItemAnalysis reads the test's
 * attempts from the store, analyses them, builds the data set and parameters, and calls
 * ExcelReport with leaveOpen set, so the workbook is kept rather than converted to PDF. CutText
 * flattens and shortens stored texts, counting characters rather than bytes when the text reads as
 * UTF-8.
 */
#include "reports/item_report.h"

#include "platform/text/functions.h"
#include "reports/report_text.h"
#include "data/stored_attempts_store.h"

namespace {

using V = TReportValue;

// A missing statistic becomes a Null cell rather than 0.
V Number(const std::optional<double>& value) { return value ? V::OfNumber(*value) : V::Null(); }

// Whether the bytes are well-formed UTF-8 holding at least one multi-byte character: Cyrillic
// in a one-byte code page almost never is (its letters would have to come in lead and
// continuation pairs).
bool LooksUtf8(const std::string& text) {
  // Pure ASCII returns false. CutText then counts bytes, which for ASCII equals counting
  // characters.
  bool multiByte = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The sequence length is read from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx gives
    // 2, 1110xxxx gives 3, 11110xxx gives 4. Anything else, such as a stray continuation byte,
    // gives 0, which rejects the text.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    multiByte = multiByte || length > 1;
    i += length;
  }
  return multiByte;
}

// Flags are joined with "; " in a fixed order; the result is empty when none holds.
std::string QuestionFlags(const TItemQuestionStats& q) {
  std::string flags;
  auto add = [&flags](bool on, const char* text) {
    if (!on) return;
    if (!flags.empty()) flags += "; ";
    flags += text;
  };
  add(q.LowFacility, "трудный");
  add(q.HighFacility, "лёгкий");
  add(q.LowDiscrimination, "плохо различает");
  add(q.KeyDoubtful, "проверить ключ");
  return flags;
}

}  // namespace

// With characters = 3, "abcdef" reaches count 3 at i = 3 and becomes "abc...". "abc" ends the loop
// and comes back whole. With characters = 0, any non-empty text becomes "...".
std::string CutText(const std::string& text, std::size_t characters) {
  // Line breaks of the stored text would make a row of many lines.
  std::string flat;
  for (char c : text) flat += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  const bool utf8 = LooksUtf8(flat);
  std::size_t count = 0;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    // Continuation bytes are skipped, so the count covers only lead bytes and a cut never splits a
    // character.
    if (utf8 && (static_cast<unsigned char>(flat[i]) & 0xC0) == 0x80) continue;
    if (count == characters) return flat.substr(0, i) + "...";
    ++count;
  }
  return flat;
}

TMemoryDataSet ItemAnalysisData(const TItemAnalysis& analysis) {
  std::vector<std::vector<V>> records;
  for (const TItemQuestionStats& q : analysis.Questions) {
    const std::vector<V> question = {V::OfNumber(q.Id),       V::OfNumber(q.Group),
                                     V::OfText(CutText(q.Text, 100)), V::OfNumber(q.Attempts),
                                     Number(q.Facility),      Number(q.Discrimination),
                                     V::OfText(QuestionFlags(q))};
    // Four Nulls keep such a record at the same eleven fields as answer records.
    if (q.Answers.empty()) {
      records.push_back(question);
      records.back().insert(records.back().end(), {V::Null(), V::Null(), V::Null(), V::Null()});
    }
    for (const TItemAnswerStats& answer : q.Answers) {
      records.push_back(question);
      records.back().insert(records.back().end(),
                            {V::OfText("код " + std::to_string(answer.Id) + (answer.IsTrue ? ", верный" : "")),
                             V::OfText(CutText(answer.Text, 100)),
                             q.Attempts > 0 ? V::OfNumber(answer.Share * 100) : V::Null(),
                             V::OfText(answer.ChosenTooRarely ? "выбран реже неверного" : "")});
    }
  }
  return TMemoryDataSet({"qid", "grp", "qtext", "attempts", "facility", "discr", "flags", "akey", "atext", "share",
                         "aflag"},
                        std::move(records));
}

std::vector<TConst> ItemAnalysisParams(const TTestAttempts& rows, const TItemAnalysis& analysis) {
  return {{"TestName", V::OfText(rows.TestName)},
          {"Discipline", V::OfText(rows.Discipline)},
          {"Attempts", V::OfNumber(analysis.Attempts)},
          {"MeanScore", Number(analysis.MeanScore)},
          {"ScoreSpread", Number(analysis.ScoreSpread)},
          {"Alpha", Number(analysis.Alpha)},
          {"AlphaAttempts", V::OfNumber(analysis.AlphaAttempts)}};
}

std::string ReportItemAnalysis(Connection& connection, int testId, TReportDelivery delivery,
                               const std::string& templateFolder) {
  const std::optional<TTestAttempts> rows = TStoredAttemptsStore(connection).TestAttempts(testId);
  // An empty result from the store means no test has this id.
  if (!rows) throw ReportError("Тест с кодом " + std::to_string(testId) + " не найден.");
  const TItemAnalysis analysis = AnalyseItems(*rows);
  TMemoryDataSet data = ItemAnalysisData(analysis);
  // Only the default title is replaced, so a caller passing a title equal to the default also gets
  // the test's name.
  if (delivery.Title == TReportDelivery().Title) delivery.Title = "Анализ теста " + rows->TestName;
  // leaveOpen is true, so this report is never turned into a PDF.
  return ExcelReport((templateFolder.empty() ? ProgramFolder() : templateFolder) + "/rep_item.xlsx", {&data},
                     ItemAnalysisParams(*rows, analysis), true, delivery);
}
