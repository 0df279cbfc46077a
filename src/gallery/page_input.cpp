// Gallery page "input": edits (one focused with a selection, a password, several lines, an
// empty one with its placeholder), buttons in their four looks, a picture in each scale mode, a
// text block with a picture inside the text, and buttons that open each kind of message box.
//
// For the end-to-end tests: "Выход" writes the text of the edit that had the focus last, in
// UTF-8, to the file named by VESK_GALLERY_EDIT_FILE (when set) before it quits; each message
// box prints its result on stdout ("message box: 7").
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/png_file.h"
#include "gallery/pages.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/message_box.h"
#include "platform/graphics/canvas.h"
#include "platform/text/encoding.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/edit.h"
#include "rgn/core/image.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/text_block.h"

namespace {

TRgnLabel& Caption(TRgnContainer& parent, int x, int y, int w, const std::string& text,
                   int size = 11, TWinColor color = TWinColor(0xE0E0E0)) {
  auto& l = parent.Add<TRgnLabel>(w, 24);
  l.SetPos(x, y);
  l.SetFontSize(size);
  l.SetFontColor(color);
  l.SetText(text);
  return l;
}

TRgnEdit& Edit(TRgnContainer& parent, int x, int y, int w, int h, const std::string& text,
               TRgnEdit** lastFocused) {
  auto& e = parent.Add<TRgnEdit>(w, h);
  e.SetPos(x, y);
  e.SetFontSize(11);
  e.SetText(text);
  e.OnEnter = [&e, lastFocused](TRgnObject*) { *lastFocused = &e; };
  return e;
}

TRgnButton& Button(TRgnContainer& parent, int x, int y, int w, const std::string& caption) {
  auto& b = parent.Add<TRgnButton>(w, 30, 4, 4);
  b.SetPos(x, y);
  b.SetCaption(caption);
  return b;
}

// A button drawn as it looks with the focus: the window's one focus stays on the edit above.
class TFocusLookButton : public TRgnButton {
 public:
  using TRgnButton::TRgnButton;
  void Draw() override {
    TRgnButton::Draw();
    if (PaintingDue()) return;
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width() - 2, Height() - 2, CornerW(), CornerH(), 1.6f, 0xD0FF8000, 0);
  }
};

void Edits(TRgnWindow& win, TRgnEdit** lastFocused) {
  Caption(win, 16, 44, 460, "Поля ввода: выделение, пароль, несколько строк, пустое");
  Caption(win, 16, 74, 110, "Фамилия", 10);
  TRgnEdit& name = Edit(win, 130, 72, 330, 28, "Иванов Пётр Сергеевич", lastFocused);
  Caption(win, 16, 108, 110, "Пароль", 10);
  TRgnEdit& password = Edit(win, 130, 106, 330, 28, "secret", lastFocused);
  password.SetPasswordChar(U'•');
  Caption(win, 16, 142, 110, "Ввод", 10);
  TRgnEdit& typing = Edit(win, 130, 140, 330, 28, "", lastFocused);
  typing.Name = "typing";
  Caption(win, 16, 176, 110, "Заметки", 10);
  TRgnEdit& notes = Edit(win, 130, 174, 330, 84,
                         "Первая строка заметки\r\nВторая строка\r\nТретья строка\r\nЧетвёртая строка",
                         lastFocused);
  notes.SetMultiline(true);
  notes.SetText(notes.Text());

  // The focused edit with "Иванов" selected and the caret after it.
  name.SetFocus();
  name.SetSelection({0, 1}, {6, 1});
  name.SetCaret(6, name.Caret().Line());
  name.RenderText();
  name.Draw();
}

void Buttons(TRgnWindow& win) {
  Caption(win, 16, 272, 460, "Кнопки: обычная, под мышью, в фокусе, нажатая");
  Button(win, 16, 302, 104, "Обычная");
  TRgnButton& hovered = Button(win, 130, 302, 104, "Под мышью");
  hovered.MouseEnter();
  auto& focused = win.Add<TFocusLookButton>(104, 30, 4, 4);
  focused.SetPos(244, 302);
  focused.SetCaption("В фокусе");
  TRgnButton& down = Button(win, 358, 302, 104, "Нажатая");
  down.SetDown(true);
}

void Images(TRgnWindow& win) {
  Caption(win, 16, 350, 460, "Картинка: растянута, вписана, заполняет, маленькая по центру");
  const char* captions[] = {"растянута", "вписана", "заполняет", "маленькая"};
  const std::uint8_t modes[] = {TRgnImage::ScaleStretch, TRgnImage::ScaleFit, TRgnImage::ScaleFill,
                                TRgnImage::ScaleFit};
  for (int i = 0; i < 4; ++i) {
    auto& image = win.Add<TRgnImage>(104, 70);
    image.SetPos(16 + i * 114, 380);
    image.SetColor(0xFFFFFFFF);
    image.SetShowBorder(true);
    image.SetScaleMode(modes[i]);
    image.SetImageFile(ImgDir + (i == 3 ? "Btn/add.png" : "logo.png"));
    Caption(win, image.Left(), 452, 104, captions[i], 9).SetAlignment(saCenter);
  }
}

void TextBlock(TRgnWindow& win) {
  Caption(win, 500, 44, 460, "Текст с картинкой внутри и переносом слов");
  auto& block = win.Add<TRgnTextBlock>(440, 10);
  block.SetPos(510, 76);
  block.SetFontSize(11);
  block.SetFontColor(TWinColor(0xFFFFFF));
  block.SetText(
      "Какой прибор на рисунке # измеряет силу тока? Отметьте верный ответ в списке ниже; "
      "очень_длинное_слово_без_пробелов_переносится_по_ширине_блока.");
  TBitmap picture;
  if (!picture.LoadFromFile(ImgDir + "Btn/refresh.png")) {
    picture.SetSize(24, 24);
    picture.Clear(0xFFFFC000);
  }
  block.AddPicture(int(block.Text().find('#')) + 1, picture);
  block.SetHeight(block.Layout());
}

void MessageBoxes(TRgnScreen& screen, TRgnWindow& win) {
  Caption(win, 500, 250, 460, "Окна сообщений");
  TRgnLabel& result = Caption(win, 500, 360, 460, "Результат: —", 10);
  struct TKindButton {
    const char* caption;
    TDialogKind kind;
    const char* title;
    const char* text;
    const TDialogButtons& buttons;
  };
  static const TKindButton kinds[] = {
      {"Ошибка", TDialogKind::Error, "Ошибка!", "Не удалось открыть файл шаблона отчёта.",
       OkButtons()},
      {"Предупреждение", TDialogKind::Warning, "Внимание",
       "Соединение с сервером потеряно. Повторить попытку соединения?", OkCancelButtons()},
      {"Вопрос", TDialogKind::Question, "Подтверждение", "Удалить выбранную запись?", YesNoButtons()},
      {"Да/Нет/Отмена", TDialogKind::Question, "Сохранение",
       "Сохранить изменения перед закрытием окна?", YesNoCancelButtons()},
      {"Сообщение", TDialogKind::Information, "", "Данные сохранены.", OkButtons()},
  };
  int i = 0;
  for (const TKindButton& k : kinds) {
    TRgnButton& b = Button(win, 500 + (i % 3) * 150, 280 + (i / 3) * 38, 140, k.caption);
    b.OnClick = [&screen, &result, &k](TRgnObject*) {
      const TModalResult r = Dialogs().Message(k.kind, k.title, k.text, k.buttons);
      std::printf("message box: %d\n", int(r));  // read by the end-to-end test
      std::fflush(stdout);
      result.SetText("Результат: " + std::to_string(int(r)));
      screen.RefreshObject(&result);
    };
    ++i;
  }
}

}  // namespace

void BuildInputPage(TRgnScreen& screen, const std::function<void()>& quit) {
  auto owned = std::make_unique<TRgnWindow>(980, 540, 10, 10);
  TRgnWindow& win = *owned;
  win.SetPos(22, 40);
  win.SetCaption("Поля ввода, кнопки, картинки, текст, сообщения");
  win.OnClose = [quit](TRgnObject*) { quit(); };
  screen.AddWindow(std::move(owned));

  // The page lives as long as the gallery; the pointer to the last focused edit with it.
  static TRgnEdit* lastFocused = nullptr;
  Buttons(win);
  Images(win);
  TextBlock(win);
  MessageBoxes(screen, win);
  Edits(win, &lastFocused);

  auto& exit = win.Add<TRgnButton>(110, 30, 4, 4);
  exit.SetPos(850, 496);
  exit.SetCaption("Выход");
  exit.OnClick = [quit](TRgnObject*) {
    const char* file = std::getenv("VESK_GALLERY_EDIT_FILE");
    if (file && *file && lastFocused) {
      if (std::FILE* f = std::fopen(file, "wb")) {
        const std::string text = lastFocused->Text();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
      }
    }
    quit();
  };
}

bool SaveMessageBoxScreenshot(const std::string& fileName) {
  struct TSample {
    int icon;
    const char* text;
    const TDialogButtons& buttons;
  };
  const TSample samples[] = {
      {miError, "Ошибка", OkButtons()},
      {miWarning,
       "Соединение с сервером потеряно. Проверьте подключение к сети и повторите попытку, "
       "иначе результат будет сохранён в файл.",
       OkCancelButtons()},
      {miQuestion, "Сохранить изменения перед закрытием окна?", YesNoCancelButtons()},
      // The program's own line break, LF CR, as its messages write it: one break, no empty line.
      {miError, "Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.",
       OkButtons()},
      {miNone, "Данные сохранены.", OkButtons()},
  };
  // The dialogs' client areas one under another on a dark sheet.
  std::vector<TBitmap> frames;
  int width = 0, height = 8;
  for (const TSample& s : samples) {
    const TMessageBoxLayout layout = MessageBoxLayout(s.icon, s.text, s.buttons);
    frames.emplace_back();
    DrawMessageBox(frames.back(), layout, s.icon, s.text, s.buttons, TMessageBoxState{});
    width = std::max(width, layout.ClientWidth + 16);
    height += layout.ClientHeight + 8;
  }
  TBitmap sheet(width, height);
  sheet.Clear(0xFF303030);
  int y = 8;
  for (const TBitmap& f : frames) {
    AlphaBlendBitmap(sheet, f, 8, y, TRect{0, 0, f.Width(), f.Height()});
    y += f.Height() + 8;
  }
  return SavePng(sheet, fileName);
}
