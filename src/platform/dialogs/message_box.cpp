#include "platform/dialogs/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/graphics/canvas.h"
#include "platform/graphics/path.h"
#include "platform/graphics/wrapped_text.h"
#include "platform/host/host.h"
#include "platform/host/leak_check_pause.h"
#include "platform/host/sdl_focus.h"
#include "platform/host/timer.h"
#include "platform/image/device_scale.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"

namespace {

constexpr int kMinButtonWidth = 64;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kVerticalMargin = 24;
constexpr int kWrapColumn = 50;
constexpr int kIconSize = 32;
constexpr int kMinClientHeight = 110;
constexpr int kMinClientWidth = 200;
constexpr int kEdge = 16;  // icon and text from the top-left, buttons from the right and bottom

const TArgb kFaceColor = 0xFFF0F0F0;

TFont TextFont() {
  TFont f;
  f.Name = "Arial";
  f.Size = 9;
  f.Color = TWinColor(0);
  return f;
}

TFont ButtonFont() {
  TFont f;
  f.Name = "MS Sans Serif";
  f.Size = 8;
  f.Color = TWinColor(0);
  return f;
}

bool HasIcon(int icon) { return icon == miError || icon == miWarning || icon == miQuestion; }

}  // namespace

TMessageBoxLayout MessageBoxLayout(int icon, std::string_view text, const TDialogButtons& buttons) {
  TMessageBoxLayout layout;
  const TFont font = TextFont();
  layout.CharW = int(std::nearbyint(TextWidth(font, "W")));
  layout.Lines = WrappedLineCount(text, kWrapColumn);
  const int maxW = WrappedMaxWidth(font, text, kWrapColumn);
  const int iconColumn = HasIcon(icon) ? kIconSize : 0;
  layout.TextOrigin = {HasIcon(icon) ? 64 : kEdge, kEdge};
  layout.ClientWidth = std::max(kMinClientWidth, maxW + iconColumn + 48);
  layout.ClientHeight =
      std::max(kMinClientHeight, layout.Lines * layout.CharW + kIconSize + 2 * kVerticalMargin);
  // The width of "W" is smaller than the drawn line step: a long text would run under the
  // buttons, so the box grows until the last line clears them.
  const int textBottom = layout.TextOrigin.Y + layout.Lines * WrappedLineStep(font, 0);
  layout.ClientHeight = std::max(layout.ClientHeight, textBottom + kButtonGap + kButtonHeight + kEdge);

  const TFont buttonFont = ButtonFont();
  layout.Buttons.resize(buttons.size());
  int x = layout.ClientWidth - kEdge;
  const int top = layout.ClientHeight - kEdge - kButtonHeight;
  for (int i = int(buttons.size()) - 1; i >= 0; --i) {
    const int width = std::max(
        kMinButtonWidth, int(std::nearbyint(TextWidth(buttonFont, buttons[std::size_t(i)].Caption))) + 16);
    x -= width;
    layout.Buttons[std::size_t(i)] = TRect{x, top, x + width, top + kButtonHeight};
    x -= kButtonGap;
  }
  return layout;
}

TModalResult MessageBoxCancelResult(const TDialogButtons& buttons) {
  for (const TDialogButton& b : buttons)
    if (b.Result == mrCancel) return mrCancel;
  return mrNone;
}

std::optional<TModalResult> MessageBoxKeyDown(TMessageBoxState& state, int key, bool shift,
                                     const TDialogButtons& buttons) {
  const int count = int(buttons.size());
  const bool valid = state.Focused >= 0 && state.Focused < count;
  switch (key) {
    case vk::Return:
      if (valid) return buttons[std::size_t(state.Focused)].Result;
      return std::nullopt;
    case vk::Escape:
      return MessageBoxCancelResult(buttons);
    case vk::Space:
      if (valid) state.Pressed = state.Focused;
      return std::nullopt;
    case vk::Tab:
    case vk::Right:
    case vk::Left:
      if (count > 0) {
        const bool back = key == vk::Left || (key == vk::Tab && shift);
        state.Focused = ((valid ? state.Focused : 0) + (back ? count - 1 : 1)) % count;
        state.Pressed = -1;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<TModalResult> MessageBoxKeyUp(TMessageBoxState& state, int key, const TDialogButtons& buttons) {
  if (key != vk::Space || state.Pressed < 0) return std::nullopt;
  const int pressed = state.Pressed;
  state.Pressed = -1;
  if (pressed != state.Focused || pressed >= int(buttons.size())) return std::nullopt;
  return buttons[std::size_t(pressed)].Result;
}

int MessageBoxButtonAt(const TMessageBoxLayout& layout, int x, int y) {
  for (std::size_t i = 0; i < layout.Buttons.size(); ++i) {
    const TRect& r = layout.Buttons[i];
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return int(i);
  }
  return -1;
}

namespace {

TPath Circle(float x, float y, float d) {
  TPath p;
  p.StartFigure();
  p.AddArc(x, y, d, d, 0, 360);
  p.CloseFigure();
  return p;
}

// The three icons, 32 x 32 with the top-left corner at (x, y).
void DrawIcon(TCanvas& g, int icon, float x, float y) {
  switch (icon) {
    case miError: {  // red round stop sign with a white bar
      const TPath disc = Circle(x + 1, y + 1, 30);
      g.FillPath(disc, 0xFFD9262B);
      g.DrawPath(disc, 0xFF8E1216, 1.2f);
      g.FillRect(x + 7, y + 13, 18, 6, 0xFFFFFFFF);
      break;
    }
    case miWarning: {  // yellow triangle with an exclamation mark
      TPath triangle;
      triangle.StartFigure();
      triangle.AddLine(x + 16, y + 2, x + 31, y + 29);
      triangle.AddLine(x + 31, y + 29, x + 1, y + 29);
      triangle.AddLine(x + 1, y + 29, x + 16, y + 2);
      triangle.CloseFigure();
      g.FillPath(triangle, 0xFFFFCC1A);
      g.DrawPath(triangle, 0xFF9C7A00, 1.2f);
      g.FillRect(x + 14.5f, y + 10, 3, 11, 0xFF000000);
      g.FillRect(x + 14.5f, y + 23, 3, 3, 0xFF000000);
      break;
    }
    case miQuestion: {  // blue round sign with a question mark
      const TPath disc = Circle(x + 1, y + 1, 30);
      g.FillPath(disc, 0xFF2467C8);
      g.DrawPath(disc, 0xFF12397A, 1.2f);
      const TFont saved = g.Font;
      g.Font.Name = "Arial";
      g.Font.Size = 16;
      g.Font.Bold = true;
      g.DrawTextInRect("?", TRect{int(x), int(y) + 1, int(x) + 32, int(y) + 32},
                       TTextStyle{.Color = 0xFFFFFFFF, .Alignment = saCenter, .LineAlignment = saCenter});
      g.Font = saved;
      break;
    }
    default:
      break;
  }
}

void DrawButton(TCanvas& g, const TRect& r, const std::string& caption, bool focused, bool hovered,
                bool pressed) {
  const float x = float(r.Left), y = float(r.Top), w = float(r.Width()), h = float(r.Height());
  const TArgb fill = pressed ? 0xFFCCE4F7 : hovered ? 0xFFE5F1FB : 0xFFE1E1E1;
  const TArgb border = focused || hovered || pressed ? 0xFF0078D7 : 0xFFADADAD;
  g.FillRect(x, y, w, h, border);
  const float inset = focused ? 2.0f : 1.0f;
  g.FillRect(x + inset, y + inset, w - 2 * inset, h - 2 * inset, fill);
  const int shift = pressed ? 1 : 0;
  g.Font = ButtonFont();
  g.DrawTextInRect(caption, TRect{r.Left + shift, r.Top + shift, r.Right + shift, r.Bottom + shift},
                   TTextStyle{.Color = 0xFF000000, .Alignment = saCenter, .LineAlignment = saCenter});
}

}  // namespace

void DrawMessageBox(TBitmap& target, const TMessageBoxLayout& layout, int icon,
                    std::string_view text, const TDialogButtons& buttons,
                    const TMessageBoxState& state) {
  // At the program's scale, as its own window: the layout in logical units, the picture in
  // device pixels.
  const double scale = DrawScale();
  const int width = DeviceCoord(layout.ClientWidth, scale), height = DeviceCoord(layout.ClientHeight, scale);
  if (target.Width() != width || target.Height() != height) target.SetSize(width, height);
  target.Scale = scale;
  target.ShiftX = target.ShiftY = 0;
  TCanvas g(target);
  g.Clear(kFaceColor);
  DrawIcon(g, icon, float(layout.Icon.X), float(layout.Icon.Y));
  g.Font = TextFont();
  DrawWrapped(g, layout.TextOrigin.X, layout.TextOrigin.Y, 0, 0, kWrapColumn, text);
  for (std::size_t i = 0; i < buttons.size() && i < layout.Buttons.size(); ++i)
    DrawButton(g, layout.Buttons[i], buttons[i].Caption, int(i) == state.Focused,
               int(i) == state.Hovered, int(i) == state.Pressed);
}

std::string MessageBoxFailureText(const std::string& error) {
  return "Ошибка при выводе сообщения: \r" + error + "\rСообщите об ошибке разработчику.";
}

namespace {

// SDL's video subsystem for the dialog's lifetime (counted by SDL: the main window may hold it too).
struct TSdlVideo {
  TSdlVideo() {
    TLeakCheckPause pause;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  }
  ~TSdlVideo() {
    TLeakCheckPause pause;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

struct TWindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct TRendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TTextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// The dialog's top-level window: shows frames of the client area.
class TDialogWindow {
 public:
  TDialogWindow(const std::string& caption, int width, int height) {
    TLeakCheckPause pause;
    window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN));
    if (!window_) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture_) throw std::runtime_error(std::string("SDL texture: ") + SDL_GetError());
    SDL_RaiseWindow(window_.get());
  }

  Uint32 Id() const { return SDL_GetWindowID(window_.get()); }

  void Show(const TBitmap& frame) {
    TLeakCheckPause pause;
    SDL_UpdateTexture(texture_.get(), nullptr, frame.Data(), frame.Stride());
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
  }

 private:
  TSdlVideo video_;  // first in, last out
  std::unique_ptr<SDL_Window, TWindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, TRendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TTextureDeleter> texture_;
};

int KeyOf(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    default: return 0;
  }
}

SDL_Scancode ScancodeOf(int key) {
  switch (key) {
    case vk::Return: return SDL_SCANCODE_RETURN;
    case vk::Escape: return SDL_SCANCODE_ESCAPE;
    case vk::Tab: return SDL_SCANCODE_TAB;
    case vk::Space: return SDL_SCANCODE_SPACE;
    case vk::Left: return SDL_SCANCODE_LEFT;
    case vk::Right: return SDL_SCANCODE_RIGHT;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// How the modal loop waits for the next event: it polls, and sleeps between polls, instead of
// blocking in SDL's wait. SDL (2.26, X11) arms a wake-up for its wait on the newest window,
// here the dialog's, and an event that arrives during the wait makes it send that wake-up over
// a second X connection. The dialog's window is destroyed right after the wait that brought
// the closing key or click, and the server may see the destruction before the wake-up: the
// wake-up then fails with BadWindow (X_SendEvent), which ends the program. Polling never arms
// the wake-up, so nothing is ever sent to the dialog's window. The main loop keeps SDL's wait:
// its window lives as long as the program.
bool PollForSdlEvent(SDL_Event& event) {
  constexpr int kPollMs = 10;
  TLeakCheckPause pause;
  if (SDL_PollEvent(&event)) return true;
  const int untilTimer = TTimer::MsUntilNext();
  SDL_Delay(Uint32(untilTimer >= 0 && untilTimer < kPollMs ? untilTimer : kPollMs));
  return SDL_PollEvent(&event) != 0;
}

// The modal loop: the dialog's own events, the keyboard wherever it was typed (the dialog is
// modal), the program's timers. Window events of the other windows wait until the dialog is
// gone and are then handed back to the main loop, so its window repaints what the dialog hid
// (what the display lost meanwhile, it shows again at once from the frame it has);
// so do the releases of buttons over the other windows (the release of the press that opened
// the dialog among them), marked by a click count of 0: the host lets the object it pressed
// learn that the button is up, and clicks nothing. The window that had the keyboard gets it
// back when the dialog goes.
TModalResult RunMessageBox(int icon, const std::string& caption, const std::string& text,
                  const TDialogButtons& buttons) {
  const TMessageBoxLayout layout = MessageBoxLayout(icon, text, buttons);
  const TKeyboardReturn keyboardReturn;  // made first, so it acts after the window is gone
  const double scale = DrawScale();
  TDialogWindow window(caption, DeviceCoord(layout.ClientWidth, scale), DeviceCoord(layout.ClientHeight, scale));
  // The pointer's device pixels in the layout's logical units.
  const auto at = [&layout, scale](int x, int y) {
    if (scale == 1) return MessageBoxButtonAt(layout, x, y);
    return MessageBoxButtonAt(layout, int(std::floor(x / scale)), int(std::floor(y / scale)));
  };
  const Uint32 id = window.Id();
  TMessageBoxState state;
  TBitmap frame;
  bool dirty = true;
  std::optional<TModalResult> result;
  std::vector<SDL_Event> deferred;
  while (!result) {
    if (dirty) {
      DrawMessageBox(frame, layout, icon, text, buttons, state);
      window.Show(frame);
      dirty = false;
    }
    SDL_Event e;
    bool got = PollForSdlEvent(e);
    while (got && !result) {
      switch (e.type) {
        case SDL_QUIT:
          deferred.push_back(e);
          result = MessageBoxCancelResult(buttons);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.windowID != id) {
            // What the display lost of the main window (a closed file chooser's place) is
            // shown again now, not after the dialog.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
              ShowSdlWindowAgain(e.window.windowID);
            deferred.push_back(e);
          } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) result = MessageBoxCancelResult(buttons);
          else if (e.window.event == SDL_WINDOWEVENT_LEAVE) state.Hovered = -1, dirty = true;
          else dirty = true;
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.windowID == id) {
            const int over = at(e.motion.x, e.motion.y);
            if (over != state.Hovered) state.Hovered = over, dirty = true;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
            state.Pressed = at(e.button.x, e.button.y);
            if (state.Pressed >= 0) state.Focused = state.Pressed;
            dirty = true;
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.windowID != id) {
            e.button.clicks = 0;
            deferred.push_back(e);
          } else if (e.button.button == SDL_BUTTON_LEFT) {
            const int released = at(e.button.x, e.button.y);
            if (released >= 0 && released == state.Pressed) result = buttons[std::size_t(released)].Result;
            state.Pressed = -1;
            dirty = true;
          }
          break;
        case SDL_KEYDOWN:
          if (const int key = KeyOf(e.key.keysym)) {
            result = MessageBoxKeyDown(state, key, (e.key.keysym.mod & KMOD_SHIFT) != 0, buttons);
            dirty = true;
          }
          break;
        case SDL_KEYUP:
          if (const int key = KeyOf(e.key.keysym)) {
            result = MessageBoxKeyUp(state, key, buttons);
            dirty = true;
          }
          break;
        default:
          break;
      }
      if (result) break;
      TLeakCheckPause pause;
      got = SDL_PollEvent(&e) != 0;
    }
    TTimer::RunDue();
  }
  for (SDL_Event& e : deferred) SDL_PushEvent(&e);
  return *result;
}

void PrintLines(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

TModalResult ShowMessageBox(int icon, const std::string& caption, const std::string& text,
                   const TDialogButtons& buttons) {
  try {
    return RunMessageBox(icon, caption, text, buttons);
  } catch (const std::exception& e) {
    // No window could be shown: the message and the reason go where a developer sees them.
    PrintLines("[" + caption + "] " + text);
    PrintLines(MessageBoxFailureText(e.what()));
  } catch (...) {
    PrintLines("[" + caption + "] " + text);
    PrintLines(MessageBoxFailureText("?"));
  }
  return mrNone;
}

void PostMessageBoxKey(int key) {
  const SDL_Scancode scancode = ScancodeOf(key);
  if (scancode == SDL_SCANCODE_UNKNOWN) return;
  for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
  }
}
