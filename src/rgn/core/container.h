// Containers and windows of the region framework.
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

  std::vector<std::unique_ptr<TRgnObject>>& ChildList() override { return items_; }
  TRgnObject* AsObject() override { return this; }
  void ChildrenChanged() override { childrenChanged_ = true; }
  const std::vector<std::unique_ptr<TRgnObject>>& Items() const { return items_; }

  // Makes a child in place (constructor arguments), adds it as AddChild does and returns it.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    AddChild(std::move(child));
    return ref;
  }
  // Takes a new object, draws it and appends it; returns its index.
  int AddChild(std::unique_ptr<TRgnObject> obj);
  // Moves an object that another parent owns (the screen or a container) into this one, or takes
  // over a fresh object that no parent holds (made with new); -1 when it is already a child here.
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

  // Partial repaint for RefreshObject: re-copies only the area of the children whose pictures or
  // places changed since they were last copied, over the container's own picture as it was before
  // its children were drawn. Returns false (and changes nothing) when that is not possible: no
  // saved picture yet, children added or removed or re-stacked, or the class paints over its
  // children. `damage` receives the repainted areas in own coordinates (empty when none).
  bool RedrawChangedChildren(TDamage& damage);
  // After children changed but not the container's own look: RedrawChangedChildren, its damage
  // kept in ChangedArea for the parent; a whole Draw when that is not possible.
  void RedrawChanges();

  // Where one child alone shows in an area, covering it, with nothing painted over it, the
  // container's picture there is that child's picture, or (overBase) that picture over the
  // container's own opaque picture before its children (Base): a partial repaint leaves such an
  // area to the child instead of copying it ("owes" it), and the screen composes it straight
  // from the child's picture (PassThroughChild). Any other reading of the picture (Buffer) first
  // copies what is owed, from the children as they are then. Without overBase only an opaque
  // child is taken.
  bool Owes(const TRect& area) const;
  TRgnObject* PassThroughChild(const TRect& area, bool* overBase = nullptr) const;
  // The container's own picture before its children, from its last whole drawing.
  const TBitmap* Base() const { return base_.get(); }
  // Whether that picture is one colour all over `area` (a plain panel's inside).
  virtual bool PlainBase(const TRect& area) const {
    (void)area;
    return false;
  }

 protected:
  // False for classes whose Draw paints after DrawChildren (other than through DrawOverChildren)
  // or calls it twice: they always repaint whole.
  virtual bool CanRedrawChildrenOnly() const { return true; }
  // What a class paints over its children (an outline), limited to `area` (own coordinates);
  // Draw calls it after DrawChildren with the whole picture, a partial repaint with its damage.
  virtual void DrawOverChildren(const TRect& area) { (void)area; }
  // Whether DrawOverChildren paints anything inside `area`.
  virtual bool PaintsOverChildren(const TRect& area) const {
    (void)area;
    return false;
  }
  void SettleOwed(const TRect* area) override;

  std::vector<std::unique_ptr<TRgnObject>> items_;

 private:
  void RedrawArea(const TRect& area);  // one rectangle of RedrawChangedChildren

  std::unique_ptr<TBitmap> base_;  // own picture before the children, from the last DrawChildren
  std::vector<char> laid_;         // RedrawArea: rows of the area laid already
  TDamage owed_;                   // areas left to a child (Owes), while owes_
  bool childrenChanged_ = true;
  bool inDrawChildren_ = false;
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
  // A character typed while this is the active window, before its focused object sees it; a
  // window that takes it (a dialog's Enter or Escape) sets ch to 0. The base takes nothing.
  virtual void KeyPreview(char& ch) { (void)ch; }

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 protected:
  // The veil depends on the stacking: a window that became active or inactive since it was drawn
  // repaints whole.
  bool CanRedrawChildrenOnly() const override { return IsActive() == drawnActive_; }

 private:
  void CreateCloseButton();
  bool drawnActive_ = true;
};

// A plain rounded container.
class TRgnPanel : public TRgnContainer {
 public:
  TRgnPanel(int width, int height);
  TRect OpaqueArea() const override;
  bool PlainBase(const TRect& area) const override;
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

 protected:
  bool CanRedrawChildrenOnly() const override { return false; }  // draws its children twice

 private:
  TRgnLabel* label_ = nullptr;
};
