// The object model of the region framework: TRgnObject, the auto-height base TRgnAutoHeightObject
// and the focusable base TRgnInputObject.
//
// An object is a plain C++ object with a position relative to its parent, a size, a hit-test
// region and its own 32-bit picture (Buffer). Parents are the screen (top-level objects) or a
// container (container.h); a parent owns its children through std::unique_ptr. Events are
// std::function values fired only when set. Each class's constructor sets that class's defaults
// after its base's (the InitDefaults chain).
//
// Repainting: a setter that changes what an object shows draws the object's picture (Draw), and
// drawing marks the object and its ancestors as changed; the screen brings their pictures and
// the back buffer up to date once per batch of events (TRgnScreen::Update). RefreshObject does
// the same at once. Widgets draw their own picture and at most state what of it is opaque
// (OpaqueArea); how pictures are copied up the tree is the compositor's business (compositor.h).
//
// Painting later: while a TRgnPaintLater lives (a large tree being built, most of it out of
// sight), Draw only notes that the picture is due; it is painted when something first reads it
// (Buffer, BufferFor), so objects that never come into view are never painted. A class's Draw
// therefore begins with `if (!BeginDraw()) return;`.
//
// Lifetime: destroying an object clears every pointer the framework keeps to it (the screen's
// Captured, Hovered and Popup, its window's Focused), so no later event reaches it. Code that
// fires a handler and then goes on using the object checks Life() first: the handler may have
// freed it.
//
// This file knows its neighbours only through TRgnParent and a few virtual questions (AsWindow,
// AsContainer, BusyHere): windows and containers are declared in window.h and container.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/image/color.h"
#include "platform/image/device_scale.h"
#include "platform/image/geometry.h"
#include "platform/host/host.h"

class TRgnObject;
class TRgnContainer;
class TRgnWindow;
class TRgnScreen;
class TRgnInputObject;
class TRgnCompositor;

using TNotifyEvent = std::function<void(TRgnObject* sender)>;
using TMouseEvent = std::function<void(TRgnObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TRgnObject* sender, TShiftState shift, int x, int y)>;
using TMeasureExtraEvent = std::function<void(TRgnObject* sender, int& extra)>;

// What holds region objects in a list: the screen (its Windows) or a container (its Items).
class TRgnParent {
 public:
  virtual ~TRgnParent() = default;
  virtual std::vector<std::unique_ptr<TRgnObject>>& ChildList() = 0;
  virtual TRgnObject* AsObject() { return nullptr; }
  virtual TRgnScreen* AsScreen() { return nullptr; }
  // Called after the list changed (added, removed, re-stacked): the next refresh repaints whole.
  virtual void ChildrenChanged() {}
  // A child's picture changed (it was drawn, or a part of it renewed): the parent's picture and
  // the screen are brought up to date at the next Update.
  virtual void ChildChanged() {}
  // Index of obj in the list, or -1.
  int IndexOf(const TRgnObject* obj);
};

// What is told when any object is destroyed, whichever parent it had (the screen: to forget its
// captured, hovered and pop-up objects). Registered for its lifetime.
class TRgnObjectWatcher {
 public:
  TRgnObjectWatcher();
  virtual ~TRgnObjectWatcher();
  TRgnObjectWatcher(const TRgnObjectWatcher&) = delete;
  TRgnObjectWatcher& operator=(const TRgnObjectWatcher&) = delete;
  virtual void ObjectDestroyed(TRgnObject* obj) = 0;
};

class TRgnObject {
 public:
  // CreateFromRegion: takes the region; Width/Height are those of its bounding box.
  explicit TRgnObject(const TRegion& region);
  // Create: a rectangular region (0, 0, width, height).
  TRgnObject(int width, int height);
  virtual ~TRgnObject();
  TRgnObject(const TRgnObject&) = delete;
  TRgnObject& operator=(const TRgnObject&) = delete;

  // --- Identity and events: the only public fields. Everything an object shows is reached
  // through a getter and changed through a setter of one shape: given the value it holds, the
  // setter returns at once (nothing drawn, no event); otherwise it stores the value and draws the
  // object (or, for a value that changes nothing shown, only stores it). ---
  std::string Name;           // for FindByName
  int Tag = 0;                // a number the application gives the object (a button's tag)
  std::string Hint;           // text of the hover pop-up; empty = none
  TNotifyEvent OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnVisibleChange;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // --- Properties ---
  const TRegion& Region() const { return region_; }
  // The picture, brought up to date first where the compositor left parts of a container's
  // picture to its children (compositor.h).
  TBitmap* Buffer() {
    if (due_ || PictureStale()) PaintDue();
    if (owes_) SettleOwed(nullptr);
    return buffer_.get();
  }
  const TBitmap* Buffer() const {
    // Settling does not change what the picture shows, only when it is worked out.
    if (due_ || PictureStale()) const_cast<TRgnObject*>(this)->PaintDue();
    if (owes_) const_cast<TRgnObject*>(this)->SettleOwed(nullptr);
    return buffer_.get();
  }
  // The same, up to date only within `area` (own coordinates): for reading that part.
  const TBitmap* BufferFor(const TRect& area) const {
    if (due_ || PictureStale()) const_cast<TRgnObject*>(this)->PaintDue();
    if (owes_) const_cast<TRgnObject*>(this)->SettleOwed(&area);
    return buffer_.get();
  }
  // The device pixels of `own` (own logical coordinates) in the picture: `own` itself at scale 1
  // (device_scale.h). For a class that writes pixels of its picture by hand.
  TRect PictureRect(const TRect& own) const;
  // Sizes `picture` as the object's own picture is at the drawing scale, with the same
  // placement, so that a canvas on it draws what it would draw on the object's picture.
  void ShapeLikePicture(TBitmap& picture) const;
  // Whether `picture` has that size and placement.
  bool ShapedLikePicture(const TBitmap& picture) const;
  // Whether there is a picture to show: painted, or due to be painted when read.
  bool HasPicture() const { return buffer_ != nullptr || due_; }
  // Drawn while painting was put off, and not read since.
  bool PaintingDue() const { return due_; }
  // A container without a picture of its own: its parent copies its children straight
  // (TRgnContainer::SetDrawsIntoParent).
  bool DrawsIntoParent() const { return drawsIntoParent_; }
  TRgnParent* Parent() const { return parent_; }
  TRgnObject* ParentObject() const { return parent_ ? parent_->AsObject() : nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w);   // store, Resize
  void SetHeight(int h);  // store, Resize
  void SetBounds(int left, int top, int width, int height);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);  // if different: store, OnVisibleChange, Draw
  TArgb Color() const { return color_; }
  void SetColor(TArgb c);   // if different: store, Draw
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& f);       // if different: copy, Draw, FontChanged
  // One property of the font, as SetFont with the rest kept.
  void SetFontSize(int size);
  void SetFontColor(TWinColor color);
  void SetFontBold(bool bold);
  void SetFontItalic(bool italic);
  void SetHint(const std::string& s) { Hint = s; }  // shown at the next hover
  // The pop-up the screen shows for Hint while the pointer rests on the object; null when none.
  TRgnWindow* HintWindow() const { return hintWindow_; }
  // Opacity (0-255) the object's own drawing uses; a window is drawn lighter while dragged.
  std::uint16_t Alpha() const { return alpha_; }
  void SetAlpha(std::uint16_t a);  // if different: store, Draw
  bool Hovered() const { return hovered_; }  // between MouseEnter and MouseLeave
  bool Pressed() const { return pressed_; }  // between MouseDown and MouseUp
  // Place in the parent's coordinates (the screen's for a top-level object). Moving only marks
  // the object changed: the parent copies it at its new place at the next Update.
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetLeft(int left) { SetPos(left, top_); }
  void SetTop(int top) { SetPos(left_, top); }
  void SetPos(int left, int top);
  int Right() const { return left_ + width_; }
  int Bottom() const { return top_ + height_; }
  int AbsLeft() const;
  int AbsTop() const;
  TRgnWindow* OwnerWindow() const;  // nearest TRgnWindow ancestor (not self)
  TRgnScreen* OwnerScreen() const;  // the screen at the root of the parent chain
  int ZIndex() const;               // index in the parent's list; 0 without parent
  int TopZIndex() const;            // parent's count - 1; 0 without parent
  void SetZIndex(int index);        // move within the parent's list (unless KeepsItsPlace)
  bool IsBusy() const;              // an ancestor is busy (BusyHere)

  // --- What kind of object this is (answered by the classes concerned; no casts needed) ---
  virtual TRgnWindow* AsWindow() { return nullptr; }
  virtual TRgnContainer* AsContainer() { return nullptr; }
  virtual TRgnInputObject* AsInput() { return nullptr; }
  // A long operation runs on this object: wheel events below it are swallowed.
  virtual bool BusyHere() const { return false; }
  // Never re-stacked by SetZIndex (a plain window: a shade, a hint).
  virtual bool KeepsItsPlace() const { return false; }
  // Its own picture shows whether a descendant has the focus (a ring round a group): it is
  // drawn again whenever the focus enters or leaves a descendant.
  virtual bool ShowsFocusWithin() const { return false; }
  // A descendant is being destroyed: forget every pointer kept to it (a window's Focused).
  virtual void ForgetDescendant(TRgnObject* obj) { (void)obj; }
  // Ctrl+Tab (Ctrl+Shift+Tab: back) reached the object, from the focused object up: true when it
  // showed its next page (a page control). The base shows no pages.
  virtual bool StepPage(bool back) {
    (void)back;
    return false;
  }

  // --- Overridable operations ---
  // Repaint own Buffer: the base creates it if missing, clears it to transparent and marks the
  // object changed (Invalidate), so the screen shows it at its next Update. While painting is put
  // off (TRgnPaintLater) the object is only marked changed and its painting due.
  virtual void Draw();
  virtual void FontChanged() {}
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // The wheel over the object when the focused object did not take it (screen.h, HostMouseWheel):
  // true when the object scrolled (or would have, short of an end). The base takes nothing.
  virtual bool MouseWheel(bool down, TShiftState shift) {
    (void)down;
    (void)shift;
    return false;
  }
  // The part of the picture (own coordinates) that its own drawing always makes fully opaque,
  // whatever the children: an opaque background. Empty when nothing is sure to be. The one thing
  // a widget may state to make partial repaints cheaper; stating nothing is always correct.
  virtual TRect OpaqueArea() const { return TRect{}; }
  // The text the object shows (a caption, a label's text, a row's cells), for the named-widget
  // dump (widget_dump.h); empty for an object that shows none.
  virtual std::string ShownText() const { return {}; }
  virtual void UpdateRegion();  // region := rectangle (0, 0, Width, Height)
  virtual void Resize();        // UpdateRegion, Draw (the picture takes the new size when drawn)

  // Expires when the object is destroyed: `auto life = Life(); Handler(); if (life.expired())`.
  std::weak_ptr<void> Life() const {
    if (!life_) life_ = std::make_shared<int>(0);  // made on first asking: most objects are never asked
    return life_;
  }

  // Internal: the parent pointer is kept by AddWindow / AddChild.
  void SetParentLink(TRgnParent* p) { parent_ = p; }
  // Takes the object out of its parent's list and hands over its ownership (the parent link
  // stays); null when it is in no list.
  std::unique_ptr<TRgnObject> DetachFromParent();

  // The picture changed since the screen last showed it: tells the parents up to the screen.
  // Draw calls it; code that renews only a part of the picture calls MarkChanged instead.
  void Invalidate();
  // Only `area` (own coordinates) of the picture was renewed.
  void MarkChanged(const TRect& area);
  // The whole picture was drawn anew (what the base Draw does after clearing it).
  void MarkDrawn();
  // Whether the object or a descendant changed since the last Update (compositor.h).
  bool Pending() const { return pending_; }

 protected:
  TBitmap& EnsureBuffer();
  // What every Draw does first: the base drawing (a clear picture, marked changed), true; or,
  // while painting is put off, the object marked changed and its painting due, false (the class
  // then paints nothing now).
  bool BeginDraw();
  // The same for a Draw that sets every pixel of the picture itself: the picture is not cleared
  // first, and one made or resized now holds unset pixels.
  bool BeginOverwrite();

  TRegion region_;
  std::unique_ptr<TBitmap> buffer_;
  TRgnParent* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TArgb color_ = 0;
  std::uint16_t alpha_ = 255;
  bool hovered_ = false;
  bool pressed_ = false;
  TFont font_;
  bool visible_ = true;
  bool drawsIntoParent_ = false;

 private:
  bool BeginDrawing(bool clear);
  friend class TRgnCompositor;
  void InitDefaults();
  void SettleOwed(const TRect* area);
  // The picture was drawn at another scale, or at a scale for another place on the screen
  // whose rounding gives it another size or shift (an object moved by an odd step at 1.5): it
  // is painted again when read. Never at scale 1 for a picture drawn at scale 1.
  bool PictureStale() const {
    return buffer_ && (buffer_->Scale != DrawScale() || (buffer_->Scale != 1 && !ShapedLikePicture(*buffer_)));
  }
  // Paints a picture that was due, as the Draw put off would have (the bookkeeping of the
  // partial repaint was done when it was put off).
  void PaintDue();
  // What was taken on press focuses an input object (TRgnInputObject).
  virtual void FocusOnPress() {}

  // Bookkeeping of the partial repaint, kept by the compositor: whether the picture was drawn
  // anew since the parent last copied it, where the parent copied it (parent coordinates), and
  // the parts renewed since then (own coordinates).
  bool drawnSinceBlend_ = true;
  TRect blendedRect_{};
  TDamage changedArea_;
  bool pending_ = false;  // this object or a descendant changed since the last Update
  bool owes_ = false;     // parts of the picture are left to the children (compositor.h)
  bool due_ = false;      // drawn while painting was put off: painted when first read
  mutable std::shared_ptr<int> life_;
  TRgnWindow* hintWindow_ = nullptr;  // kept by the screen (ShowHint, CloseHint) and the hint
  friend class TRgnScreen;
  friend class TRgnWindow;
};

// While one lives, Draw puts painting off (see the top of this file). Used around building a
// large tree, such as a test of hundreds of questions of which a screenful shows.
class TRgnPaintLater {
 public:
  TRgnPaintLater();
  ~TRgnPaintLater();
  TRgnPaintLater(const TRgnPaintLater&) = delete;
  TRgnPaintLater& operator=(const TRgnPaintLater&) = delete;
  static bool Active();
};

class TRgnAutoHeightObject : public TRgnObject {
 public:
  using TRgnObject::TRgnObject;

  TMeasureExtraEvent OnMeasureExtra;

  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool b);  // store; if true SetHeight(MeasureHeight(0))
  const std::string& Text() const { return text_; }
  std::string ShownText() const override { return text_; }
  virtual void SetText(const std::string& s);  // store; auto height; Draw
  // Height of Text (or "Aq" when empty) laid out `layoutWidth` wide (0 = Width), rounded,
  // plus the OnMeasureExtra extra.
  int MeasureHeight(int layoutWidth);
  void Resize() override;

 protected:
  bool autoHeight_ = false;
  std::string text_;
};

// Whether two pictures (either may be null) show the same pixels: a picture setter given the
// picture it shows changes nothing.
bool SamePicture(const TBitmap* a, const TBitmap* b);

// The folder of the program followed by "Img/" (UTF-8); skins are ImgDir + "Btn/add.png" etc.
// Set once at start-up (SetImgDirFromExecutable), used by every object that loads a skin.
extern std::string ImgDir;
void SetImgDirFromExecutable();
