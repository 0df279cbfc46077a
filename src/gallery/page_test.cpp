// Gallery page "test": one demo test twice, built from rows as the loader builds them (pictures
// stored as BMP files, decoded on the way): on the left as staff view it, the correct answers
// checked; on the right as a student sees it after answering and finishing, chosen answers
// coloured right (green) or wrong (red), correct answers not chosen left unmarked.
#include <cmath>
#include <memory>
#include <string>

#include "gallery/pages.h"
#include "platform/text/encoding.h"
#include "rgn/core/screen.h"
#include "screens/test_windows.h"

namespace {

// A picture drawn pixel by pixel, then stored as a 24-bit BMP as the import stores them.
class TSketch {
 public:
  TSketch(int w, int h) : w_(w), h_(h), px_(std::size_t(w) * h, 0xFFFFFF) {}
  void Dot(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y) * w_ + x] = c;
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Dot(x, y, c);
  }
  void Disc(int cx, int cy, int r, std::uint32_t c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Dot(x, y, c);
  }
  void Triangle(int cx, int top, int half, int height, std::uint32_t c) {
    for (int dy = 0; dy < height; ++dy)
      for (int x = cx - half * dy / height; x <= cx + half * dy / height; ++x) Dot(x, top + dy, c);
  }
  std::string Bmp() const {
    const int row = (w_ * 3 + 3) & ~3;
    std::string out = "BM";
    auto put = [&out](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(54 + std::uint32_t(row * h_), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(std::uint32_t(w_), 4);
    put(std::uint32_t(h_), 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    for (int y = h_ - 1; y >= 0; --y) {
      for (int x = 0; x < w_; ++x) put(px_[std::size_t(y) * w_ + x], 3);
      for (int pad = w_ * 3; pad < row; ++pad) out.push_back('\0');
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<std::uint32_t> px_;
};

constexpr std::uint32_t kBlue = 0x2850C8, kRed = 0xC82828, kGrid = 0xDCDCDC, kFill = 0x78AAE6;

std::string Shape(const std::string& kind, std::uint32_t colour = kBlue) {
  TSketch s(40, 40);
  if (kind == "circle") s.Disc(20, 20, 15, colour);
  else if (kind == "square") s.Rect(7, 7, 33, 33, colour);
  else if (kind == "triangle") s.Triangle(20, 5, 16, 30, colour);
  else s.Rect(3, 12, 37, 28, colour);
  return s.Bmp();
}

std::string GridRectangle(int a, int b) {
  constexpr int cell = 8;
  TSketch s(cell * 8 + 1, cell * 5 + 1);
  for (int x = 0; x <= cell * 8; x += cell) s.Rect(x, 0, x + 1, cell * 5 + 1, kGrid);
  for (int y = 0; y <= cell * 5; y += cell) s.Rect(0, y, cell * 8 + 1, y + 1, kGrid);
  s.Rect(cell, cell, cell * (1 + a) + 1, cell * (1 + b) + 1, 0);
  s.Rect(cell + 1, cell + 1, cell * (1 + a), cell * (1 + b), kFill);
  return s.Bmp();
}

TLoadedAnswer Answer(int id, const std::string& text, bool correct, std::string picture = {}) {
  TLoadedAnswer a{id, text, correct ? 1 : 0, {}};
  if (!picture.empty()) a.Pictures.push_back(TLoadedPicture{int(CharsBefore(text, text.find('\x01'))) + 1, std::move(picture)});
  return a;
}

std::vector<TLoadedQuestion> DemoQuestions() {
  std::vector<TLoadedQuestion> questions;
  // Mathematics as it is written: characters beyond CP1251 in the question and the answers.
  TLoadedQuestion symbols{10, "Чему равно 23 × 4, если π² ≈ 9,87 и α ≤ β? Корень √2, доля ½", {}, {}};
  symbols.Answers = {Answer(101, "92 ≥ 90", true), Answer(102, "√(α² + β²) ≤ 27 ÷ 3", false),
                     Answer(103, "π ≈ 3,14; ∑ ≠ ∞", false)};
  questions.push_back(symbols);

  TLoadedQuestion area{11, "Прямоугольник на клетчатой бумаге (клетка 1 см): \x01 Найдите его площадь в квадратных сантиметрах.", {}, {}};
  area.Pictures.push_back(TLoadedPicture{int(CharsBefore(area.Text, area.Text.find('\x01'))) + 1, GridRectangle(4, 3)});
  area.Answers = {Answer(111, "12", true), Answer(112, "14", false), Answer(113, "7", false)};
  questions.push_back(area);

  const char* kinds[] = {"circle", "square", "triangle", "rectangle"};
  TLoadedQuestion circle{12, "Какая из фигур — круг?", {}, {}};
  for (int i = 0; i < 4; ++i)
    circle.Answers.push_back(Answer(121 + i, "Фигура \x01", i == 0, Shape(kinds[i])));
  questions.push_back(circle);

  TLoadedQuestion corners{13, "Отметьте все фигуры, у которых четыре прямых угла.", {}, {}};
  for (int i = 0; i < 4; ++i)
    corners.Answers.push_back(Answer(131 + i, "Фигура \x01", i == 1 || i == 3, Shape(kinds[i], kRed)));
  questions.push_back(corners);

  TLoadedQuestion bits{14, "Сколько бит в одном байте?", {}, {}};
  bits.Answers = {Answer(141, "8", true), Answer(142, "16", false), Answer(143, "1024", false)};
  questions.push_back(bits);
  return questions;
}

TVeskTestViewWnd& OpenTest(TRgnScreen& screen, int left, const std::string& caption) {
  auto owned = std::make_unique<TVeskTestViewWnd>(500, 700, 10, 10);
  TVeskTestViewWnd& window = *owned;
  window.SetPos(left, 10);
  window.SetCaption(caption);
  screen.AddWindow(std::move(owned));
  return window;
}

}  // namespace

void BuildTestPage(TRgnScreen& screen, const std::function<void()>& quit) {
  const std::vector<TLoadedQuestion> questions = DemoQuestions();

  TVeskTestViewWnd& view = OpenTest(screen, 6, "Просмотр теста");
  view.OKButton->SetVisible(false);
  view.CancelButton->SetCaption("Закрыть");
  view.OnCancel = [quit](TRgnObject*) { quit(); };
  TVeskTest& shown = *view.Test;
  shown.ConfigPanel->SetName("Демонстрационный тест");
  shown.ConfigPanel->SetNote("Знаки × ≤ ≥ √ π² α β, рисунки в вопросах и ответах");
  shown.ConfigPanel->SetQCount(5);
  shown.ConfigPanel->SetTime(10);
  shown.AddLoadedQuestions(questions);

  TVeskTestViewWnd& run = OpenTest(screen, 518, "Тестирование");
  run.CancelButton->SetVisible(false);
  run.OKButton->SetCaption("Завершить тест");
  TVeskTest& taken = *run.Test;
  taken.SetTestingMode(true);
  taken.TitleLabel->SetText("Демонстрационный тест");
  taken.SetTestTime(10);
  taken.AddLoadedQuestions(questions);
  // The student's answers: right; right; wrong; one right and one wrong of two; right.
  const std::pair<int, int> chosen[] = {{0, 0}, {1, 0}, {2, 2}, {3, 1}, {3, 2}, {4, 0}};
  for (auto [q, a] : chosen) taken.Questions(q).Answers(a).SetChecked(true);
  const TAttemptScore verdict = taken.Finish().value_or(TAttemptScore{});
  run.SetCaption("Тест завершён: " + std::to_string(verdict.Score) + " из 100, оценка " +
                 std::to_string(verdict.Mark));
  run.OKButton->SetVisible(false);
  // Scrolled to the third question, so that the wrong choice and the half-right multiple
  // choice show.
  if (TRgnScrollBar* bar = taken.QuestionArea->VertBar()) bar->SetPosition(taken.Questions(2).Top() - 8);
}
