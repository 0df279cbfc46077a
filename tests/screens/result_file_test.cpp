// The result file of an attempt whose answers could not reach the database: its exact bytes,
// the folders it may go to, and that an existing file is never replaced.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/password_hash.h"
#include "screens/result_file.h"
#include "screens/attempt_run.h"

namespace {

// The file is read in binary mode so the \r\n endings come back unchanged. A file that fails to
// open yields an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ResultFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps parallel test processes apart. Leftovers from an
    // earlier run are removed before the folder is made again.
    Dir = std::filesystem::temp_directory_path() / ("vesk-res-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::filesystem::path Dir;
};

}  // namespace

TEST(ResultFile, LinesEndInCrLfAndTheCheckValueCoversEveryLineBeforeIt) {
  // Each value goes on its own CRLF-ended line in argument order, with the answers last. A final
  // line then holds PasswordHash of every byte before it, the last CRLF included.
  const std::string text = ResultFileText(1234, 57, 2, {9001, 9003, 9010});
  const std::string body = "1234\r\n57\r\n2\r\n9001\r\n9003\r\n9010\r\n";
  ASSERT_EQ(text.substr(0, body.size()), body);
  EXPECT_EQ(text.substr(body.size()), PasswordHash(body) + "\r\n");
  EXPECT_EQ(PasswordHash(body).size(), 16u);
  // No answers: the three lines and the check value.
  EXPECT_EQ(ResultFileText(7, 8, 1, {}), "7\r\n8\r\n1\r\n" + PasswordHash("7\r\n8\r\n1\r\n") + "\r\n");
}

TEST(ResultFile, FoldersBesideTheProgramThenTheUsersDataFolder) {
  const struct {
    const char* id;
    const char* dataHome;
    const char* home;
    std::vector<std::string> folders;
  } cases[] = {
      {"xdg set", "/data", "/home/u", {"/opt/vesk/Res", "/data/vesk/Res"}},
      {"xdg unset", "", "/home/u", {"/opt/vesk/Res", "/home/u/.local/share/vesk/Res"}},
      {"xdg relative is ignored", "rel/data", "/home/u", {"/opt/vesk/Res", "/home/u/.local/share/vesk/Res"}},
      {"nothing known", "", "", {"/opt/vesk/Res"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The program folder gets "Res" appended. The data home is used only if it is an absolute
    // path; otherwise HOME/.local/share is used, and with neither only the program folder remains.
    EXPECT_EQ(ResultFileFolders("/opt/vesk/", c.dataHome, c.home), c.folders);
  }
}

TEST_F(ResultFileFolder, AnExistingFileIsNeverReplacedTheNextNameIsTaken) {
  const std::vector<std::string> folders{(Dir / "Res").string()};
  // The name is built from the three numbers as a_b_c.veskres. Each later write with the same
  // numbers takes the next free suffix, _2 and then _3.
  const std::string first = WriteResultFile(folders, 1234, 57, 2, "first");
  const std::string second = WriteResultFile(folders, 1234, 57, 2, "second");
  const std::string third = WriteResultFile(folders, 1234, 57, 2, "third");
  EXPECT_EQ(first, (Dir / "Res" / "1234_57_2.veskres").string());
  EXPECT_EQ(second, (Dir / "Res" / "1234_57_2_2.veskres").string());
  EXPECT_EQ(third, (Dir / "Res" / "1234_57_2_3.veskres").string());
  // Reading back "first" shows the second and third writes left the first file alone.
  EXPECT_EQ(ReadAll(first), "first");
  EXPECT_EQ(ReadAll(second), "second");
  // Another test or attempt has its own name.
  EXPECT_EQ(WriteResultFile(folders, 1234, 58, 2, "x"), (Dir / "Res" / "1234_58_2.veskres").string());
}

TEST_F(ResultFileFolder, AFolderThatCannotBeMadeFallsBackToTheNext) {
  // "Res" is taken by a file (as good as unwritable, also for root): the data folder is used.
  std::ofstream(Dir / "Res") << "not a folder";
  const std::vector<std::string> folders{(Dir / "Res").string(), (Dir / "data" / "vesk" / "Res").string()};
  const std::string path = WriteResultFile(folders, 5, 6, 1, "text");
  EXPECT_EQ(path, (Dir / "data" / "vesk" / "Res" / "5_6_1.veskres").string());
  EXPECT_EQ(ReadAll(path), "text");
}

TEST_F(ResultFileFolder, NoFolderTakesItThrowsAndLeavesNothing) {
  std::ofstream(Dir / "Res") << "not a folder";
  EXPECT_THROW(WriteResultFile({(Dir / "Res").string()}, 5, 6, 1, "text"), std::runtime_error);
  // Only the blocking file is left in Dir, so the failed write made no file or folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);
}

TEST(TestRunMessages, FinalMessageNamesScorePluralFormAndMarkThenWhatAFailingMarkMeans) {
  // This sentence is added only when the mark is below 3. The mark is passed in, not derived from
  // the score, as 49 → 2 and 50 → 3 show.
  const std::string failing = "У Вас отрицательная оценка. Воспользуйтесь оставшимися попытками.\r";
  const struct {
    int score, mark;
    const char* points;
  } cases[] = {{49, 2, "49 баллов"}, {50, 3, "50 баллов"}, {21, 2, "21 балл"},
               {22, 2, "22 балла"}, {11, 2, "11 баллов"}, {100, 5, "100 баллов"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(FinalMessage(c.score, c.mark),
              std::string("Тестирование завершено.\rВам удалось набрать ") + c.points +
                  " из 100 возможных, что эквивалентно оценке \"" + std::to_string(c.mark) + "\".\r" +
                  (c.mark < 3 ? failing : "") +
                  "Можете посмотреть результаты тестирования.\rПо окончании просмотра просто "
                  "закройте окно с тестом.");
  }
}

TEST(TestRunMessages, FinishQuestionCountsAndNamesUnansweredQuestionsInRussian) {
  const struct {
    std::vector<int> unanswered;
    int total;
    const char* expected;
  } cases[] = {{{3, 5, 8}, 8, "Завершить тест?\rБез ответа: 3 вопроса из 8 (№3, №5, №8)."},
               {{1}, 8, "Завершить тест?\rБез ответа: 1 вопрос из 8 (№1)."},
               {{}, 8, "Завершить тест?\rБез ответа: 0 вопросов из 8."},
               {{3, 7}, 8, "Завершить тест?\rБез ответа: 2 вопроса из 8 (№3, №7)."},
               {{}, 0, "Завершить тест?\rБез ответа: 0 вопросов из 0."}};
  // The count is followed by the word "вопрос" in its plural form and by the total. The numbered
  // list in parentheses is left out when nothing is unanswered.
  for (const auto& c : cases) EXPECT_EQ(FinishQuestion(c.unanswered, c.total), c.expected);
  // The count keeps its plural forms past the teens.
  std::vector<int> many;
  for (int n = 1; n <= 21; ++n) many.push_back(n);
  EXPECT_TRUE(FinishQuestion(many, 30).starts_with("Завершить тест?\rБез ответа: 21 вопрос из 30 (№1, №2, "));
  // Cutting the list to 1..11 checks that 11 takes "вопросов" even though it ends in 1.
  many.resize(11);
  EXPECT_TRUE(FinishQuestion(many, 30).starts_with("Завершить тест?\rБез ответа: 11 вопросов из 30 (№1, "));
}

TEST(TestRunMessages, StartQuestionNamesTheAttemptTheTimeAndTheQuestions) {
  const struct {
    int tryNum, minutes, questions;
    const char* line;
  } cases[] = {{1, 20, 8, "Попытка №1 из 3.\nВремя: 20 минут, вопросов: 8.\n"},
               {2, 1, 1, "Попытка №2 из 3.\nВремя: 1 минута, вопросов: 1.\n"},
               {3, 22, 30, "Попытка №3 из 3.\nВремя: 22 минуты, вопросов: 30.\n"},
               {1, 11, 12, "Попытка №1 из 3.\nВремя: 11 минут, вопросов: 12.\n"},
               {1, 121, 5, "Попытка №1 из 3.\nВремя: 121 минута, вопросов: 5.\n"}};
  // The attempt total is "из 3" in every case, and these lines use \n where the other messages use
  // \r. The word for minutes follows the number: 1 and 121 take "минута", 22 takes "минуты", and
  // 11 and 20 take "минут".
  for (const auto& c : cases)
    EXPECT_EQ(StartQuestion(c.tryNum, c.minutes, c.questions),
              std::string("Начать тестирование?\n") + c.line + "Потребуется некоторое время для загрузки теста...");
}
