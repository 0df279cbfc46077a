#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/host/leak_check_pause.h"
#include "platform/host/sdl_focus.h"
#include "platform/host/sdl_wait.h"
#include "platform/host/timer.h"
#include "platform/image/device_scale.h"
#include "platform/text/debug_log.h"
#include "platform/text/encoding.h"

// Frames go to the window's own surface: a present copies only the changed rectangles into it
// and hands only those to the display, so a caret blink costs a few hundred pixels instead of
// the whole window (a renderer would copy and convert every pixel of every frame).
struct TSdlHost::TImpl {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's surface the last frame went to; SDL owns it
  std::vector<SDL_Rect> pendingRects;  // copied into the surface, not yet shown
  SDL_Cursor* cursors[4] = {};
  bool invalid = true;
};

namespace {

TShiftState ShiftFromSdl(Uint16 mod, Uint32 buttons) {
  TShiftState s = 0;
  if (mod & KMOD_SHIFT) s |= ssShift;
  if (mod & KMOD_ALT) s |= ssAlt;
  if (mod & KMOD_CTRL) s |= ssCtrl;
  if (buttons & SDL_BUTTON_LMASK) s |= ssLeft;
  if (buttons & SDL_BUTTON_RMASK) s |= ssRight;
  if (buttons & SDL_BUTTON_MMASK) s |= ssMiddle;
  return s;
}

TShiftState CurrentShift() {
  return ShiftFromSdl(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
}

// The platform's virtual key of an SDL key (letters and digits by position, as on the platform).
int VirtualKey(const SDL_Keysym& k) {
  SDL_Scancode sc = k.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    default: return 0;
  }
}

TMouseButton ButtonOf(Uint8 b) {
  if (b == SDL_BUTTON_RIGHT) return TMouseButton::Right;
  if (b == SDL_BUTTON_MIDDLE) return TMouseButton::Middle;
  return TMouseButton::Left;
}

}  // namespace

TSdlHost::TSdlHost(const std::string& title, int width, int height, bool borderless, double scale)
    : impl_(std::make_unique<TImpl>()), layoutWidth_(width), layoutHeight_(height), scale_(scale) {
  TLeakCheckPause pause;
  // The window manager's close (Alt+F4) comes as the window's close event alone, which
  // OnCloseQuery may refuse, not also as a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that gives the window the focus also acts, as on the platform: SDL would drop a
  // press that comes within 10 ms of the focus, which is what a click on a window that does not
  // have the focus brings under a window manager (and our own hand-back after a dialog).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  // The window's surface is plain memory that SDL hands to X (shared memory when it can): without
  // this hint SDL would put an OpenGL renderer behind it, which without a graphics card means
  // a software GL whose threads cost more than the copy they replace.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The program's own window may be maximised where a window manager offers it (OnResized).
  Uint32 flags = SDL_WINDOW_SHOWN | (borderless ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE : 0);
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   DeviceCoord(width, scale), DeviceCoord(height, scale), flags);
  if (!impl_->window) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
  if (!SDL_GetWindowSurface(impl_->window)) throw std::runtime_error(std::string("SDL window surface: ") + SDL_GetError());
  impl_->cursors[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  impl_->cursors[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
  impl_->cursors[2] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  impl_->cursors[3] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL);
  SDL_StartTextInput();
  SetMainSdlWindowId(SDL_GetWindowID(impl_->window));
  SetMainSdlWindowShowAgain([this] { ShowAgain(); });
}

TSdlHost::~TSdlHost() {
  if (impl_->window && MainSdlWindowId() == SDL_GetWindowID(impl_->window)) {
    SetMainSdlWindowId(0);
    SetMainSdlWindowShowAgain(nullptr);
  }
  for (SDL_Cursor* c : impl_->cursors)
    if (c) SDL_FreeCursor(c);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  TLeakCheckPause pause;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

TPoint TSdlHost::FrameOffset() const {
  if (!sizedFromOutside_) return {0, 0};
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {std::max(0, (w - DeviceCoord(layoutWidth_, scale_)) / 2), std::max(0, (h - DeviceCoord(layoutHeight_, scale_)) / 2)};
}

int TSdlHost::LogicalX(int device) const {
  device -= FrameOffset().X;
  return scale_ == 1 ? device : int(std::floor(device / scale_));
}

int TSdlHost::LogicalY(int device) const {
  device -= FrameOffset().Y;
  return scale_ == 1 ? device : int(std::floor(device / scale_));
}

int TSdlHost::ClientWidth() const { return layoutWidth_; }

int TSdlHost::ClientHeight() const { return layoutHeight_; }

void TSdlHost::SetScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  // A window sized from outside keeps its size: the frame is centred in it.
  if (!sizedFromOutside_) {
    SDL_SetWindowSize(impl_->window, DeviceCoord(layoutWidth_, scale), DeviceCoord(layoutHeight_, scale));
    CenterOnDisplay();
  }
  impl_->surface = nullptr;  // the next frame is shown whole
  impl_->invalid = true;
}

void TSdlHost::Present(const std::uint8_t* bgr, int width, int height, int stride, TRect dirty) {
  if (width <= 0 || height <= 0) return;
  TLeakCheckPause pause;
  SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
  if (!surface) return;
  // A new surface (the window was resized or shown anew) holds nothing yet: it takes the whole
  // frame, and where the frame does not cover a window sized from outside, black.
  const TPoint offset = FrameOffset();
  if (surface != impl_->surface) {
    impl_->surface = surface;
    impl_->pendingRects.clear();
    dirty = TRect{};
    if (offset.X > 0 || offset.Y > 0 || surface->w > width || surface->h > height) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      impl_->pendingRects.push_back(SDL_Rect{0, 0, surface->w, surface->h});
    }
  }
  const TRect frame{0, 0, std::min(width, surface->w - offset.X), std::min(height, surface->h - offset.Y)};
  dirty = dirty.Empty() ? frame : IntersectRect(dirty, frame);
  if (dirty.Empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                 std::size_t(dirty.Top + offset.Y) * std::size_t(surface->pitch) +
                 std::size_t(dirty.Left + offset.X) * surface->format->BytesPerPixel;
  SDL_ConvertPixels(dirty.Width(), dirty.Height(), SDL_PIXELFORMAT_BGR24,
                    bgr + std::size_t(dirty.Top) * std::size_t(stride) + std::size_t(dirty.Left) * 3, stride,
                    surface->format->format, target, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Shown by ShowPending once the current batch of events is handled.
  impl_->pendingRects.push_back(SDL_Rect{dirty.Left + offset.X, dirty.Top + offset.Y, dirty.Width(), dirty.Height()});
}

void TSdlHost::ShowPending() {
  if (impl_->pendingRects.empty()) return;
  TLeakCheckPause pause;
  SDL_UpdateWindowSurfaceRects(impl_->window, impl_->pendingRects.data(), int(impl_->pendingRects.size()));
  impl_->pendingRects.clear();
  impl_->invalid = false;
  if (OnFramePresented) OnFramePresented();
}

// The window's surface keeps the last frame copied into it; this shows the whole of it again,
// the rectangles not shown yet included. A surface SDL has dropped (after a resize) holds no
// frame: the host's own loop paints it anew when it runs again.
void TSdlHost::ShowAgain() {
  if (!impl_->surface) return;
  TLeakCheckPause pause;
  if (SDL_GetWindowSurface(impl_->window) != impl_->surface) return;
  SDL_UpdateWindowSurface(impl_->window);
  impl_->pendingRects.clear();
  if (OnFramePresented) OnFramePresented();
}

void TSdlHost::Invalidate() { impl_->invalid = true; }

void TSdlHost::SetCursor(TCursorKind kind) {
  SDL_Cursor* c = impl_->cursors[static_cast<int>(kind)];
  if (c) SDL_SetCursor(c);
}

std::string TSdlHost::ClipboardText() {
  if (!SDL_HasClipboardText()) return {};
  char* t = SDL_GetClipboardText();
  std::string s = t ? t : std::string();
  SDL_free(t);
  return s;
}

void TSdlHost::SetClipboardText(std::string_view text) {
  SDL_SetClipboardText(std::string(text).c_str());
}

void TSdlHost::Minimize() { SDL_MinimizeWindow(impl_->window); }

void TSdlHost::SetExamFullScreen(bool on) {
  SDL_Window* window = impl_->window;
  // The borderless window is given the display's bounds itself rather than the window
  // manager's full-screen state, which needs a window manager (and exam desks may have none).
  if (on) {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) {
      DebugLog(std::string("host: no display bounds for the full screen: ") + SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window, &placeBefore_.x, &placeBefore_.y);
    SDL_GetWindowSize(window, &placeBefore_.w, &placeBefore_.h);
    SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    SDL_RaiseWindow(window);
  } else if (placeBefore_.w > 0) {
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_SetWindowSize(window, placeBefore_.w, placeBefore_.h);
    SDL_SetWindowPosition(window, placeBefore_.x, placeBefore_.y);
    placeBefore_ = {};
  }
}

void TSdlHost::SetClientSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

void TSdlHost::CenterOnDisplay() {
  SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void TSdlHost::Run(THostEvents& sink) {
  quit_ = false;
  {
    int w = ClientWidth(), h = ClientHeight();
    sink.HostResize(w, h);
  }
  while (!quit_) {
    SDL_Event e;
    bool got = WaitForSdlEvent(e);
    while (got && !quit_) {
      switch (e.type) {
        case SDL_QUIT:
          // Only a signal (SIGTERM, SIGINT) brings it, the last window's close being a window
          // event here: the program ends at once, as it is told.
          quit_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Another size than the frame's came from outside (maximised, resized): the program
            // may take another scale for it; the layout keeps its size either way.
            sizedFromOutside_ = e.window.data1 != DeviceCoord(layoutWidth_, scale_) ||
                                e.window.data2 != DeviceCoord(layoutHeight_, scale_);
            if (sizedFromOutside_ && OnResized) OnResized(e.window.data1, e.window.data2);
            impl_->surface = nullptr;
            sink.HostResize(ClientWidth(), ClientHeight());
          }
          else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) sink.HostPaint();
          // A press after the window lost the keyboard (to a dialog) starts a new double click:
          // SDL counts the presses of every window, the dialog's OK among them.
          else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            leftPresses_ = 0;
            // Away when no window of this program has the keyboard now: a message box of ours
            // holds the main window's events until it goes, and has handed the keyboard back
            // by the time this is read.
            if (!away_ && SDL_GetKeyboardFocus() == nullptr) {
              away_ = true;
              sink.HostAway(true);
            }
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && away_) {
            away_ = false;
            sink.HostAway(false);
          }
          else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (OnCloseQuery) OnCloseQuery(); else quit_ = true;
          }
          break;
        case SDL_MOUSEMOTION:
          cursor_ = {LogicalX(e.motion.x), LogicalY(e.motion.y)};
          sink.HostMouseMove(ShiftFromSdl(SDL_GetModState(), e.motion.state), cursor_.X, cursor_.Y);
          break;
        case SDL_MOUSEBUTTONDOWN: {
          cursor_ = {LogicalX(e.button.x), LogicalY(e.button.y)};
          // Without a window manager nobody gives the keyboard to the window clicked.
          if (!(SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_INPUT_FOCUS))
            GiveKeyboardTo(SDL_GetWindowID(impl_->window));
          SDL_CaptureMouse(SDL_TRUE);
          pressedButtons_ |= SDL_BUTTON(e.button.button);
          TShiftState s = CurrentShift();
          if (e.button.button == SDL_BUTTON_LEFT)
            leftPresses_ = e.button.clicks <= 1 || leftPresses_ == 0 ? 1 : leftPresses_ + 1;
          const bool dbl = e.button.button == SDL_BUTTON_LEFT && leftPresses_ % 2 == 0;
          if (dbl) {
            noClick_ = true;
            sink.HostDblClick();
            s |= ssDouble;
          } else if (e.button.button == SDL_BUTTON_LEFT) {
            noClick_ = false;
          }
          sink.HostMouseDown(ButtonOf(e.button.button), s, cursor_.X, cursor_.Y);
          break;
        }
        case SDL_MOUSEBUTTONUP: {
          // A release with no click count is one a dialog's loop held back: of the press that
          // opened the dialog (the pressed object learns that the button is up, and nothing is
          // clicked), or of a press the dialog kept from this window (nothing at all).
          const bool heldBack = e.button.clicks == 0;
          const bool pressedHere = (pressedButtons_ & SDL_BUTTON(e.button.button)) != 0;
          if (heldBack && !pressedHere) break;
          pressedButtons_ &= ~SDL_BUTTON(e.button.button);
          cursor_ = {LogicalX(e.button.x), LogicalY(e.button.y)};
          SDL_CaptureMouse(SDL_FALSE);
          if (e.button.button == SDL_BUTTON_LEFT && !noClick_ && !heldBack) sink.HostClick();
          sink.HostMouseUp(ButtonOf(e.button.button), CurrentShift(), cursor_.X, cursor_.Y);
          break;
        }
        case SDL_MOUSEWHEEL:
          if (e.wheel.y != 0) {
            int n = e.wheel.y < 0 ? -e.wheel.y : e.wheel.y;
            for (int i = 0; i < n; ++i) sink.HostMouseWheel(e.wheel.y < 0, CurrentShift(), cursor_);
          }
          break;
        case SDL_KEYDOWN: {
          int key = VirtualKey(e.key.keysym);
          if (!key) break;
          TShiftState s = ShiftFromSdl(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
          TKeyMsg msg{key, false};
          sink.HostPreKeyDown(msg);
          if (msg.Handled) break;
          sink.HostKeyDown(key, s);
          char ch = 0;
          if (key == vk::Back || key == vk::Tab || key == vk::Return || key == vk::Escape) ch = char(key);
          else if ((s & ssCtrl) && !(s & ssAlt) && key >= 'A' && key <= 'Z') ch = char(key - 'A' + 1);
          if (ch) sink.HostKeyPress(ch);
          break;
        }
        case SDL_KEYUP: {
          int key = VirtualKey(e.key.keysym);
          if (!key) break;
          TKeyMsg msg{key, false};
          sink.HostPreKeyUp(msg);
          sink.HostKeyUp(key, ShiftFromSdl(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr)));
          break;
        }
        case SDL_TEXTINPUT: {
          // Ctrl with a key that is no letter (Ctrl+Minus, Ctrl+0: the scale) types nothing;
          // AltGr, which some layouts send as Ctrl+Alt, still does.
          const SDL_Keymod mod = SDL_GetModState();
          if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) break;
          sink.HostTextInput(e.text.text);
          break;
        }
        default:
          break;
      }
      TLeakCheckPause pause;
      got = SDL_PollEvent(&e) != 0;
    }
    TTimer::RunDue();
    sink.HostIdle();
    if (impl_->invalid) sink.HostPaint();
    ShowPending();
  }
}
