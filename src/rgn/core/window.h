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

  TNotifyEvent OnClose;

  // The close button in the caption bar; null when the window shows none.
  TRgnButton* CloseButton() const { return closeButton_; }
  // The object that takes the window's keys; moved by TRgnInputObject::SetFocus and Tab.
  TRgnInputObject* Focused() const { return focused_; }
  // The focused object loses the focus and no other takes it (a page hidden under it): it is
  // told (DoExit) and drawn, with the ancestors that show it. Nothing when none has it.
  void DropFocus();
  bool Dragging() const { return dragging_; }  // between a press on the body and its release
  bool Movable() const { return movable_; }    // dragging the body moves the window
  void SetMovable(bool b) { movable_ = b; }    // takes effect at the next press
  std::uint16_t CornerW() const { return cornerW_; }  // the rounded corners' ellipse, pixels
  std::uint16_t CornerH() const { return cornerH_; }
  bool ShowClose() const { return showClose_; }
  // What a modal loop returns; a button with a ModalResult sets it when clicked.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }  // read by the modal loop, not shown
  TRgnWindow* Shade() const { return shade_; }    // the veil behind a modal window
  TRgnObject* HintOf() const { return hintOf_; }  // for a hint pop-up: the object that showed it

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
  void SetStyle(TWindowStyle s);     // if different: the look and the close button of the style, Draw
  void SetShowClose(bool b);         // if different: store; false takes the close button away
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
  friend class TRgnInputObject;  // moves focused_
  friend class TRgnScreen;       // keeps shade_ and hintOf_
  void CreateCloseButton();
  void RemoveCloseButton();
  std::string caption_;
  TWindowStyle style_ = StyleNormal;
  bool drawnActive_ = true;
  bool dragging_ = false;
  TPoint dragStart_{};
  TRgnButton* closeButton_ = nullptr;
  TRgnInputObject* focused_ = nullptr;
  bool movable_ = true;
  std::uint16_t cornerW_ = 0;
  std::uint16_t cornerH_ = 0;
  bool showClose_ = true;
  TModalResult modalResult_ = mrNone;
  TRgnWindow* shade_ = nullptr;
  TRgnObject* hintOf_ = nullptr;
};

// A plain rounded container.
class TRgnPanel : public TRgnContainer {
 public:
  TRgnPanel(int width, int height);
  TRect OpaqueArea() const override;
  std::uint16_t CornerW() const { return cornerW_; }  // the rounded corners' ellipse, pixels
  std::uint16_t CornerH() const { return cornerH_; }
  void SetCorners(std::uint16_t w, std::uint16_t h);  // if different: store, Draw
  TArgb BorderColor() const { return borderColor_; }
  void SetBorderColor(TArgb c);  // if different: store, Draw
  void Draw() override;

 private:
  std::uint16_t cornerW_ = 4;
  std::uint16_t cornerH_ = 4;
  TArgb borderColor_ = 0;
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
