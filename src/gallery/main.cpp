// vesk-gallery: the region framework's widgets on one screen over the program's background.
// Without arguments it opens a window (Esc or the close button of the main window quits);
// with --screenshot FILE it renders the screen once, without a window, into a PNG file.
// --page NAME shows one of the extra pages of pages.h instead of the core widgets.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/graphics/png_file.h"
#include "gallery/pages.h"
#include "platform/dialogs/platform_dialogs.h"
#include "platform/graphics/canvas.h"
#include "platform/host/sdl_host.h"
#include "platform/image/device_scale.h"
#include "platform/host/timer.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/text_layout.h"

namespace {

// The logical size of the screen in both modes: the off-screen screen of a screenshot and the host
// window alike are built at 1024 by 720.
constexpr int kWidth = 1024, kHeight = 720;

// A paragraph drawn with the wrapped-text helpers.
class TWrappedText : public TRgnObject {
 public:
  TWrappedText(int w, int h, std::string text) : TRgnObject(w, h), text_(std::move(text)) {}
  void Draw() override {
    // Nothing is painted unless BeginDraw agrees; otherwise the object keeps whatever its buffer
    // already holds.
    if (!BeginDraw()) return;
    TCanvas c(*Buffer());
    c.Font = Font();
    // The text is centred on Width() / 2, which is 140 for the 280-wide box on the core page, and
    // wrapped at column 34 as its own caption says.
    DrawWrapped(c, Width() / 2, 4, 2, 3, 34, text_);
  }

 private:
  std::string text_;
};

// Children first, then their container: every picture in the tree made fresh.
void DrawTree(TRgnObject* o) {
  // Only containers recurse. For a leaf the cast gives null and the object draws just itself, so
  // each container paints over child pictures that are already current.
  if (auto* c = dynamic_cast<TRgnContainer*>(o))
    for (const auto& child : c->Items()) DrawTree(child.get());
  o->Draw();
}

// Adds a label that `parent` owns and returns a plain pointer to it, valid while the parent holds
// it. When left unset it is near-aligned, size 10 and white.
TRgnLabel* Label(TRgnContainer* parent, int x, int y, int w, int h, const std::string& text,
                 TStringAlign align = saNear, int size = 10, TWinColor color = TWinColor(0xFFFFFF)) {
  auto* l = &parent->Add<TRgnLabel>(w, h);
  l->SetPos(x, y);
  l->SetFontSize(size);
  l->SetFontColor(color);
  l->SetAlignment(align);
  l->SetText(text);
  return l;
}

// The image path is joined to ImgDir only when one is given, so text buttons never load a file.
// The hint is set even when it is empty.
TRgnButton* Button(TRgnContainer* parent, int x, int y, int w, int h, const std::string& caption,
                   const std::string& image = {}, const std::string& hint = {}) {
  auto* b = &parent->Add<TRgnButton>(w, h, 4, 4);
  b->SetPos(x, y);
  if (!image.empty()) b->SetImageFile(ImgDir + image);
  b->SetCaption(caption);
  b->SetHint(hint);
  return b;
}

// A modal window over a shade that covers the whole screen.
void OpenModal(TRgnScreen& screen) {
  // The window is held by unique_ptr until AddWindow takes it over; `m` stays usable after the
  // move because the screen then owns the same object.
  auto owned = std::make_unique<TRgnWindow>(360, 160, 10, 10);
  TRgnWindow* m = owned.get();
  m->SetStyle(TRgnWindow::StyleModal);
  m->SetCaption("Модальное окно");
  Label(m, 16, 56, 328, 40, "Щелчок вне окна попадает на тень.", saNear, 11);
  TRgnButton* ok = Button(m, 240, 112, 100, 30, "OK");
  // Freed later by the FlushClosed timer, never from inside its own button's handler.
  ok->OnClick = [m](TRgnObject*) { m->Close(); };
  // It is centred only after the screen holds it. It is then drawn and refreshed on its own, so it
  // appears without composing the whole screen again.
  screen.AddWindow(std::move(owned));
  m->CenterOnScreen();
  DrawTree(m);
  screen.RefreshObject(m);
}

// `quit` is copied into each handler that uses it, so the handlers stay valid after this function
// returns.
void BuildCorePage(TRgnScreen& screen, std::function<void()> quit) {
  screen.SetBackgroundMode(TBackgroundMode::Stretched);
  screen.SetBackgroundImage(ImgDir + "bg.jpg");

  // A window behind the main one: drawn with the inactive veil.
  auto backOwned = std::make_unique<TRgnWindow>(300, 220, 10, 10);
  TRgnWindow* back = backOwned.get();
  back->SetPos(650, 40);
  back->SetCaption("Неактивное окно");
  Label(back, 16, 60, 268, 60, "Окно под активным покрыто белой вуалью.", saNear, 11);
  // Added before the main window, so it starts out behind it.
  screen.AddWindow(std::move(backOwned));

  auto winOwned = std::make_unique<TRgnWindow>(600, 560, 10, 10);
  TRgnWindow* win = winOwned.get();
  win->SetPos(40, 40);
  win->SetCaption("Галерея виджетов VESK");
  // Closing the main window ends the program through the same `quit` as the Exit button.
  win->OnClose = [quit](TRgnObject*) { quit(); };
  screen.AddWindow(std::move(winOwned));

  Label(win, 16, 50, 568, 24, "Метки: слева, по центру, справа; рамка и закругление", saNear, 11, TWinColor(0xE0E0E0));
  Label(win, 16, 80, 180, 28, "Слева", saNear, 12);
  Label(win, 210, 80, 180, 28, "По центру", saCenter, 12);
  Label(win, 404, 80, 180, 28, "Справа", saFar, 12);
  TRgnLabel* boxed =
      Label(win, 16, 116, 568, 34, "Метка в рамке: светлый фон, тёмный текст", saCenter, 12, TWinColor(0x202020));
  boxed->SetColor(0xFFF0F0E8);
  boxed->SetBorderColor(0xFF808080);
  boxed->SetBorderWidth(1.2f);
  boxed->SetRadiusX(6);
  boxed->SetRadiusY(6);
  TRgnLabel* trimmed =
      Label(win, 16, 158, 300, 24, "Очень длинный текст, который не помещается в метку и обрезается многоточием",
            saNear, 10, TWinColor(0xFFFFFF));
  // At 300 pixels wide the long text cannot fit, so it is cut and ends in an ellipsis.
  trimmed->SetTrimming(TStringTrimming::EllipsisCharacter);

  Label(win, 16, 192, 568, 24, "Кнопки: с текстом, с картинкой, с подсказкой", saNear, 11, TWinColor(0xE0E0E0));
  Button(win, 16, 222, 120, 30, "Сохранить");
  TRgnButton* focused = Button(win, 146, 222, 120, 30, "В фокусе");
  Button(win, 276, 222, 120, 30, "Отмена")->SetColor(0xFFAF3F3F);
  const char* icons[] = {"Btn/add.png", "Btn/edit.png", "Btn/del.png", "Btn/refresh.png", "Btn/open_file.png"};
  const char* hints[] = {"Добавить", "Изменить", "Удалить", "Обновить", "Открыть файл"};
  // Five 24-pixel icon buttons 34 pixels apart, at x = 410, 444, 478, 512 and 546. The last one
  // ends at 570, inside the 600-wide window.
  for (int i = 0; i < 5; ++i) Button(win, 410 + i * 34, 225, 24, 24, "", icons[i], hints[i]);

  auto* panel = &win->Add<TRgnPanel>(568, 150);
  panel->SetPos(16, 268);
  panel->SetBorderColor(0x80FFFFFF);
  Label(panel, 12, 8, 540, 24, "Панель (TRgnPanel) с вложенными объектами", saNear, 11);
  auto* inner = &panel->Add<TRgnPanel>(250, 90);
  inner->SetPos(12, 44);
  inner->SetColor(0xFF2E5E8A);
  Label(inner, 8, 6, 234, 40, "Вложенная панель: дочерние объекты обрезаются по её краю", saNear, 10)
      ->SetLineAlignment(saNear);
  // The button spans x 190 to 310 inside a panel 250 wide, so its right part is cut at the panel's
  // edge. Vertically it ends at 82 of 90 and fits.
  auto* clipped = &inner->Add<TRgnButton>(120, 30, 4, 4);
  clipped->SetPos(190, 52);
  clipped->SetCaption("Обрезана");
  auto* wrapped = &panel->Add<TWrappedText>(280, 100,
                                            "DrawWrapped: текст переносится по словам на колонке 34 и "
                                            "выравнивается по центру каждой строки.");
  wrapped->SetPos(276, 40);
  wrapped->SetFontColor(TWinColor(0xFFFFFF));
  wrapped->Draw();

  Label(win, 16, 428, 568, 24, "Модальное окно, всплывающая подсказка и окно ожидания — справа", saNear, 11,
        TWinColor(0xE0E0E0));
  TRgnButton* showModal = Button(win, 16, 458, 200, 30, "Открыть модальное окно");
  // The handler keeps a reference to `screen`. This works because main keeps the screen alive
  // until host.Run returns.
  showModal->OnClick = [&screen](TRgnObject*) { OpenModal(screen); };
  Button(win, 226, 458, 100, 30, "Выход")->OnClick = [quit](TRgnObject*) { quit(); };
  // Focus is set once every button exists.
  focused->SetFocus();

  auto infoOwned = std::make_unique<TRgnInfoWnd>(300, 60);
  TRgnInfoWnd* info = infoOwned.get();
  info->SetPos(680, 300);
  info->SetText("Загрузка данных...");
  screen.AddWindow(std::move(infoOwned));

  // A hint pop-up as it looks under a hovered button.
  auto hintOwned = std::make_unique<TRgnWindow>(110, 34, 4, 4);
  TRgnWindow* hint = hintOwned.get();
  hint->SetFontSize(11);
  hint->SetFontColor(TWinColor(0xFFFFFF));
  hint->SetStyle(TRgnWindow::StylePlain);
  hint->SetColor(0xD0202020);
  hint->SetCaption("Подсказка");
  hint->SetPos(690, 400);
  screen.AddWindow(std::move(hintOwned));

  auto popOwned = std::make_unique<TRgnWindow>(200, 90, 6, 6);
  TRgnWindow* pop = popOwned.get();
  pop->SetColor(0xFF3C6E47);
  pop->SetPos(700, 460);
  screen.AddWindow(std::move(popOwned));
  pop->SetStyle(TRgnWindow::StylePopup);
  Label(pop, 10, 10, 180, 70, "Всплывающее окно (стиль 2): закрывается щелчком вне его", saNear, 10);

  // The main window on top, active.
  win->SetZIndex(win->TopZIndex());
  // Every window's tree is drawn before a single compose puts them together on the back buffer.
  for (const auto& w : screen.Windows()) DrawTree(w.get());
  screen.Compose(true);
}

// The page named `page` (empty: the core widgets); false for an unknown name.
bool BuildGallery(TRgnScreen& screen, std::string_view page, const std::function<void()>& quit) {
  if (page.empty()) {
    BuildCorePage(screen, quit);
    return true;
  }
  // Pages are looked up by exact name in kGalleryPages. A match gets the same stretched background
  // as the core page before it builds, then is drawn and composed the same way.
  for (const TGalleryPage& p : kGalleryPages) {
    if (p.Name != page) continue;
    screen.SetBackgroundMode(TBackgroundMode::Stretched);
    screen.SetBackgroundImage(ImgDir + "bg.jpg");
    p.Build(screen, quit);
    for (const auto& w : screen.Windows()) DrawTree(w.get());
    screen.Compose(true);
    return true;
  }
  // The names are printed with %.*s because a string_view need not end in a null character.
  std::fprintf(stderr, "vesk-gallery: no page \"%.*s\"; pages:", static_cast<int>(page.size()),
               page.data());
  for (const TGalleryPage& p : kGalleryPages)
    std::fprintf(stderr, " %.*s", static_cast<int>(p.Name.size()), p.Name.data());
  std::fprintf(stderr, "\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // This runs first because every page loads its pictures through ImgDir.
  SetImgDirFromExecutable();
  std::string screenshot;
  std::string page;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value is taken only when an argument follows it; otherwise it is
    // skipped, as are unknown arguments. --message-box-screenshot returns at once with its own
    // result, and --scale passes atof's value as it stands.
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) page = argv[++i];
    else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) SetDrawScale(std::atof(argv[++i]));
    else if (std::strcmp(argv[i], "--message-box-screenshot") == 0 && i + 1 < argc)
      return SaveMessageBoxScreenshot(argv[++i]) ? 0 : 1;
    else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: vesk-gallery [--page NAME] [--scale S] [--screenshot FILE.png] [--message-box-screenshot FILE.png]\n");
      return 0;
    }
  }
  // Screenshot mode builds the screen without a host, so `quit` does nothing. The exit codes are 2
  // for an unknown page, 1 for a failed write and 0 for success.
  if (!screenshot.empty()) {
    TRgnScreen screen(kWidth, kHeight);
    if (!BuildGallery(screen, page, [] {})) return 2;
    if (page.empty()) {
      // The core frame shows the modal window too, with the windows behind it under the shade.
      OpenModal(screen);
      // Only the top-level windows are drawn again here; their children were already drawn by
      // BuildGallery.
      for (const auto& w : screen.Windows()) w->Draw();
      screen.Compose(false);
    }
    if (!SavePng(screen.BackBuffer(), screenshot)) {
      std::fprintf(stderr, "vesk-gallery: cannot write %s\n", screenshot.c_str());
      return 1;
    }
    return 0;
  }
  SetDialogs(std::make_unique<TPlatformDialogs>());  // message boxes in windows of their own
  try {
    TSdlHost host("VESK gallery", kWidth, kHeight, false, DrawScale());
    TRgnScreen screen(kWidth, kHeight, &host);
    // `quit` captures `host` by reference, and the host outlives every handler, since the screen
    // and its windows end inside this try block.
    if (!BuildGallery(screen, page, [&host] { host.Quit(); })) return 2;
    screen.OnKeyDown = [&host](int& key, TShiftState) {
      if (key == vk::Escape) host.Quit();
    };
    // This frees windows that were closed from inside their own handlers, such as the modal
    // window's OK button, only later and outside those handlers.
    TTimer flush;  // the main form's Timer1: frees closed windows every 20 ms
    flush.SetInterval(20);
    flush.OnTimer = [&screen] { screen.FlushClosed(); };
    flush.SetEnabled(true);
    // This blocks until host.Quit is called by Esc, the Exit button or the main window's close.
    host.Run(screen);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vesk-gallery: %s\n", e.what());
    return 1;
  }
  return 0;
}
