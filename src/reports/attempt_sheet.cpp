/*
 * Rebuilds one test attempt as a Word document. AttemptSheet turns the loaded questions and
 * answers into key rows and scores them through ScoreStoredAttempt. It then writes a heading and,
 * for each question in order, its text, its pictures and a table of answers with chosen and
 * correct marks and its credit, and ends with the score and mark. ReportAttemptSheet reads the
 * attempt from the database, throws when it is absent, and saves or shows the document as the
 * delivery asks.
 */
#include "reports/attempt_sheet.h"

#include "platform/text/encoding.h"
#include "reports/report_text.h"
#include "testing/scoring.h"
#include "testing/stored_attempts.h"

namespace {

// Shades of the answers the student chose: right ones green, wrong ones red (as the finished
// test colours them on screen).
constexpr int kChosenRight = 0xC0E0C0, kChosenWrong = 0xF0C0C0, kHeading = 0xE0E0E0;
// A question's or an answer's text corrected after the attempt started.
constexpr const char* kChangedSince = "изменено после попытки";

// A text run carries -1 where a picture run carries the index AddPicture returned.
TWordParagraph Text(const std::string& text, bool bold = false) { return {{TWordRun{text, bold, -1}}, 0, false}; }

// A paragraph of the pictures, each on a line of its own; what cannot be shown is named.
void AddPictures(TWordWriter& writer, const std::vector<TLoadedPicture>& pictures, std::vector<TWordParagraph>& out) {
  for (const TLoadedPicture& picture : pictures) {
    // A negative index means the image could not be added, so a placeholder line stands in its
    // place.
    const int index = writer.AddPicture(picture.Image);
    out.push_back(index >= 0 ? TWordParagraph{{TWordRun{"", false, index}}, 0, false}
                             : Text("[рисунок не читается]"));
  }
}

}  // namespace

TWordWriter AttemptSheet(const TAttemptId& id, const TAttemptPaper& record) {
  // The keys and the attempt as plain rows, scored as the regrade and the item analysis score them.
  std::vector<TKeyQuestion> questions;
  std::vector<TKeyAnswer> answers;
  TStoredAttempt attempt;
  attempt.AccountId = id.AccountId;
  attempt.TryNum = id.TryNum;
  attempt.AnswerIds = record.AnswerIds;
  for (const TLoadedQuestion& q : record.Test.Questions) {
    attempt.QuestionIds.push_back(q.Id);
    bool known = false;
    // A question that appears twice in the set gets its keys only once, but it still takes a slot
    // of its own in QuestionIds.
    for (const TKeyQuestion& k : questions) known = known || k.Id == q.Id;
    if (known) continue;
    questions.push_back({q.Id, 0, q.Text});
    // Only an IsTrue of exactly 1 counts as a correct answer, here and in the table below.
    for (const TLoadedAnswer& a : q.Answers) answers.push_back({a.Id, q.Id, a.IsTrue == 1, a.Text});
  }
  const TScoredAttempt scored = ScoreStoredAttempt(TAnswerKeys(questions, answers), attempt);
  const std::vector<TSlotResult>& slots = scored.Slots;

  TWordWriter writer;
  writer.AddParagraph(TWordParagraph{{TWordRun{"Лист попытки тестирования", true, -1}}, 32, true});
  writer.AddParagraph("Студент: " + record.Heading.Student + " (код " + std::to_string(id.AccountId) + ")");
  writer.AddParagraph("Тест: " + record.Heading.TestName + " (код " + std::to_string(id.TestId) + ")");
  writer.AddParagraph("Дисциплина: " + record.Heading.Discipline);
  writer.AddParagraph("Попытка: " + std::to_string(id.TryNum) + ", начата " + record.Heading.Started);
  const int count = int(record.Test.Questions.size());
  for (int k = 0; k < count; ++k) {
    const TLoadedQuestion& question = record.Test.Questions[std::size_t(k)];
    // Slots are read by position, one for each question in the order it was listed in QuestionIds
    // above.
    const TSlotResult& slot = slots[std::size_t(k)];
    writer.AddParagraph("");
    writer.AddParagraph("Вопрос " + std::to_string(k + 1) + " из " + std::to_string(count) + " (код " +
                            std::to_string(question.Id) +
                            (record.Changed.Questions.count(question.Id) ? ", " + std::string(kChangedSince) : "") + ")",
                        true);
    writer.AddParagraph(question.Text);
    std::vector<TWordParagraph> pictures;
    AddPictures(writer, question.Pictures, pictures);
    for (TWordParagraph& paragraph : pictures) writer.AddParagraph(std::move(paragraph));
    // The header row: three bold cells on the heading shade.
    std::vector<std::vector<TWordTableCell>> rows = {{{{Text("Выбран", true)}, kHeading},
                                                      {{Text("Верный", true)}, kHeading},
                                                      {{Text("Ответ", true)}, kHeading}}};
    for (const TLoadedAnswer& answer : question.Answers) {
      const bool chosen =
          std::find(slot.ChosenAnswers.begin(), slot.ChosenAnswers.end(), answer.Id) != slot.ChosenAnswers.end();
      const bool right = answer.IsTrue == 1;
      TWordTableCell text{{Text(answer.Text)}, -1};
      // The student saw another text: the sheet says so beside the one stored now.
      if (record.Changed.Answers.count(answer.Id)) text.Paragraphs.push_back(Text("(" + std::string(kChangedSince) + ")"));
      AddPictures(writer, answer.Pictures, text.Paragraphs);
      // Only chosen answers are shaded, green when correct and red when not; -1 leaves the row
      // unshaded.
      const int shade = !chosen ? -1 : right ? kChosenRight : kChosenWrong;
      // The chosen mark is bold only when the answer was chosen; the third cell carries the answer
      // text, any change note and its pictures.
      rows.push_back({{{Text(chosen ? "да" : "нет", chosen)}, shade}, {{Text(right ? "да" : "нет")}, shade},
                      {text.Paragraphs, shade}});
    }
    // Column widths add up to 9638, with most of it going to the answer text.
    writer.AddTable(rows, {1300, 1300, 7038});
    writer.AddParagraph("Балл за вопрос: " + CreditText(slot.Credit));
  }
  writer.AddParagraph("");
  writer.AddParagraph("Итог: балл " + std::to_string(scored.Score) + " из 100, оценка " +
                          std::to_string(scored.Mark),
                      true, 26);
  return writer;
}

std::string ReportAttemptSheet(Connection& connection, const TAttemptId& id, TReportDelivery delivery) {
  // An empty result means there is no such attempt, which becomes a ReportError naming the
  // attempt, test and account.
  const std::optional<TAttemptPaper> record = ReadAttemptPaper(connection, id.AccountId, id.TestId, id.TryNum);
  if (!record)
    throw ReportError("Попытка " + std::to_string(id.TryNum) + " теста " + std::to_string(id.TestId) +
                      " студента с кодом " + std::to_string(id.AccountId) + " не найдена.");
  const TWordWriter writer = AttemptSheet(id, *record);
  if (!delivery.OutFile.empty()) {
    writer.Save(delivery.OutFile);
    return delivery.OutFile;
  }
  // The title is built from the try number and the student only when the caller left the default
  // one.
  if (delivery.Title == TReportDelivery().Title)
    delivery.Title = "Попытка " + std::to_string(id.TryNum) + " " + record->Heading.Student;
  const std::string path = SaveNewReport(delivery, ".docx", [&writer](const std::string& file) { writer.Save(file); });
  if (delivery.Show) {
    const bool opened = delivery.Opener ? delivery.Opener(path) : XdgOpen(path);
    if (!opened && delivery.Message)
      delivery.Message(TReportNote::Information, "Отчет", "Отчет сохранен в файле\r" + path);
  }
  return path;
}
