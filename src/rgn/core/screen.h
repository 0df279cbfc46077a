// TRgnScreen: the one host control of the program. It owns the top-level objects (Windows,
// index 0 at the bottom), composes their pictures over the background into the back buffer,
// presents it through the host, and dispatches the host's mouse and keyboard events.
//
// Repainting is incremental and needs no call from the code that changes an object: a drawn
// object marks itself and its ancestors pending, and Update (run by the host once per batch of
// events, and by RefreshObject at once) re-copies only the changed areas into each ancestor and
// recomposes only the screen areas that changed (a window moved, hidden, redrawn or re-stacked,
// or the changed part of one). The result is what redrawing every ancestor and recomposing the
// whole screen would give (compositor.h).
//
// Without a host (tests) it composes into BackBuffer all the same; the cursor position is then
// the position of the last mouse event it received.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rgn/core/event.h"
#include "rgn/core/input_object.h"
#include "rgn/core/object.h"

// How the background picture covers the screen: once at the origin, tiled, or stretched.
enum class TBackgroundMode : std::uint8_t { Origin, Tiled, Stretched };

class TRgnScreen : public TRgnParent, public THostEvents, public TRgnObjectWatcher {
 public:
  TRgnScreen(int width, int height, THost* host = nullptr);
  ~TRgnScreen() override;
  TRgnScreen(const TRgnScreen&) = delete;
  TRgnScreen& operator=(const TRgnScreen&) = delete;

  // --- Fields ---
  // The picture the screen composes and hands to the host (24-bit), in device pixels: the
  // logical Width x Height at the drawing scale (device_scale.h). Everything else of the screen
  // (the places of windows, events, hit tests) is in logical units.
  const TScanLinedBMP& BackBuffer() const { return backBuffer_; }
  TBackgroundMode BackgroundMode() const { return backgroundMode_; }
  const std::string& BackgroundFile() const { return backgroundFile_; }  // as last given
  const TBitmap* BackgroundImage() const { return backgroundImage_.get(); }  // null: none
  TArgb BackgroundColor() const { return backgroundColor_; }  // under the picture
  // If different: store; the next composition covers the whole screen.
  void SetBackgroundColor(TArgb color);
  TRgnObject* Captured() const { return captured_; }  // pressed, until the button is released
  TRgnObject* Hovered() const { return hovered_; }    // under the pointer
  TRgnWindow* Popup() const { return popup_; }        // the pop-up a click elsewhere closes

  // The "platform handlers" that run around the focused object's key handlers (the form).
  std::function<void(int& key, TShiftState shift)> OnKeyDown, OnKeyUp;
  std::function<void(char& ch)> OnKeyPress;
  // Fired after each batch of host events (and the timers due with it), before the frame is
  // shown: the form uses it to run its closed-window timer only while there is work for it.
  std::function<void()> OnIdle;
  // The window lost the keyboard to another program (true) or got it back (false).
  std::function<void(bool away)> OnAway;

  std::vector<std::unique_ptr<TRgnObject>>& ChildList() override { return windows_; }
  TRgnScreen* AsScreen() override { return this; }
  void ChildrenChanged() override;
  void ChildChanged() override { pending_ = true; }
  const std::vector<std::unique_ptr<TRgnObject>>& Windows() const { return windows_; }
  std::vector<std::unique_ptr<TRgnObject>>& ClosedWindows() { return closed_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  THost* Host() const { return host_; }
  // The drawing scale was changed (SetDrawScale): the host takes it, every picture is drawn
  // again at it and the whole screen is composed and shown.
  void ScaleChanged();

  // Puts a new top-level object on top (a modal window gets its shade first); returns it.
  TRgnObject* AddWindow(std::unique_ptr<TRgnObject> obj);
  // The same, the object first centred on the screen.
  TRgnObject* AddWindowCentred(std::unique_ptr<TRgnObject> obj);
  // The same for an object that a container or this screen owns already (it is moved), or a
  // fresh one that no parent holds (made with new: the screen takes it over).
  void AddWindow(TRgnObject* obj);
  TRgnObject* TopWindow() const { return windows_.empty() ? nullptr : windows_.back().get(); }
  // The window that takes the keyboard: the topmost one that is not a hint. A hint pops up over
  // everything while the pointer rests on an object, and takes neither keys nor the wheel.
  TRgnObject* InputWindow() const;
  TRgnInputObject* FocusedObject() const;
  // Ctrl+Tab: the pages round the input window's focused object (else its first pages) show
  // their next (back: previous) page; false when the window has none.
  bool StepPage(bool back);
  // Visible objects of `container` (or of Windows) whose region holds p, bottom first.
  std::vector<TRgnObject*> ObjectsAt(TPoint p, TRgnContainer* container) const;
  // Topmost hit in `container`, or (null) the deepest visible object under p on the screen.
  TRgnObject* HitTest(TPoint p, TRgnContainer* container = nullptr) const;

  // The whole screen: background, then every visible top-level picture. The background is laid
  // out again when its settings or the screen's size changed since it last was, whatever
  // `rebuildBackground` says.
  void Compose(bool rebuildBackground);
  // Only what the top-level objects changed; falls back to Compose(false) after the list of
  // windows changed. Returns the bounding box of the recomposed areas.
  TRect ComposeChanged();
  // Hands the back buffer (or its `dirty` part) to the host.
  void Paint(TRect dirty = TRect{});
  // Brings every changed picture up to date, composes what changed and paints it. The host runs
  // it after each batch of events; a test runs it as "the next frame".
  void Update();
  // Whether something changed since the last Update.
  bool UpdatePending() const { return pending_ || windowsChanged_; }
  // Shows the screen as it stands now, from inside an event handler, for an operation that holds
  // the event loop (a wait message put up before a long load, a modal dialog about to open).
  // Nothing else needs it: the host runs Update after every batch of events.
  void ShowNow() {
    Update();
    if (host_) host_->ShowNow();
  }
  // Draw obj, then Update at once (the framework's own use; screens change objects through their
  // setters and call ShowNow only before blocking).
  void RefreshObject(TRgnObject* obj);
  // Update at once, after children of `container` were drawn (kept for callers that say so).
  void RefreshChildren(TRgnContainer* container);
  void SetBackgroundMode(TBackgroundMode mode);  // if different: store; the next composition covers all
  // Loads the picture (UTF-8 path) unless it is the one shown; false if unreadable.
  bool SetBackgroundImage(const std::string& fileName);
  void FlushClosed();

  // Host services for objects (edits: I-beam cursor, clipboard; windows: cursor position).
  TPoint CursorPos() const;
  void SetCursor(TCursorKind kind);
  std::string ClipboardText() const;
  void SetClipboardText(const std::string& text);

  // Called by ~TRgnObject: forgets the object and closes its hint pop-up.
  void ObjectDestroyed(TRgnObject* obj) override;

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
  // Each ASCII character as a key press, each other character to the focused object's CharInput.
  void HostTextInput(std::string_view text) override;
  void HostIdle() override {
    Fire(OnIdle);
    Update();
  }
  void HostAway(bool away) override {
    if (OnAway) OnAway(away);
  }

 private:
  friend class TRgnWindow;  // a pop-up window keeps popup_
  void ShowHint(TRgnObject* obj);
  static void CloseHint(TRgnObject* obj);
  void UpdateWindows();
  void RebuildBackground();
  void ComposeArea(const TRect& area);
  int DeviceWidth() const;
  int DeviceHeight() const;
  TRect DeviceArea(const TRect& area) const;  // screen rectangle -> back buffer pixels
  int width_, height_;
  THost* host_;
  std::vector<std::unique_ptr<TRgnObject>> windows_;
  std::vector<std::unique_ptr<TRgnObject>> closed_;
  TPoint lastMouse_{};
  bool windowsChanged_ = true;
  bool pending_ = false;  // an object changed since the last Update
  bool shiftAtKey_ = false;  // Shift was down at the last key-down (Shift+Tab with no focus)
  bool backgroundOpaque_ = false;
  bool backgroundStale_ = true;  // its settings changed since the background was laid out
  TBackgroundMode backgroundMode_ = TBackgroundMode::Origin;
  std::unique_ptr<TBitmap> backgroundImage_;
  std::unique_ptr<TBitmap> backgroundComposite_;
  TScanLinedBMP backgroundColorBmp_, backgroundMaskBmp_;
  TScanLinedBMP backBuffer_;
  std::string backgroundFile_;
  TArgb backgroundColor_ = 0xFFFFFFFF;
  TRgnObject* captured_ = nullptr;
  TRgnObject* hovered_ = nullptr;
  TRgnWindow* popup_ = nullptr;
};
