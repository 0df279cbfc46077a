// Containers and windows of the region framework (Part 3.3).
#pragma once

#include <string>
#include <vector>

#include "rgn/core/object.h"

class TRgnButton;
class TRgnLabel;

// An ordered, owning list of children drawn clipped into the container's own picture.
class TRgnContainer : public TRgnObject, public TRgnParent {
 public:
  TRgnContainer(int width, int height);
  explicit TRgnContainer(const TRegion& region);
  ~TRgnContainer() override;  // frees every child

  bool Busy = false;  // a long operation runs on this container (wheel events are swallowed)

  std::vector<TRgnObject*>& ChildList() override { return items_; }
  TRgnObject* AsObject() override { return this; }
  const std::vector<TRgnObject*>& Items() const { return items_; }

  // Adds obj (taken from its old parent) and draws it; its index, or -1 if already a child.
  int AddChild(TRgnObject* obj);
  void DeleteChild(TRgnObject* obj);   // free and remove; nothing if not a child
  void ClearChildren();                // free every child
  void RemoveAndFree(TRgnObject* obj); // remove, free, Draw the container
  // Depth-first by list order, names compared upper-cased (CP1251, Cyrillic included).
  TRgnObject* FindByName(const std::string& name) const;
  bool Contains(const TRgnObject* obj) const;  // child or descendant
  TRgnInputObject* FindFocused() const;        // descendant that is its window's Focused
  TPoint ContentSize() const;                  // (max Right, max Bottom) over all children
  void OffsetChildren(int dx, int dy);
  void SetBusy() { Busy = true; }
  void ClearBusy() { Busy = false; }
  void CenterOnScreen();
  // Copies the visible children's pictures into this picture, clipped (end of every Draw).
  void DrawChildren();

  // Object Draw, then DrawChildren.
  void Draw() override;

 protected:
  std::vector<TRgnObject*> items_;
};

// A top-level window: caption, close button, rounded body, dragging, styles, own focus.
class TRgnWindow : public TRgnContainer {
 public:
  enum : std::uint8_t { StyleNormal = 0, StylePlain = 1, StylePopup = 2, StyleModal = 3 };

  // CreateRounded: rounded region with ellipse cornerW x cornerH, window defaults and a close
  // button. All windows are made with this constructor.
  TRgnWindow(int width, int height, int cornerW, int cornerH);
  ~TRgnWindow() override;

  std::string Caption;
  bool Dragging = false;
  TPoint DragStart{};
  TRgnButton* CloseButton = nullptr;
  TNotifyEvent OnClose;
  TRgnInputObject* Focused = nullptr;
  bool Movable = true;
  std::uint16_t CornerW = 0;
  std::uint16_t CornerH = 0;
  bool ShowClose = true;
  std::uint8_t Style = StyleNormal;
  int ModalResult = 0;
  TRgnWindow* Shade = nullptr;
  TRgnObject* HintOf = nullptr;  // for a hint pop-up: the object that showed it

  void SetCaption(const std::string& s);  // store, Draw
  void SetStyle(std::uint8_t s);
  void SetShowClose(bool b);
  // Fires OnClose, closes the shade, leaves the parent's list and waits in the screen's
  // ClosedWindows until FlushClosed frees it. Nothing is redrawn.
  void Close();
  bool IsActive() const;  // the last item of its parent's list

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void CreateCloseButton();
};

// A plain rounded container.
class TRgnPanel : public TRgnContainer {
 public:
  TRgnPanel(int width, int height);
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
  void Draw() override;

 private:
  TRgnLabel* label_ = nullptr;
};
