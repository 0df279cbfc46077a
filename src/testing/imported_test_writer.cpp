#include "testing/imported_test_writer.h"

#include "app/session.h"
#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/graphics/bmp_file.h"

namespace {

class TWriter {
 public:
  explicit TWriter(Connection& connection) : connection_(connection), command_(connection) {}

  int InsertTest(const TImportedTest& test, int disciplineId) {
    step_ = "записать заголовок теста";
    command_.SetSQL("INSERT INTO ravn.tests(test_name, test_note, qcount, test_time, id_discipline) "
                    "VALUES(:test_name, :test_note, :qcount, :test_time, :id_discipline)");
    command_.SetStringParam("test_name", test.Name);
    command_.SetStringParam("test_note", test.Note);
    command_.SetIntegerParam("qcount", test.QCount);
    command_.SetIntegerParam("test_time", test.Time);
    command_.SetIntegerParam("id_discipline", disciplineId);
    command_.Execute();
    return LastInsertId(connection_);
  }

  void InsertQuestion(int testId, const TImportedQuestion& question, int number) {
    const std::string n = std::to_string(number);
    step_ = "записать вопрос #" + n;
    command_.SetSQL("INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES(:id_test, :qtext, :gr_num)");
    command_.SetIntegerParam("id_test", testId);
    command_.SetStringParam("qtext", question.Text);
    command_.SetIntegerParam("gr_num", question.GroupNum);
    command_.Execute();
    const int questionId = LastInsertId(connection_);
    InsertPictures("INSERT INTO ravn.test_quests_img (id_quest, img, letter) VALUES (:id_quest, :img, :letter)",
                   questionId, question.Pictures, "записать рисунок {} к вопросу #" + n);
    int answerNumber = 0;
    for (const TImportedAnswer& answer : question.Answers) {
      const std::string a = std::to_string(++answerNumber);
      step_ = "записать ответ " + a + " к вопросу #" + n;
      command_.SetSQL("INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES(:id_quest, :atext, :is_true)");
      command_.SetIntegerParam("id_quest", questionId);
      command_.SetStringParam("atext", answer.Text);
      command_.SetIntegerParam("is_true", answer.Checked ? 1 : 0);
      command_.Execute();
      const int answerId = LastInsertId(connection_);
      // The answer's id travels in the parameter named id_quest, as the statement is written.
      InsertPictures("INSERT INTO ravn.tq_answers_img (id_answer, img, letter) VALUES (:id_quest, :img, :letter)",
                     answerId, answer.Pictures, "записать рисунок {} к ответу " + a + " вопроса #" + n);
    }
  }

  void SetStep(std::string step) { step_ = std::move(step); }
  const std::string& Step() const { return step_; }

 private:
  void InsertPictures(const char* sql, int ownerId, const std::vector<TImportedPicture>& pictures,
                      const std::string& stepPattern) {
    int number = 0;
    for (const TImportedPicture& picture : pictures) {
      step_ = stepPattern;
      step_.replace(step_.find("{}"), 2, std::to_string(++number));
      command_.SetSQL(sql);
      command_.SetIntegerParam("id_quest", ownerId);
      command_.SetBlobParam("img", EncodeBmp24(*picture.Picture));
      command_.SetIntegerParam("letter", picture.Position);
      command_.Execute();
    }
  }

  Connection& connection_;
  Command command_;
  std::string step_;
};

// A picture goes to the server in one packet: one larger than the server's limit would make it
// drop the connection. And each place that shows a picture stores a copy of it: a small document
// showing one large picture many times would fill the database. Such a test is refused before
// anything is written, naming the row.
void CheckPictureSizes(Connection& connection, const TImportedTest& test) {
  Query limit(connection);
  limit.SetSQL("select @@max_allowed_packet as packet");
  limit.Open();
  constexpr std::uint64_t kStatementRoom = 64 * 1024;  // the statement and the other parameters
  constexpr std::uint64_t kMegabyte = 1 << 20;
  const std::uint64_t packet = std::uint64_t(std::max<long long>(0, limit.FieldByName("packet").AsLargeInt()));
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
