// TRgnCompositor: how pictures travel up the object tree and onto the screen, in one place.
//
// Every object draws its own picture. A container's picture is its own look (kept as its "base")
// with its children's pictures copied over it, then whatever it paints over them
// (DrawOverChildren). When only some children changed, the compositor copies again only what
// they changed, over the base, instead of drawing the container whole; the screen then composes
// only the changed areas. Where one child alone shows in such an area, covering it (opaque
// there, or over an opaque base), the container does not copy it at all: it "owes" the area to
// the child, and the screen composes it straight from the child's picture. Any other reading of
// the container's picture (TRgnObject::Buffer) first works out what is owed. Each step gives
// the pixels that drawing everything whole would give; the tests compare the two.
//
// At a drawing scale other than 1 (device_scale.h) pictures are in device pixels: the same steps
// map each rectangle through the one rounding rule, and no area is left to a child.
//
// Widgets never call this: they draw, and at most state what is opaque (OpaqueArea).
#pragma once

#include "platform/image/bitmap.h"
#include "platform/image/geometry.h"

class TRgnObject;
class TRgnContainer;

class TRgnCompositor {
 public:
  // --- Containers ---
  // A whole drawing: keeps the container's own picture as its base, copies every visible child
  // over it and paints what the class paints over its children. `blankBase`: the container has
  // no look of its own (its picture is clear): the base is known without keeping a copy.
  static void DrawChildren(TRgnContainer& c, bool blankBase = false);
  // Copies again only what the children changed since they were last copied; draws the container
  // whole when that is not possible (children added, removed or re-stacked, no base yet). The
  // areas renewed become the container's changed area for its own parent.
  static void RedrawChanges(TRgnContainer& c);
  // Works out the parts of o's picture left to its children: all of them, or those meeting *area.
  static void SettleOwed(TRgnObject& o, const TRect* area);

  // --- The tree below a top-level object ---
  // Brings every pending container under `top` (and `top` itself) up to date, children first,
  // and clears the pending marks.
  static void UpdatePending(TRgnObject& top);
  // Adds to `damage` (parent coordinates) what the parent must copy again of o's picture, placed
  // at `place` now: its old and new place when it was drawn anew or moved, else what changed.
  // (dx, dy): how far o's parent lies inside the one composing it, when o's parent draws into
  // its own parent (a scroll box's content, scrolled); the changed area is o's own coordinates.
  static void AddChangesTo(const TRgnObject& o, TDamage& damage, const TRect& place, int dx = 0, int dy = 0);
  // The parent copied o's picture at `place`: nothing of it is pending any more.
  static void MarkBlended(TRgnObject& o, const TRect& place);

  // --- The screen ---
  // Composes `area` (screen coordinates) of the top-level object `top`, which covers it, over
  // the opaque background `background` into `back` (both 24-bit), taking the picture from the
  // child that the object left the area to, where it did.
  static void ComposeOverBackground(TScanLinedBMP& back, const TScanLinedBMP& background, const TRgnObject& top,
                                    const TRect& area);

 private:
  static bool HasBase(const TRgnContainer& c);
  static bool RedrawChangedChildren(TRgnContainer& c, TDamage& damage);
  static void RedrawArea(TRgnContainer& c, const TRect& area);
  static bool Owes(const TRgnContainer& c, const TRect& area);
  static const TRgnObject* PassThroughChild(const TRgnContainer& c, const TRect& area, bool* overBase);
  static TRect OpaqueChildPart(const TRgnContainer& c, const TRect& area);
  static std::vector<TRect> WholeDrawingOwed(const TRgnContainer& c);
  static bool PlainBase(TRgnContainer& c, const TRect& area);
  static void KeepPlacement(TBitmap& picture, const TBitmap& like);
  static void DrawChildrenScaled(TRgnContainer& c, bool blankBase);
  static void RedrawAreaScaled(TRgnContainer& c, const TRect& area);
};
