// TRgnContainer: an ordered, owning list of children drawn clipped into the container's own
// picture. A container draws its own look, then DrawChildren copies the children over it; a class
// that paints over its children does so in DrawOverChildren. Keeping the picture up to date when
// only some children changed is the compositor's work (compositor.h).
#pragma once

#include <string>
#include <vector>

#include "rgn/core/input_object.h"
#include "rgn/core/object.h"

class TRgnContainer : public TRgnObject, public TRgnParent {
 public:
  TRgnContainer(int width, int height);
  explicit TRgnContainer(const TRegion& region);
  ~TRgnContainer() override;  // frees every child

  std::vector<std::unique_ptr<TRgnObject>>& ChildList() override { return items_; }
  TRgnObject* AsObject() override { return this; }
  TRgnContainer* AsContainer() override { return this; }
  // A long operation runs on this container: wheel events below it are swallowed.
  bool BusyHere() const override { return busy_; }
  // The list changed: the next update draws the container whole.
  void ChildrenChanged() override;
  void ChildChanged() override {}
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
  // Depth-first by list order, names compared upper-cased (Cyrillic included).
  TRgnObject* FindByName(const std::string& name) const;
  bool Contains(const TRgnObject* obj) const;  // child or descendant
  TRgnInputObject* FindFocused() const;        // descendant that is its window's Focused
  // The children in the order Tab visits them: the list order, unless a class knows better (a
  // page control: its tabs, then the page shown).
  virtual std::vector<TRgnObject*> TabOrder() const;
  TPoint ContentSize() const;                  // (max Right, max Bottom) over all children
  void OffsetChildren(int dx, int dy);
  void SetBusy() { busy_ = true; }
  void ClearBusy() { busy_ = false; }
  void CenterOnScreen();
  // Copies the visible children's pictures into this picture, clipped, then DrawOverChildren
  // (the end of every Draw of a container).
  void DrawChildren();

  // Object Draw, then DrawChildren.
  void Draw() override;

  // Whether the container keeps no picture of its own (only for one with no look of its own,
  // painting nothing over its children): its parent then copies its children straight into its
  // own picture, clipped to this container's rectangle, and reads only those in sight. A scroll
  // box's content, as tall as all it holds, needs no picture of that height this way.
  void SetDrawsIntoParent(bool on);

  // After children changed but not the container's own look: only what they changed is copied
  // again (a whole Draw when that is not possible). Update does this for every pending container;
  // calling it directly brings the picture up to date at once.
  void RedrawChanges();

 protected:
  // What a class paints over its children (an outline, a ring), on `picture` (the container's
  // own) within `area` (own coordinates) only. DrawChildren calls it with the whole area, a partial
  // repaint with the part it renews; the result must be the same pixels either way. Returns
  // whether the class paints over its children at all (the base paints nothing).
  virtual bool DrawOverChildren(TBitmap& picture, const TRect& area) {
    (void)picture;
    (void)area;
    return false;
  }
  // The next update draws the container whole (its own look depends on something other than its
  // children, such as a window's place in the stack).
  void NeedsWholeRedraw() { childrenChanged_ = true; }
  // Said by a Draw just before DrawChildren: the look it drew is one colour all over `area`, so
  // the screen may blend children there over that colour without looking at the picture first.
  void SetPlainLook(const TRect& area) { plainLook_ = area; }

  std::vector<std::unique_ptr<TRgnObject>> items_;

 private:
  bool busy_ = false;
  friend class TRgnCompositor;
  // The compositor's records of this container (compositor.cpp).
  std::unique_ptr<TBitmap> base_;   // own picture before the children, from the last DrawChildren
  bool baseBlank_ = false;          // ... which was clear: base_ is not kept
  std::unique_ptr<TBitmap> over_;   // DrawOverChildren alone on a clear picture, to learn where it paints
  std::vector<TRect> overArea_;     // where DrawOverChildren paints (own coordinates)
  struct TRowRun {
    int Left = 0, Right = 0;
    std::uint32_t Color = 0;
  };
  std::vector<TRowRun> plainRuns_;  // per row of base_: its longest run of one colour (lazily)
  TRect plainLook_;                 // SetPlainLook's area, for the next DrawChildren
  TRect plainBase_;                 // where base_ is one colour, as its Draw said
  std::vector<char> laid_;          // rows of an area laid already (RedrawArea)
  TDamage owed_;                    // areas left to a child, while owes_
  bool childrenChanged_ = true;
};
