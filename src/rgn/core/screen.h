// TRgnScreen (Part 3.2): the one host control of the program. It owns the top-level objects
// (Windows, index 0 at the bottom), composes their pictures over the background into the back
// buffer, presents it through the host, and dispatches the host's mouse and keyboard events.
//
// Without a host (tests) it composes into BackBuffer all the same; the cursor position is then
// the position of the last mouse event it received.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rgn/core/object.h"

class TRgnScreen : public TRgnParent, public THostEvents {
 public:
  TRgnScreen(int width, int height, THost* host = nullptr);
  ~TRgnScreen() override;
  TRgnScreen(const TRgnScreen&) = delete;
  TRgnScreen& operator=(const TRgnScreen&) = delete;

  // --- Fields (Part 3.2) ---
  std::uint8_t BackgroundMode = 0;  // 0 once at the origin, 1 tiled, 2 stretched
  std::unique_ptr<TBitmap> BackgroundImage;
  std::unique_ptr<TBitmap> BackgroundComposite;
  TScanLinedBMP BackgroundColorBmp, BackgroundMaskBmp;
  TScanLinedBMP BackBuffer;
  std::string BackgroundFile;
  TArgb BackgroundColor = 0xFFFFFFFF;
  TRgnObject* Captured = nullptr;
  TRgnObject* Hovered = nullptr;
  TRgnWindow* Popup = nullptr;
  int Left = 0, Top = 0;  // the host control's offset in its form (0, 0)

  // The "platform handlers" that run around the focused object's key handlers (the form).
  std::function<void(int& key, TShiftState shift)> OnKeyDown, OnKeyUp;
  std::function<void(char& ch)> OnKeyPress;

  std::vector<TRgnObject*>& ChildList() override { return windows_; }
  TRgnScreen* AsScreen() override { return this; }
  std::vector<TRgnObject*>& Windows() { return windows_; }
  std::vector<TRgnObject*>& ClosedWindows() { return closed_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  THost* Host() const { return host_; }

  void AddWindow(TRgnObject* obj);
  TRgnObject* TopWindow() const { return windows_.empty() ? nullptr : windows_.back(); }
  TRgnInputObject* FocusedObject() const;
  // Visible objects of `container` (or of Windows) whose region holds p, bottom first.
  std::vector<TRgnObject*> ObjectsAt(TPoint p, TRgnContainer* container) const;
  // Topmost hit in `container`, or (null) the deepest visible object under p on the screen.
  TRgnObject* HitTest(TPoint p, TRgnContainer* container = nullptr) const;

  void Compose(bool rebuildBackground);
  void Paint();
  // Draw obj and every ancestor, compose, paint. The call after every visual change.
  void RefreshObject(TRgnObject* obj);
  void SetBackgroundMode(std::uint8_t mode);
  bool SetBackgroundImage(const std::string& fileName);  // UTF-8 path; false if unreadable
  void FlushClosed();

  // Host services for objects (edits: I-beam cursor, clipboard; windows: cursor position).
  TPoint CursorPos() const;
  void SetCursor(TCursorKind kind);
  std::string ClipboardText() const;
  void SetClipboardText(const std::string& text);

  // Internal: called by ~TRgnObject.
  void ForgetObject(TRgnObject* obj);
  static const std::vector<TRgnScreen*>& LiveScreens();

  // --- THostEvents ---
  void HostPaint() override;
  void HostResize(int width, int height) override;
  void HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void HostMouseMove(TShiftState shift, int x, int y) override;
  void HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void HostClick() override;
  void HostDblClick() override;
  bool HostMouseWheel(bool down, TShiftState shift, TPoint pos) override;
  void HostPreKeyDown(TKeyMsg& msg) override;
  void HostPreKeyUp(TKeyMsg& msg) override;
  void HostKeyDown(int& key, TShiftState shift) override;
  void HostKeyUp(int& key, TShiftState shift) override;
  void HostKeyPress(char& ch) override;

 private:
  void RebuildBackground();
  int width_, height_;
  THost* host_;
  std::vector<TRgnObject*> windows_;
  std::vector<TRgnObject*> closed_;
  TPoint lastMouse_{};
};
