// Reading the result files students send: what is accepted, and that a damaged, cut, forged or
// re-encoded file is refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "session/password_hash.h"
#include "testing/result_import.h"

namespace {

// A file as the test run writes it.
std::string Sealed(const std::string& body) { return body + PasswordHash(body) + "\r\n"; }

// 37 characters: a length that the check value protects (see the test of length 3 mod 4).
const std::string kBody = "1234\r\n57\r\n2\r\n9001\r\n9003\r\n9010\r\n9012\r\n";

}  // namespace

TEST(ResultRead, AFileAsWrittenGivesItsValues) {
  const TResultRead read = ReadResultText(Sealed(kBody));
  ASSERT_TRUE(read.Ok) << read.Error;
  EXPECT_EQ(read.File.AccountId, 1234);
  EXPECT_EQ(read.File.TestToId, 57);
  EXPECT_EQ(read.File.TryNum, 2);
  EXPECT_EQ(read.File.AnswerIds, (std::vector<int>{9001, 9003, 9010, 9012}));
  EXPECT_TRUE(read.File.Protected);
}

TEST(ResultRead, GoodAndBadFiles) {
  std::string sealed = Sealed(kBody);
  std::string oneDigit = sealed;
  oneDigit[kBody.find("9003")] = '8';  // 8003: the check value no longer matches
  std::string lowerCaseCheck = sealed;
  for (std::size_t i = kBody.size(); i < lowerCaseCheck.size(); ++i)
    lowerCaseCheck[i] = char(std::tolower(static_cast<unsigned char>(lowerCaseCheck[i])));
  std::string bareLf = Sealed("1234\n57\n2\n9001\n");
  std::string utf16 = "\xFF\xFE" "1\0" "\r\0\n\0";
  const struct {
    const char* id;
    std::string bytes;
    bool ok;
    const char* errorPart;  // a piece of the message
  } cases[] = {
      {"no answers", Sealed("7\r\n8\r\n1\r\n"), true, ""},
      {"no line break after the check value", sealed.substr(0, sealed.size() - 2), true, ""},
      {"one digit changed", oneDigit, false, "не совпадает"},
      {"check value edited", kBody + "0123456789ABCDEF\r\n", false, "не совпадает"},
      {"lower-case check value", lowerCaseCheck, false, "контрольным значением"},
      {"cut in the check value", sealed.substr(0, sealed.size() - 9), false, "обрезан"},
      {"cut after an answer", kBody, false, "контрольным значением"},
      {"only two lines", "1234\r\n57\r\n", false, "обрезан"},
      {"empty", "", false, "пуст"},
      {"a line after the check value", sealed + "5\r\n", false, "после контрольного значения"},
      {"bare LF line breaks", bareLf, false, "CR LF"},
      {"UTF-16", utf16, false, "UTF-16"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + sealed, false, "UTF-8"},
      {"Cyrillic in a line", Sealed("1234\r\n57\r\nдва\r\n"), false, "строка 3 (номер попытки)"},
      {"negative answer id", Sealed("1234\r\n57\r\n2\r\n-5\r\n"), false, "строка 4"},
      {"account 0", Sealed("0\r\n57\r\n2\r\n"), false, "строка 1"},
      {"beyond 32 bits", Sealed("1234\r\n4294967296\r\n2\r\n"), false, "строка 2"},
      {"too large", std::string(kMaxResultFileSize + 1, '1'), false, "больше"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const TResultRead read = ReadResultText(c.bytes);
    EXPECT_EQ(read.Ok, c.ok) << read.Error;
    if (!c.ok) {
      EXPECT_NE(read.Error.find(c.errorPart), std::string::npos) << read.Error;
    }
  }
}

TEST(ResultRead, ATextOfLengthThreeModFourIsReadButMarkedUnprotected) {
  // 19 characters: the check value of such a text is sixteen zeros whatever it says.
  const std::string body = "1234\r\n57\r\n2\r\n9001\r\n";
  ASSERT_EQ(body.size() % 4, 3u);
  const TResultRead read = ReadResultText(Sealed(body));
  ASSERT_TRUE(read.Ok) << read.Error;
  EXPECT_FALSE(read.File.Protected);
  // Any edit of the same length passes the check: that is why it is reported.
  const TResultRead edited = ReadResultText(Sealed(body).replace(body.find("9001"), 4, "9999"));
  EXPECT_TRUE(edited.Ok);
  EXPECT_FALSE(edited.File.Protected);
}

TEST(ResultRead, AMissingFileIsRefused) {
  EXPECT_FALSE(ReadResultFile("/nonexistent/1_2_3.veskres").Ok);
}

// The fuzzer's stored inputs (tools/fuzz/corpus/result) are read again on every run.
TEST(ResultRead, TheFuzzCorpusIsReadWithoutAFault) {
  const std::filesystem::path corpus = std::filesystem::path(VESK_SOURCE_DIR) / "tools/fuzz/corpus/result";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const TResultRead read = ReadResultFile(entry.path().string());
    EXPECT_TRUE(read.Ok || !read.Error.empty());
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(ReadResultFile((corpus / "good.veskres").string()).Ok);
}
