// The real host control: one SDL2 window whose client area shows the screen's frames, with the
// message loop that turns SDL events into THostEvents calls and fires the timers (TTimer).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/host.h"

class TSdlHost : public THost {
 public:
  // Opens a window (UTF-8 title) of the given client size in logical units at `scale` (its
  // device size is that at the scale: SetScale), centred, optionally borderless.
  // Throws std::runtime_error when SDL cannot open a window (no display).
  TSdlHost(const std::string& title, int width, int height, bool borderless, double scale = 1);
  ~TSdlHost() override;

  int ClientWidth() const override;
  int ClientHeight() const override;
  TPoint CursorPos() const override { return cursor_; }
  void Present(const std::uint8_t* bgr, int width, int height, int stride, TRect dirty) override;
  void SetScale(double scale) override;
  double Scale() const { return scale_; }
  void Invalidate() override;
  void SetCursor(TCursorKind kind) override;
  std::string ClipboardText() override;
  void SetClipboardText(std::string_view text) override;

  // Runs the message loop, delivering events to `sink`, until Quit() or the window is closed.
  void Run(THostEvents& sink);
  void Quit() { quit_ = true; }
  void Minimize();
  // While a test runs with main.ini's ExamFullScreen=1: the window covers the whole screen above
  // other windows (`on`), then goes back to its size and place.
  void SetExamFullScreen(bool on);
  void SetClientSize(int width, int height);
  void CenterOnDisplay();
  // Called when the user closes the window (the window manager's close, Alt+F4); without it the
  // loop quits. A signal that asks the program to end quits the loop without asking.
  std::function<void()> OnCloseQuery;
  // Called after each frame reached the display (start-up timing, tests).
  std::function<void()> OnFramePresented;
  // The window was given another size from outside (a window manager maximised or resized it),
  // in device pixels. The layout keeps its logical size: the frame is centred in the window at
  // whatever scale the program sets (SetScale), and the client size stays the layout's.
  std::function<void(int width, int height)> OnResized;
  void ShowNow() override { ShowPending(); }
  // Shows the last frame again over the whole window (what the display lost of it comes back);
  // a dialog's loop calls it through ShowSdlWindowAgain while it holds the window's events.
  void ShowAgain();

 private:
  void ShowPending();
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
  // A pointer position in the window (device pixels) in logical units of the frame.
  int LogicalX(int device) const;
  int LogicalY(int device) const;
  TPoint FrameOffset() const;  // where the frame lies in the window, device pixels
  TPoint cursor_{};
  int layoutWidth_, layoutHeight_;  // the client size in logical units
  double scale_;
  bool sizedFromOutside_ = false;  // the window does not have the frame's size (OnResized)
  bool quit_ = false;
  bool noClick_ = false;
  unsigned pressedButtons_ = 0;  // SDL_BUTTON masks of the presses this window has not seen released
  int leftPresses_ = 0;  // left presses in a row since the window last lost the keyboard
  bool away_ = false;    // the keyboard went to another program (THostEvents::HostAway)
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } placeBefore_;  // the window's place before SetExamFullScreen covered the screen
};
