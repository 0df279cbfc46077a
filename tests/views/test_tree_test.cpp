// The test as a tree of region objects: construction and modes, the questions built from rows
// (numbering, the multiple-choice marker, checked or not by mode, geometry) and their pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/graphics/png_file.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text_measure.h"
#include "platform/text/encoding.h"
#include "rgn/core/text_block.h"
#include "views/test.h"
#include "views/view_fixtures.h"

namespace {

TEST(TestTree, ConstructionAndModesPlaceTheHeaderAndTheQuestionArea) {
  TVeskTest test(800, 600);
  EXPECT_EQ(test.TitleLabel->Text(), "Заголовок теста");
  EXPECT_FALSE(test.TestingMode);
  EXPECT_EQ(test.ConfigPanel->Width(), 800);
  EXPECT_EQ(test.ConfigPanel->Height(), 122);
  // The timer sits at the right edge of the 800-pixel width (800 - 80 = 720), and the title takes
  // the 720 pixels to its left, sharing the timer's height.
  EXPECT_EQ(test.Timer->Left(), 720);
  EXPECT_EQ(test.Timer->Width(), 80);
  EXPECT_EQ(test.Timer->Height(), test.TitleLabel->Height());
  EXPECT_EQ(test.TitleLabel->Width(), 720);
  EXPECT_EQ(test.QuestionArea->Color(), 0xFFFFFFFFu);

  // Each case gives the mode and the expected top of the question area: 16 below the 122-pixel
  // config panel in view mode, 16 below the title in testing mode. The third case returns to view
  // mode and expects 138 again, so a round trip through testing mode leaves the layout as it was.
  struct TModeCase {
    bool on;
    int areaTop;
  } cases[] = {{false, 122 + 16}, {true, test.TitleLabel->Bottom() + 16}, {false, 138}};
  for (const TModeCase& c : cases) {
    SCOPED_TRACE(c.on);
    test.SetTestingMode(c.on);
    EXPECT_EQ(test.ConfigPanel->Visible(), !c.on);
    EXPECT_EQ(test.TitleLabel->Visible(), c.on);
    EXPECT_EQ(test.Timer->Visible(), c.on);
    EXPECT_EQ(test.QuestionArea->Top(), c.areaTop);
    // The area always reaches the bottom of the test, so in view mode its height is 600 - 138 =
    // 462.
    EXPECT_EQ(test.QuestionArea->Height(), 600 - c.areaTop);
    // The viewport follows the new height, so the last question can be scrolled to.
    EXPECT_EQ(test.QuestionArea->Viewport()->Height(), 600 - c.areaTop - 4);
  }
  // After a resize to 500 the area keeps its top and stretches to the new bottom.
  test.SetTestingMode(true);
  test.SetHeight(500);
  EXPECT_EQ(test.QuestionArea->Height(), 500 - test.QuestionArea->Top());
}

// In the expected ids below, a correct answer's id is the question id times 100 plus the answer's
// 1-based place; for example, 907 with "rww" gives {90701}. Captions count position in the list,
// not the id.
TEST(TestTree, QuestionsAreNumberedByPositionAndMarkedByTheirCorrectCount) {
  TVeskTest test(800, 600);
  std::vector<TLoadedQuestion> rows = {QuestionOf(907, "rww"), QuestionOf(12, "rrw"),
                                       QuestionOf(500, "www"), QuestionOf(3, "rrr")};
  rows.push_back(QuestionOf(12, "rrw"));  // a question drawn twice into a set
  // A question with no answers still gets its caption number and takes the fixed 240-pixel height
  // checked below.
  rows.push_back(TLoadedQuestion{77, "Без ответов", {}, {}});
  test.AddLoadedQuestions(rows);
  struct TExpected {
    const char* caption;
    bool multiple;
    std::vector<std::int32_t> correct;
  } expected[] = {
      {"Вопрос #1", false, {90701}},
      {"Вопрос #2 (несколько вариантов ответа)", true, {1201, 1202}},
      {"Вопрос #3", false, {}},
      {"Вопрос #4 (несколько вариантов ответа)", true, {301, 302, 303}},
      {"Вопрос #5 (несколько вариантов ответа)", true, {1201, 1202}},
      {"Вопрос #6", false, {}},
  };
  ASSERT_EQ(test.QuestionCount(), 6);
  // Holds the bottom of the previous question, so each question must start 8 pixels below it and
  // the first starts at 0 + 8.
  int bottom = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TVeskQuestion& q = test.Questions(i);
    EXPECT_EQ(q.Caption(), expected[i].caption);
    EXPECT_EQ(q.Multiple, expected[i].multiple);
    EXPECT_EQ(q.CorrectIds, expected[i].correct);
    EXPECT_EQ(q.GroupNum, 0);
    EXPECT_EQ(q.Left(), 8);
    // Questions start 8 from the left and are 800 - 26 = 774 wide.
    EXPECT_EQ(q.Width(), 800 - 26);
    EXPECT_EQ(q.Top(), bottom + 8);
    bottom = q.Bottom();
    EXPECT_EQ(q.TextBlock->Font().Size, 11);
    EXPECT_TRUE(q.TextBlock->Font().Italic);
    EXPECT_EQ(q.TextBlock->Top(), q.CaptionLabel->Bottom());
    if (q.AnswerCount() == 0) {
      EXPECT_EQ(q.Height(), 240);
      continue;
    }
    // A question ends 8 pixels below its last answer.
    EXPECT_EQ(q.Height(), q.Answers(q.AnswerCount() - 1).Bottom() + 8);
    int answerTop = q.TextBlock->Bottom();
    for (int a = 0; a < q.AnswerCount(); ++a) {
      const TVeskAnswer& answer = q.Answers(a);
      EXPECT_EQ(answer.Left(), 16);
      EXPECT_EQ(answer.Width(), q.Width() - 24);
      EXPECT_EQ(answer.Top(), answerTop);
      // An answer is at least 22 + 16 = 38 tall for its 22-pixel check box, or its text height
      // plus 4 if that is taller; 20 pixels of text give 38, and 40 give 44.
      EXPECT_EQ(answer.Height(), std::max(22 + 16, answer.TextBlock->Height() + 4));
      // Text and check box are centred vertically; for a 38-pixel answer the box top is (38 - 22)
      // / 2 = 8.
      EXPECT_EQ(answer.TextBlock->Top(), (answer.Height() - answer.TextBlock->Height()) / 2);
      EXPECT_EQ(answer.CheckBox->Top(), (answer.Height() - 22) / 2);
      EXPECT_EQ(answer.CheckBox->Color(), TVeskTest::kAnswerBoxColor);
      answerTop = answer.Bottom();
    }
  }
}

// A question with characters CP1251 lacks, on the test page: what the question shows is pango's
// own rendering of the same UTF-8 text, pixel for pixel, and no longer that of its "?" form; a
// character no font has is drawn as the missing-glyph box, not dropped.
TEST(TestTree, QuestionBeyondTheCodePageIsDrawnAsPangoDrawsIt) {
  // Symbols such as ×, ≤ and √ are the ones that go beyond CP1251.
  const std::string text = "23 × 4 ≤ √2, π² ≈ 9,87, α ≥ β";
  TVeskTest test(800, 600);
  TLoadedQuestion row = QuestionOf(1, "r");
  row.Text = text;
  test.AddLoadedQuestions({row});
  const std::vector<TTextBlockItem*>& pieces = test.Questions(0).TextBlock->Pieces();
  ASSERT_EQ(pieces.size(), 1u);  // one line, one piece
  auto& piece = static_cast<TTextBlockTextItem&>(*pieces[0]);
  EXPECT_EQ(piece.Text(), text);
  const TBitmap& shown = piece.Bitmap();
  // Renders a string onto a fresh bitmap of the shown size, with the piece's font and colour, so
  // its pixels can be compared directly with what the question shows.
  const auto drawn = [&](const std::string& s) {
    TBitmap picture(shown.Width(), shown.Height());
    DrawTextOnBitmap(picture, piece.Font(), s, TRect{0, 0, shown.Width(), shown.Height()},
                     TTextStyle{.Color = ColorRefToARGB(piece.Font().Color, 255)});
    return std::vector<std::uint32_t>(picture.Data(), picture.Data() + picture.Width() * picture.Height());
  };
  const std::vector<std::uint32_t> pixels(shown.Data(), shown.Data() + shown.Width() * shown.Height());
  EXPECT_EQ(pixels, drawn(text));
  EXPECT_NE(pixels, drawn(Cp1251ToUtf8(Utf8ToCp1251(text))));  // "23 ? 4 ? ?2, ..."
  const std::string missing = "\U000F0000";  // a private-use character: no font draws it
  // The missing-glyph box must add width, so the text is more than 4 pixels wider than plain "ab".
  EXPECT_GT(TextWidth(piece.Font(), "a" + missing + "b"), TextWidth(piece.Font(), "ab") + 4);
}

// In view mode "rwr" and "wrw" show their correct answers, giving "x.x" and ".x."; in testing mode
// nothing starts checked.
TEST(TestTree, ViewModeShowsTheCorrectAnswersCheckedAndTestingModeNone) {
  for (bool testing : {false, true}) {
    SCOPED_TRACE(testing);
    TVeskTest test(800, 600);
    test.SetTestingMode(testing);
    test.AddLoadedQuestions({QuestionOf(1, "rwr"), QuestionOf(2, "wrw")});
    std::string shown;
    for (int i = 0; i < 2; ++i)
      for (int a = 0; a < 3; ++a) shown += test.Questions(i).Answers(a).Checked() ? 'x' : '.';
    EXPECT_EQ(shown, testing ? "......" : "x.x.x.");
  }
}

// After Clear the scroll bar is gone, numbering restarts at #1, and the next question starts again
// at top 8.
TEST(TestTree, ClearFreesEveryQuestion) {
  TVeskTest test(800, 600);
  test.AddLoadedQuestions({QuestionOf(1, "rw"), QuestionOf(2, "rw")});
  test.Clear();
  EXPECT_EQ(test.QuestionCount(), 0);
  EXPECT_EQ(test.QuestionArea->VertBar(), nullptr);
  test.AddLoadedQuestions({QuestionOf(3, "rw")});
  EXPECT_EQ(test.Questions(0).Caption(), "Вопрос #1");
  EXPECT_EQ(test.Questions(0).Top(), 8);
}

// Alternates two colours by the parity of x + y, so neighbouring pixels always differ and a
// shifted row or column shows up in the comparison.
std::uint32_t Checker(int x, int y) { return (x + y) % 2 ? 0x2040C0 : 0xF0E010; }

// Writes an opaque checker bitmap through SavePng to a temporary file and returns the file's
// bytes.
std::string PngOf(int w, int h) {
  TBitmap bitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, 0xFF000000 | Checker(x, y));
  const std::string file = ::testing::TempDir() + "vesk_picture.png";
  EXPECT_TRUE(SavePng(bitmap, file));
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file is removed before returning, so each call starts from the same name.
  std::remove(file.c_str());
  return bytes;
}

// Stored pictures are BMPs of the import (24- and 32-bit, and 8-bit with a palette); tests
// made by other tools bring PNG. Each shows with its own size and pixels at its letter; one
// that does not decode is left out and the rest of the test loads.
TEST(TestTree, PicturesOfEveryStoredKindShowAndOneThatDoesNotDecodeIsLeftOut) {
  // A BMP cut to 40 bytes stops inside its headers, before any pixel data.
  struct TPictureCase {
    const char* name;
    std::string bytes;
    bool shows;
  } cases[] = {
      {"24-bit BMP", MakeBmp(7, 5, 24, Checker), true},
      {"32-bit BMP, alpha bytes 0", MakeBmp(7, 5, 32, Checker), true},
      {"8-bit BMP with palette", MakeBmp(7, 5, 8, Checker), true},
      {"PNG", PngOf(7, 5), true},
      {"not a picture", "just some bytes, no header", false},
      {"BMP cut short", MakeBmp(7, 5, 24, Checker).substr(0, 40), false},
      {"empty", "", false},
  };
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLoadedQuestion q = QuestionOf(1, "rw");
    q.Text = "Рисунок \x01 в вопросе";
    q.Pictures.push_back(TLoadedPicture{9, c.bytes});
    q.Answers[0].Text = "\x01";
    q.Answers[0].Pictures.push_back(TLoadedPicture{1, c.bytes});
    TVeskTest test(800, 600);
    // A second question is loaded after the first, so the count of 2 shows the rest of the test
    // still loads when a picture fails.
    test.AddLoadedQuestions({q, QuestionOf(2, "wr")});
    ASSERT_EQ(test.QuestionCount(), 2);
    const TVeskQuestion& loaded = test.Questions(0);
    ASSERT_EQ(loaded.TextBlock->PictureCount(), c.shows ? 1 : 0);
    ASSERT_EQ(loaded.Answers(0).TextBlock->PictureCount(), c.shows ? 1 : 0);
    // A picture that fails to decode leaves no picture in either the question's text block or the
    // answer's.
    if (!c.shows) continue;
    const TBitmap& picture = *loaded.TextBlock->PictureAt(0).Picture();
    // The position stored with the picture comes back unchanged.
    EXPECT_EQ(loaded.TextBlock->PictureAt(0).Position(), 9);
    ASSERT_EQ(picture.Width(), 7);
    ASSERT_EQ(picture.Height(), 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(picture.Pixel(x, y), 0xFF000000 | Checker(x, y)) << x << "," << y;
  }
}

}  // namespace
