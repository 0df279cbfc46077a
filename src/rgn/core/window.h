// Top-level windows of the region framework and the plain containers drawn like them: TRgnWindow
// (caption, close button, rounded body, dragging, styles, its own focus), TRgnPanel (a rounded
// panel) and TRgnInfoWnd (a small window showing one centred text).
#pragma once

#include <string>

#include "platform/dialogs/modal_result.h"
#include "rgn/core/container.h"

class TRgnButton;
class TRgnLabel;

// Normal: caption, close button, dragging. Plain: no caption bar look, never moved or re-stacked
// (shades, hints, wait messages). Popup: closed by a click elsewhere. Modal: a shade behind it.
enum class TWindowStyle : std::uint8_t { Normal, Plain, Popup, Modal };

// A top-level window: caption, close button, rounded body, dragging, styles, own focus.
class TRgnWindow : public TRgnContainer {
 public:
  static constexpr TWindowStyle StyleNormal = TWindowStyle::Normal;
  static constexpr TWindowStyle StylePlain = TWindowStyle::Plain;
  static constexpr TWindowStyle StylePopup = TWindowStyle::Popup;
  static constexpr TWindowStyle StyleModal = TWindowStyle::Modal;

  // CreateRounded: rounded region with ellipse cornerW x cornerH, window defaults and a close
  // button. All windows are made with this constructor.
  TRgnWindow(int width, int height, int cornerW, int cornerH);
  ~TRgnWindow() override;

  bool Dragging = false;
  TPoint DragStart{};
  TRgnButton* CloseButton = nullptr;
  TNotifyEvent OnClose;
  TRgnInputObject* Focused = nullptr;
  bool Movable = true;
  std::uint16_t CornerW = 0;
  std::uint16_t CornerH = 0;
  bool ShowClose = true;
  TModalResult ModalResult = mrNone;
  TRgnWindow* Shade = nullptr;
  TRgnObject* HintOf = nullptr;  // for a hint pop-up: the object that showed it

  TRgnWindow* AsWindow() override { return this; }
  bool KeepsItsPlace() const override { return style_ == StylePlain; }
  void ForgetDescendant(TRgnObject* obj) override;
  // The stack of windows changed: a window that became active or inactive since it was drawn
  // draws whole (the veil of an inactive window lies under its children).
  void StackChanged();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);  // if different: store, Draw
  TWindowStyle Style() const { return style_; }
  std::string ShownText() const override { return caption_; }
  void SetStyle(TWindowStyle s);
  void SetShowClose(bool b);
  // Fires OnClose, closes the shade, leaves the parent's list and waits in the screen's
  // ClosedWindows until FlushClosed frees it. Nothing is redrawn.
  void Close();
  bool IsActive() const;  // the last item of its parent's list
  // A character typed while this is the active window, before its focused object sees it; a
  // window that takes it (a dialog's Enter or Escape) sets ch to 0. The base takes nothing.
  virtual void KeyPreview(char& ch) { (void)ch; }
  // A key pressed while this is the active window, before its focused object sees it; a window
  // that takes it sets key to 0, and no character follows. The base takes nothing.
  virtual void KeyDownPreview(int& key, TShiftState shift) {
    (void)key;
    (void)shift;
  }

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void CreateCloseButton();
  std::string caption_;
  TWindowStyle style_ = StyleNormal;
  bool drawnActive_ = true;
};

// A plain rounded container.
class TRgnPanel : public TRgnContainer {
 public:
  TRgnPanel(int width, int height);
  TRect OpaqueArea() const override;
  std::uint16_t CornerW = 4;
  std::uint16_t CornerH = 4;
  TArgb BorderColor = 0;
  void SetBorderColor(TArgb c);  // store, Draw
  void Draw() override;
};

// A small plain window showing one centred text (wait messages).
class TRgnInfoWnd : public TRgnWindow {
 public:
  TRgnInfoWnd(int width, int height, int cornerW = 1, int cornerH = 1);
  TRgnLabel* TextLabel() const { return label_; }
  void SetText(const std::string& s);  // label text, Draw

 protected:
  // Its text is drawn twice, for a bolder look: the children again over themselves.
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;

 private:
  TRgnLabel* label_ = nullptr;
};
