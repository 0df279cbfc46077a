// The host control of the region framework: one platform window that shows the
// screen's back buffer and hands its mouse and keyboard events to the screen.
//
// THostEvents is what the screen implements; THost is what the screen asks of the platform
// (present a frame, cursor position and shape, clipboard). TSdlHost (sdl_host.h) is the real
// window; THeadlessHost (headless_host.h) is a window-less stand-in for tests and screenshots.
// Coordinates are client pixels of the host control, in the screen's logical units when the
// program draws at a scale (SetScale). Key codes are the platform's virtual keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/image/geometry.h"

// Shift state bits, as the platform's TShiftState.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

enum class TMouseButton { Left, Right, Middle };

enum class TCursorKind { Default, IBeam, Hand, SizeAll };

// Virtual key codes used by the program.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
              Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Add = 107, Subtract = 109,
              F1 = 112, OemPlus = 187, OemMinus = 189;
}

// A pre-translation key message: the virtual key and whether a handler claimed it.
struct TKeyMsg {
  int Key = 0;
  bool Handled = false;
};

class THostEvents {
 public:
  virtual ~THostEvents() = default;
  virtual void HostPaint() = 0;
  virtual void HostResize(int width, int height) = 0;
  virtual void HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void HostMouseMove(TShiftState shift, int x, int y) = 0;
  virtual void HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
  // Raised on release of the left button, before HostMouseUp (not after a double click).
  virtual void HostClick() = 0;
  // Raised on the second press of a double click, before its HostMouseDown (with ssDouble).
  virtual void HostDblClick() = 0;
  // Wheel notch; `pos` in host coordinates. Returns true when handled.
  virtual bool HostMouseWheel(bool down, TShiftState shift, TPoint pos) = 0;
  virtual void HostPreKeyDown(TKeyMsg& msg) = 0;
  virtual void HostPreKeyUp(TKeyMsg& msg) = 0;
  virtual void HostKeyDown(int& key, TShiftState shift) = 0;
  virtual void HostKeyUp(int& key, TShiftState shift) = 0;
  // One ASCII character (control characters 8, 9, 13, 27 and Ctrl+letter codes 1..26 included).
  virtual void HostKeyPress(char& ch) = 0;
  // Typed text, UTF-8, as the keyboard's input method hands it over (one or more characters).
  virtual void HostTextInput(std::string_view text) = 0;
  // The batch of events is handled (and the due timers fired): the last chance to show what they
  // changed before the frame is presented.
  virtual void HostIdle() {}
  // The window lost the keyboard to another program (`away`), or got it back after that. A
  // window of this program taking the keyboard (a message box) is not "away".
  virtual void HostAway(bool away) { (void)away; }
};

class THost {
 public:
  virtual ~THost() = default;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The last known mouse position, in client coordinates (outside the client while captured).
  virtual TPoint CursorPos() const = 0;
  // Shows a frame: rows of 3-byte blue-green-red pixels, of which only `dirty` changed since the
  // last call (an empty rectangle means the whole frame). The picture reaches the display once
  // per batch of events.
  virtual void Present(const std::uint8_t* bgr, int width, int height, int stride, TRect dirty) = 0;
  // Brings what Present handed over to the display at once, instead of after the current batch
  // of events: for a picture that must be seen before an operation that blocks the loop.
  virtual void ShowNow() {}
  // Frames come at `scale` device pixels per logical unit (device_scale.h) from now on: the
  // client area takes the device size of the logical size it had, and every position handed to
  // the events, and the client size, is in logical units (device pixels divided by the scale).
  virtual void SetScale(double scale) { (void)scale; }
  // Asks for a HostPaint soon.
  virtual void Invalidate() = 0;
  virtual void SetCursor(TCursorKind kind) = 0;
  virtual std::string ClipboardText() = 0;  // UTF-8; empty when the clipboard holds no text
  virtual void SetClipboardText(std::string_view text) = 0;
};
