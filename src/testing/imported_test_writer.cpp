#include "testing/imported_test_writer.h"

#include <functional>

#include "data/imports_store.h"
#include "data/plan_store.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"
#include "platform/image/bmp_file.h"

namespace {

// Writes a test statement by statement, keeping in Step() what it was doing, for the message
// of a failure.
class TWriter {
 public:
  explicit TWriter(Connection& connection) : store_(connection) {}

  int InsertTest(const TImportedTest& test, int disciplineId) {
    step_ = "записать заголовок теста";
    return store_.AddTest({.Name = test.Name,
                           .Note = test.Note,
                           .QuestionsPerSet = test.QCount,
                           .Minutes = test.Time,
                           .DisciplineId = disciplineId});
  }

  void InsertQuestion(int testId, const TImportedQuestion& question, int number) {
    const std::string n = std::to_string(number);
    step_ = "записать вопрос #" + n;
    const int questionId = store_.AddQuestion(testId, question.Text, question.GroupNum);
    InsertPictures(question.Pictures, "записать рисунок {} к вопросу #" + n, [&](std::string bytes, int position) {
      store_.AddQuestionPicture(questionId, std::move(bytes), position);
    });
    int answerNumber = 0;
    for (const TImportedAnswer& answer : question.Answers) {
      const std::string a = std::to_string(++answerNumber);
      step_ = "записать ответ " + a + " к вопросу #" + n;
      const int answerId = store_.AddAnswer(questionId, answer.Text, answer.Checked);
      InsertPictures(answer.Pictures, "записать рисунок {} к ответу " + a + " вопроса #" + n,
                     [&](std::string bytes, int position) {
                       store_.AddAnswerPicture(answerId, std::move(bytes), position);
                     });
    }
  }

  void SetStep(std::string step) { step_ = std::move(step); }
  const std::string& Step() const { return step_; }

 private:
  // Each picture stored as a 24-bit BMP file, through `add`.
  void InsertPictures(const std::vector<TImportedPicture>& pictures, const std::string& stepPattern,
                      const std::function<void(std::string, int)>& add) {
    int number = 0;
    for (const TImportedPicture& picture : pictures) {
      step_ = stepPattern;
      step_.replace(step_.find("{}"), 2, std::to_string(++number));
      add(EncodeBmp24(*picture.Picture), picture.Position);
    }
  }

  TImportsStore store_;
  std::string step_;
};

// A picture goes to the server in one packet: one larger than the server's limit would make it
// drop the connection. And each place that shows a picture stores a copy of it: a small document
// showing one large picture many times would fill the database. Such a test is refused before
// anything is written, naming the row.
void CheckPictureSizes(Connection& connection, const TImportedTest& test) {
  constexpr std::uint64_t kStatementRoom = 64 * 1024;  // the statement and the other parameters
  constexpr std::uint64_t kMegabyte = 1 << 20;
  const std::uint64_t packet = std::uint64_t(std::max<long long>(0, TPlanStore(connection).PacketLimit()));
  const std::uint64_t allowed = packet > kStatementRoom ? packet - kStatementRoom : 0;
  constexpr std::uint64_t kAllowedInAll = 256 * kMegabyte;
  std::uint64_t total = 0;
  auto megabytes = [](std::uint64_t bytes) { return std::to_string((bytes + kMegabyte - 1) / kMegabyte); };
  auto check = [&](const TImportedQuestion& question, const std::vector<TImportedPicture>& pictures) {
    for (const TImportedPicture& picture : pictures) {
      const std::uint64_t size = Bmp24FileSize(picture.Picture->Width(), picture.Picture->Height());
      const std::string refused = "Тест не сохранён, в базу ничего не записано.\rСтрока " + std::to_string(question.Row);
      if (size > allowed)
        throw TTestSaveError(refused + ": рисунок слишком велик: " + megabytes(size) + " МБ, допустимо " +
                             std::to_string(allowed / kMegabyte) + " МБ");
      total += size;
      if (total > kAllowedInAll)
        throw TTestSaveError(refused + ": рисунки теста вместе больше " + std::to_string(kAllowedInAll / kMegabyte) +
                             " МБ");
    }
  };
  for (const TImportedQuestion& question : test.Questions) {
    check(question, question.Pictures);
    for (const TImportedAnswer& answer : question.Answers) check(question, answer.Pictures);
  }
}

}  // namespace

int WriteImportedTest(Connection& connection, const TImportedTest& test, int disciplineId, int testId) {
  TWriter writer(connection);
  try {
    writer.SetStep("узнать, какие рисунки принимает сервер");
    CheckPictureSizes(connection, test);
    writer.SetStep("начать транзакцию");
    Transaction transaction(connection);
    if (testId == 0) testId = writer.InsertTest(test, disciplineId);
    int number = 0;
    for (const TImportedQuestion& question : test.Questions) writer.InsertQuestion(testId, question, ++number);
    writer.SetStep("подтвердить транзакцию");
    transaction.Commit();
  } catch (const DbError& error) {
    throw TTestSaveError("Ошибка при сохранении данных:\rТест не сохранён, в базу ничего не записано.\r"
                         "Не удалось " + writer.Step() + ": " + error.what());
  }
  return testId;
}
