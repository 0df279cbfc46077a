// bench_compose: the screen's two paths to the display on a 1024x720 screen with a stretched
// background and three windows holding 41 objects, against memcpy of one 1024x720 ARGB frame in
// the same run, at scale 1 and at scale 1.5 (1536x1080 device pixels, against memcpy of a frame
// of that size):
//   full recompose  every top-level picture blended again over the background and the whole
//                   frame handed to the host (Compose + Paint);
//   small refresh   RefreshObject of one 200x28 label: the label drawn, its area re-copied into
//                   its panel and window, that area recomposed and shown;
// and, for reference, the same with a new text set first (SetText draws the label once more).
// Prints the median of several runs of each, the ratios, and the targets (full <= 12 x memcpy,
// small <= 1/20 of full). With a display (DISPLAY set), also what reaching the display costs on a
// real window: a caret blink from the change to the present (only its area handed to the
// display) against presenting the whole frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/headless_host.h"
#include "platform/host/timer.h"
#include "platform/host/sdl_host.h"
#include "rgn/core/edit.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

namespace {

constexpr int kWidth = 1024, kHeight = 720;

// Median time of one call, in milliseconds, over `runs` batches of `perRun` calls.
double MedianMs(int runs, int perRun, const std::function<void()>& work) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < perRun; ++i) work();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
    times.push_back(d.count() / perRun);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

TRgnWindow* AddWindow(TRgnScreen& screen, int x, int y, int w, int h, const char* caption) {
  auto owned = std::make_unique<TRgnWindow>(w, h, 10, 10);
  TRgnWindow* win = owned.get();
  win->SetPos(x, y);
  win->SetCaption(caption);
  screen.AddWindow(std::move(owned));
  return win;
}

int objects = 0;

TRgnLabel& AddLabel(TRgnContainer& parent, int x, int y, int w, int h, const std::string& text) {
  auto& l = parent.Add<TRgnLabel>(w, h);
  l.SetPos(x, y);
  l.SetFontColor(TWinColor(0xFFFFFF));
  l.SetText(text);
  ++objects;
  return l;
}

void AddButton(TRgnContainer& parent, int x, int y, const std::string& caption) {
  auto& b = parent.Add<TRgnButton>(100, 28, 4, 4);
  b.SetPos(x, y);
  b.SetCaption(caption);
  ++objects;
}

// A caret blink on a real window, from the change to the display, against the whole frame
// composed and presented; skipped without a display.
void PrintPresentCosts() {
  if (!std::getenv("DISPLAY")) {
    std::printf("  (no DISPLAY: the costs of presenting on a real window are not measured)\n");
    return;
  }
  // The blink is driven by the timers' manual clock: each step of 300 ms fires what the
  // caret's blink timer fires.
  TTimer::UseManualClock(true);
  TSdlHost host("bench_compose", kWidth, kHeight, true);
  TRgnScreen screen(kWidth, kHeight, &host);
  screen.SetBackgroundMode(TBackgroundMode::Stretched);
  screen.SetBackgroundImage(ImgDir + "bg.jpg");
  TRgnWindow* window = AddWindow(screen, 300, 250, 420, 200, "Вход в систему ВЕСК");
  auto& edit = window->Add<TRgnEdit>(300, 28);
  edit.SetBounds(60, 80, 300, 28);
  edit.SetText("st1001");
  edit.SetFocus();
  screen.Compose(true);
  screen.Paint();
  host.ShowNow();
  const double fullMs = MedianMs(9, 20, [&] {
    screen.Compose(false);
    screen.Paint();
    host.ShowNow();
  });
  const double blinkMs = MedianMs(9, 100, [&] {
    TTimer::AdvanceManualClock(300);  // one blink
    screen.Update();
    host.ShowNow();
  });
  TTimer::UseManualClock(false);
  std::printf("  on a real window: whole frame presented     %8.3f ms\n", fullMs);
  std::printf("  on a real window: caret blink to display    %8.3f ms  = 1/%-6.1f of the whole frame\n", blinkMs,
              fullMs / blinkMs);
}

struct TFigures {
  double CopyMs, FullMs, SmallMs, TextMs;
};

// The screen above built and measured at the drawing scale `scale` (the frame is 1024 x 720
// logical units, so 1536 x 1080 device pixels at 1.5), against memcpy of a frame of that size.
TFigures Measure(double scale) {
  SetDrawScale(scale);
  objects = 0;
  THeadlessHost host(kWidth, kHeight);
  TRgnScreen screen(kWidth, kHeight, &host);
  screen.SetBackgroundMode(TBackgroundMode::Stretched);
  if (!screen.SetBackgroundImage(ImgDir + "bg.jpg"))
    std::fprintf(stderr, "bench_compose: no %sbg.jpg; composing over the plain colour\n", ImgDir.c_str());

  TRgnWindow* back = AddWindow(screen, 640, 30, 340, 260, "Сведения");
  TRgnWindow* side = AddWindow(screen, 660, 330, 320, 300, "Поиск");
  TRgnWindow* main = AddWindow(screen, 30, 30, 600, 640, "Рабочее окно");
  objects += 3 + 3;  // the windows and their close buttons
  for (int i = 0; i < 6; ++i) AddLabel(*back, 16, 50 + i * 30, 300, 24, "Строка сведений " + std::to_string(i + 1));
  for (int i = 0; i < 4; ++i) AddButton(*side, 16, 60 + i * 40, "Кнопка " + std::to_string(i + 1));
  for (int i = 0; i < 5; ++i) AddLabel(*side, 130, 64 + i * 40, 170, 24, "Подпись " + std::to_string(i + 1));
  auto& panel = main->Add<TRgnPanel>(560, 300);
  panel.SetPos(20, 300);
  ++objects;
  for (int i = 0; i < 8; ++i) AddLabel(*main, 20, 50 + i * 30, 360, 24, "Поле формы " + std::to_string(i + 1));
  for (int i = 0; i < 4; ++i) AddButton(*main, 440, 50 + i * 40, "Действие " + std::to_string(i + 1));
  for (int i = 0; i < 6; ++i) AddLabel(panel, 12, 12 + i * 40, 360, 28, "Запись " + std::to_string(i + 1));
  TRgnLabel& small = AddLabel(panel, 330, 250, 200, 28, "Осталось: 10:00");

  for (const auto& w : screen.Windows()) screen.RefreshObject(w.get());
  screen.Compose(true);
  screen.Paint();

  const std::size_t pixels = std::size_t(screen.BackBuffer().Width()) * std::size_t(screen.BackBuffer().Height());
  std::vector<std::uint32_t> from(pixels, 0x12345678u), to(from.size());
  TFigures f{};
  f.CopyMs = MedianMs(15, 200, [&] {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    asm volatile("" : : "r"(to.data()) : "memory");
  });
  f.FullMs = MedianMs(15, 40, [&] {
    screen.Compose(false);
    screen.Paint();
  });
  f.SmallMs = MedianMs(15, 200, [&] { screen.RefreshObject(&small); });
  int tick = 0;
  f.TextMs = MedianMs(15, 200, [&] {
    ++tick;
    small.SetText("Осталось: " + std::to_string(9 - tick % 10) + ":" + std::to_string(10 + tick % 50));
    screen.RefreshObject(&small);
  });
  SetDrawScale(1);
  return f;
}

}  // namespace

int main() {
  SetImgDirFromExecutable();
  const TFigures one = Measure(1), scaled = Measure(1.5);
  std::printf("bench_compose: 1024x720 screen, stretched background, 3 windows, %d objects\n", objects);
  std::printf("  memcpy of one 1024x720 ARGB frame (peer)  %8.3f ms\n", one.CopyMs);
  std::printf("  full recompose (Compose + Paint)           %8.3f ms  = %5.2f x memcpy   (target <= 12)\n",
              one.FullMs, one.FullMs / one.CopyMs);
  std::printf("  small refresh (200x28 label)               %8.3f ms  = 1/%-6.1f of full (target >= 1/20)\n",
              one.SmallMs, one.FullMs / one.SmallMs);
  std::printf("  new text + small refresh                   %8.3f ms  = 1/%-6.1f of full\n", one.TextMs,
              one.FullMs / one.TextMs);
  std::printf("the same at scale 1.5 (1536x1080 device pixels):\n");
  std::printf("  memcpy of one 1536x1080 ARGB frame (peer) %8.3f ms\n", scaled.CopyMs);
  std::printf("  full recompose (Compose + Paint)           %8.3f ms  = %5.2f x memcpy   (target <= %.2f, scale 1's)\n",
              scaled.FullMs, scaled.FullMs / scaled.CopyMs, one.FullMs / one.CopyMs);
  std::printf("  small refresh (200x28 label)               %8.3f ms  = 1/%-6.1f of full\n", scaled.SmallMs,
              scaled.FullMs / scaled.SmallMs);
  std::printf("  new text + small refresh                   %8.3f ms  = 1/%-6.1f of full\n", scaled.TextMs,
              scaled.FullMs / scaled.TextMs);
  PrintPresentCosts();
  return 0;
}
