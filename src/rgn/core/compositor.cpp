#include "rgn/core/compositor.h"

#include <algorithm>
#include <array>

#include "platform/image/device_scale.h"
#include "rgn/core/container.h"

// Sections: containers (whole and partial copies, owed areas), the pending tree, the screen.

namespace {
bool SameSize(const TBitmap* a, const TBitmap* b) {
  return a && b && a->Width() == b->Width() && a->Height() == b->Height();
}

// Where a child lands in its container's picture: its rectangle cut at the container's edges;
// empty when it is not drawn.
TRect PlaceOf(const TRgnObject& c, int width, int height) {
  if (!c.Visible() || !c.HasPicture()) return TRect{};
  return IntersectRect(TRect{c.Left(), c.Top(), c.Right(), c.Bottom()}, TRect{0, 0, width, height});
}

long long Area(const TRect& r) { return r.Empty() ? 0 : 1LL * r.Width() * r.Height(); }

bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The rectangles covering the pixels of `picture` that are not fully transparent: runs of a row,
// merged with the same run of the rows above. Past a few dozen, their bounding box.
std::vector<TRect> InkedArea(const TBitmap& picture) {
  std::vector<TRect> done, open, next;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint32_t* row = picture.Row(y);
    next.clear();
    for (int x = 0; x < picture.Width();) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < picture.Width() && (row[end] >> 24) != 0) ++end;
      auto same = std::find_if(open.begin(), open.end(), [&](const TRect& r) { return r.Left == x && r.Right == end; });
      if (same != open.end()) {
        TRect r = *same;
        r.Bottom = y + 1;
        next.push_back(r);
        open.erase(same);
      } else {
        next.push_back(TRect{x, y, end, y + 1});
      }
      x = end;
    }
    done.insert(done.end(), open.begin(), open.end());
    open.swap(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  if (done.size() > 48) {
    TRect all = done.front();
    for (const TRect& r : done) all = UnionRect(all, r);
    done.assign(1, all);
  }
  return done;
}
}  // namespace

// --- Containers ----------------------------------------------------------------------------

// Whether the container's picture and the base saved for it (or a clear one) fit each other.
bool TRgnCompositor::HasBase(const TRgnContainer& c) {
  return c.buffer_ && (c.baseBlank_ || SameSize(c.base_.get(), c.buffer_.get()));
}

namespace {
// A picture that a container copies: a child, or a child of a child that draws into its parent
// (TRgnContainer::SetDrawsIntoParent), at (Dx, Dy) more than its own place and cut at Clip
// (container coordinates).
struct TPiece {
  TRgnObject* Object;
  int Dx, Dy;
  TRect Clip;
  // Where the piece lands in the container's picture; empty when it is not drawn.
  TRect Place() const {
    const TRgnObject& o = *Object;
    if (!o.Visible() || !o.HasPicture()) return TRect{};
    return IntersectRect(TRect{o.Left() + Dx, o.Top() + Dy, o.Right() + Dx, o.Bottom() + Dy}, Clip);
  }
};

// Calls f(piece) for every picture the container copies, lowest first, and g(container) for every
// child container drawing into its parent, at any depth (the children of a hidden one are not
// pieces).
template <class F, class G>
void ForEachPiece(const std::vector<std::unique_ptr<TRgnObject>>& items, int dx, int dy, const TRect& clip, F&& f,
                  G&& g) {
  for (const auto& child : items) {
    TRgnObject& o = *child;
    if (!o.DrawsIntoParent()) {
      f(TPiece{&o, dx, dy, clip});
      continue;
    }
    TRgnContainer& c = *o.AsContainer();
    g(c);
    if (!o.Visible()) continue;
    const TRect inner = IntersectRect(clip, TRect{o.Left() + dx, o.Top() + dy, o.Right() + dx, o.Bottom() + dy});
    ForEachPiece(c.Items(), dx + o.Left(), dy + o.Top(), inner, f, g);
  }
}

template <class F>
void ForEachPiece(const TRgnContainer& c, F&& f) {
  ForEachPiece(c.Items(), 0, 0, TRect{0, 0, c.Width(), c.Height()}, f, [](TRgnContainer&) {});
}

// Copies the part of a piece inside `area` (container coordinates) into the picture.
void BlendPieceArea(TBitmap& picture, const TPiece& piece, const TRect& area) {
  const TRgnObject& c = *piece.Object;
  const TRect r = IntersectRect(piece.Place(), area);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const TRect own = OffsetRect(r, -(c.Left() + piece.Dx), -(c.Top() + piece.Dy));
  AlphaBlendBitmap(picture, *c.BufferFor(own), r.Left, r.Top, own);
}

// The parts of `area` around `part` (which lies inside it): above, below, left and right of it.
std::array<TRect, 4> BandsAround(const TRect& area, const TRect& part) {
  return {TRect{area.Left, area.Top, area.Right, part.Top}, TRect{area.Left, part.Bottom, area.Right, area.Bottom},
          TRect{area.Left, part.Top, part.Left, part.Bottom}, TRect{part.Right, part.Top, area.Right, part.Bottom}};
}

// `part` without what the container paints over its children where that lies along one of the
// part's sides (a frame's edges over a child it surrounds); empty when it lies elsewhere.
TRect OutsideOver(const std::vector<TRect>& overArea, TRect part) {
  for (const TRect& r : overArea) {
    if (!Meets(r, part)) continue;
    const bool allRows = r.Top <= part.Top && r.Bottom >= part.Bottom;
    const bool allColumns = r.Left <= part.Left && r.Right >= part.Right;
    if (allRows && r.Left <= part.Left) part.Left = r.Right;
    else if (allRows && r.Right >= part.Right) part.Right = r.Left;
    else if (allColumns && r.Top <= part.Top) part.Top = r.Bottom;
    else if (allColumns && r.Bottom >= part.Bottom) part.Bottom = r.Top;
    else return TRect{};
    if (part.Empty()) return TRect{};
  }
  return part;
}

// `all` less the rectangles `taken`, as rectangles.
std::vector<TRect> Outside(const TRect& all, const std::vector<TRect>& taken) {
  std::vector<TRect> rest{all}, next;
  for (const TRect& t : taken) {
    next.clear();
    for (const TRect& r : rest) {
      const TRect common = IntersectRect(r, t);
      if (common.Empty()) {
        next.push_back(r);
        continue;
      }
      for (const TRect& band : BandsAround(r, common))
        if (!band.Empty()) next.push_back(band);
    }
    rest.swap(next);
  }
  return rest;
}

// Whether what the container paints over its children reaches into `area`.
bool PaintsOver(const std::vector<TRect>& overArea, const TRect& area) {
  for (const TRect& r : overArea)
    if (Meets(r, area)) return true;
  return false;
}
}  // namespace

void TRgnCompositor::DrawChildren(TRgnContainer& c, bool blankBase) {
  if (DrawScale() != 1) return DrawChildrenScaled(c, blankBase);
  c.owes_ = false;  // every child is copied below
  TBitmap& picture = c.EnsureBuffer();
  c.baseBlank_ = blankBase;
  c.plainRuns_.clear();
  c.plainBase_ = blankBase ? TRect{} : c.plainLook_;
  c.plainLook_ = TRect{};
  const TRect all{0, 0, c.Width(), c.Height()};
  auto markFlat = [](TRgnContainer& flat) {
    flat.childrenChanged_ = false;
    MarkBlended(flat, TRect{});
  };
  if (blankBase) {
    // No look of its own: the clear picture takes the children as they come, and the base is
    // known without keeping a copy.
    c.base_.reset();
    ForEachPiece(
        c.items_, 0, 0, all,
        [&](const TPiece& piece) {
          MarkBlended(*piece.Object, piece.Place());
          if (!piece.Object->blendedRect_.Empty()) BlendPieceArea(picture, piece, all);
        },
        markFlat);
  } else {
    // The picture drawn so far is the container's own look: it becomes the base kept for partial
    // repaints (the memory of the two is exchanged, not copied), and the picture is laid anew
    // from the base and the children in one pass, as a partial repaint of the whole area does.
    if (!c.base_) c.base_ = std::make_unique<TBitmap>();
    std::swap(*c.base_, picture);
    picture.SetSizeForOverwrite(c.base_->Width(), c.base_->Height());
    KeepPlacement(picture, *c.base_);
    ForEachPiece(
        c.items_, 0, 0, all, [&](const TPiece& piece) { MarkBlended(*piece.Object, piece.Place()); }, markFlat);
    c.overArea_.clear();  // painted over the children below, once
    c.childrenChanged_ = false;
    // Where one child alone shows (a row of a list over its panel), the area is left to it, as
    // a partial repaint leaves it: the screen composes it from the child, and the picture there
    // is laid only when something reads it. The rest is laid now.
    const std::vector<TRect> owed = WholeDrawingOwed(c);
    for (const TRect& area : Outside(all, owed)) RedrawArea(c, area);
    c.owed_.Clear();
    for (const TRect& area : owed) c.owed_.Add(area);
    c.owes_ = !owed.empty();
  }
  c.childrenChanged_ = false;
  // Learn where the class paints over its children: alone on a clear picture of the same size.
  c.overArea_.clear();
  if (c.DrawOverChildren(picture, all)) {
    if (!SameSize(c.over_.get(), &picture)) c.over_ = std::make_unique<TBitmap>(picture.Width(), picture.Height());
    c.over_->Clear(0);
    c.DrawOverChildren(*c.over_, all);
    c.overArea_ = InkedArea(*c.over_);
    // What it painted over an area left to a child went onto pixels not laid yet: the area is
    // laid now, with what is painted over it.
    if (c.owes_) {
      c.owes_ = false;
      for (const TRect& area : c.owed_.Rects()) RedrawArea(c, area);
    }
  }
}

// The areas of a whole drawing that a child may be left: each child's place, less the lines it
// shares with neighbours along a whole side (rows of a list overlap by their separator), where it
// alone shows, covering it; none when the children overlap otherwise or are too many to keep.
std::vector<TRect> TRgnCompositor::WholeDrawingOwed(const TRgnContainer& c) {
  constexpr std::size_t kMostOwed = 32;
  std::vector<TRect> owed;
  const int w = c.Width(), h = c.Height();
  for (const auto& child : c.items_) {
    if (child->DrawsIntoParent()) return {};
    const TRect place = PlaceOf(*child, w, h);
    if (place.Empty()) continue;
    std::vector<TRect> others;
    for (const auto& other : c.items_)
      if (other != child) others.push_back(PlaceOf(*other, w, h));
    const TRect alone = OutsideOver(others, place);
    if (alone.Empty()) continue;
    // Over the container's own look a child that is not opaque needs that look opaque under it
    // (a row on its panel, whose last column and row the fill leaves clear).
    for (const TRect& area : {alone, IntersectRect(alone, c.OpaqueArea())}) {
      bool overBase = false;
      if (area.Empty() || PassThroughChild(c, area, &overBase) != child.get()) continue;
      owed.push_back(area);
      break;
    }
    if (owed.size() > kMostOwed) return {};
  }
  return owed;
}

// One rectangle of a partial repaint: the saved picture, the children over it, what the class
// paints over them. Where the lowest child in a row spans the whole width of the area (a row of a
// list, a window's only panel), it is blended over the saved picture in the same pass that copies
// it. Rows are handled in runs, one blend call per run; when the first child covers the whole
// area (the usual case) the rows need no bookkeeping.
void TRgnCompositor::RedrawArea(TRgnContainer& c, const TRect& area) {
  if (DrawScale() != 1) return RedrawAreaScaled(c, area);
  TBitmap& picture = *c.buffer_;
  const TBitmap* base = c.baseBlank_ ? nullptr : c.base_.get();
  std::vector<char>& laid = c.laid_;
  const int top = area.Top;
  bool allLaid = false;  // every row of the area has its saved picture or a child already
  bool tracked = false;  // laid holds which rows are laid
  auto copyBaseColumns = [&](int y0, int y1, int x0, int x1) {
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
      if (base) std::copy(base->Row(y) + x0, base->Row(y) + x1, picture.Row(y) + x0);
      else std::fill(picture.Row(y) + x0, picture.Row(y) + x1, 0u);
    }
  };
  auto copyBase = [&](int y0, int y1) { copyBaseColumns(y0, y1, area.Left, area.Right); };
  // A child over the saved picture in one pass (over a clear one: the child alone).
  auto blendOntoBase = [&](const TBitmap& source, int x, int y, const TRect& rows) {
    if (base) {
      AlphaBlendOnto(picture, *base, source, x, y, rows);
      return;
    }
    copyBase(y, y + rows.Height());
    AlphaBlendBitmap(picture, source, x, y, rows);
  };
  ForEachPiece(c, [&](const TPiece& piece) {
    const TRgnObject& ch = *piece.Object;
    const TRect r = IntersectRect(ch.blendedRect_, area);
    if (r.Empty()) return;
    const int left = ch.Left() + piece.Dx, topY = ch.Top() + piece.Dy;
    const TBitmap& source = *ch.BufferFor(OffsetRect(r, -left, -topY));
    auto rows = [&](int y0, int y1) { return TRect{r.Left - left, y0 - topY, r.Right - left, y1 - topY}; };
    const bool spans = r.Left == area.Left && r.Right == area.Right;
    // Where the child is opaque, what lies under it does not show: those pixels are copied as
    // they are, and nothing is laid under them first (a list's rows panel in the list).
    const TRect solid = IntersectRect(OffsetRect(ch.OpaqueArea(), left, topY), r);
    // Rows y0 .. y1 of the child, over rows already laid (done) or not.
    auto blendPlain = [&](int y0, int y1, bool done) {
      if (!done && spans) {
        blendOntoBase(source, r.Left, y0, rows(y0, y1));
        return;
      }
      if (!done) copyBase(y0, y1);
      AlphaBlendBitmap(picture, source, r.Left, y0, rows(y0, y1));
    };
    auto lay = [&](int y0, int y1, bool done) {
      const int s0 = std::max(y0, solid.Top), s1 = std::min(y1, solid.Bottom);
      if (solid.Empty() || s0 >= s1) {
        blendPlain(y0, y1, done);
        return;
      }
      if (y0 < s0) blendPlain(y0, s0, done);
      if (s1 < y1) blendPlain(s1, y1, done);
      if (!done) {
        copyBaseColumns(s0, s1, area.Left, solid.Left);
        copyBaseColumns(s0, s1, solid.Right, area.Right);
      }
      for (int y = s0; y < s1; ++y) {
        const std::uint32_t* from = source.Row(y - topY) + (solid.Left - left);
        std::copy(from, from + solid.Width(), picture.Row(y) + solid.Left);
      }
      if (r.Left < solid.Left)
        AlphaBlendBitmap(picture, source, r.Left, s0, TRect{r.Left - left, s0 - topY, solid.Left - left, s1 - topY});
      if (solid.Right < r.Right)
        AlphaBlendBitmap(picture, source, solid.Right, s0,
                         TRect{solid.Right - left, s0 - topY, r.Right - left, s1 - topY});
    };
    if (allLaid) {
      lay(r.Top, r.Bottom, true);
      return;
    }
    if (!tracked && spans && r.Top == area.Top && r.Bottom == area.Bottom) {
      lay(r.Top, r.Bottom, false);
      allLaid = true;
      return;
    }
    if (!tracked) {
      laid.assign(std::size_t(area.Height()), 0);
      tracked = true;
    }
    for (int y = r.Top; y < r.Bottom;) {
      const char done = laid[std::size_t(y - top)];
      int end = y + 1;
      while (end < r.Bottom && laid[std::size_t(end - top)] == done) ++end;
      lay(y, end, done);
      y = end;
    }
    std::fill(laid.begin() + (r.Top - top), laid.begin() + (r.Bottom - top), char(1));
  });
  if (!allLaid) {
    if (!tracked) {
      copyBase(area.Top, area.Bottom);
    } else {
      for (int y = area.Top; y < area.Bottom; ++y)
        if (!laid[std::size_t(y - top)]) copyBase(y, y + 1);
    }
  }
  if (PaintsOver(c.overArea_, area)) c.DrawOverChildren(picture, area);
}

// --- Containers at a scale other than 1 ------------------------------------------------------
// Pictures are in device pixels there (device_scale.h): every rectangle of the layout is mapped
// through the one rounding rule, a child's picture lying at the device pixel of its own origin.
// No area is left to a child: the container's picture is always laid whole, which keeps the
// mapping in these two functions and the screen's composing.

void TRgnCompositor::KeepPlacement(TBitmap& picture, const TBitmap& like) {
  picture.Scale = like.Scale;
  picture.ShiftX = like.ShiftX;
  picture.ShiftY = like.ShiftY;
}

void TRgnCompositor::DrawChildrenScaled(TRgnContainer& c, bool blankBase) {
  c.owes_ = false;
  c.owed_.Clear();
  TBitmap& picture = c.EnsureBuffer();
  c.baseBlank_ = blankBase;
  c.plainRuns_.clear();
  c.plainBase_ = TRect{};
  c.plainLook_ = TRect{};
  if (blankBase) {
    c.base_.reset();
  } else {
    if (!c.base_) c.base_ = std::make_unique<TBitmap>();
    std::swap(*c.base_, picture);
    picture.SetSizeForOverwrite(c.base_->Width(), c.base_->Height());
    KeepPlacement(picture, *c.base_);
  }
  ForEachPiece(
      c.items_, 0, 0, TRect{0, 0, c.Width(), c.Height()},
      [&](const TPiece& piece) { MarkBlended(*piece.Object, piece.Place()); },
      [](TRgnContainer& flat) {
        flat.childrenChanged_ = false;
        MarkBlended(flat, TRect{});
      });
  c.childrenChanged_ = false;
  c.overArea_.clear();
  const TRect all{0, 0, c.Width(), c.Height()};
  RedrawAreaScaled(c, all);
  // What the class paints over its children is painted again over any area laid later.
  if (c.DrawOverChildren(picture, all)) c.overArea_.assign(1, all);
}

void TRgnCompositor::RedrawAreaScaled(TRgnContainer& c, const TRect& area) {
  const double s = DrawScale();
  TBitmap& picture = *c.buffer_;
  const TBitmap* base = c.baseBlank_ || !SameSize(c.base_.get(), &picture) ? nullptr : c.base_.get();
  const int cx = c.AbsLeft(), cy = c.AbsTop();
  const TRect device = IntersectRect(DeviceRect(area, cx, cy, s), TRect{0, 0, picture.Width(), picture.Height()});
  if (device.Empty()) return;
  for (int y = device.Top; y < device.Bottom; ++y) {
    if (base) std::copy(base->Row(y) + device.Left, base->Row(y) + device.Right, picture.Row(y) + device.Left);
    else std::fill(picture.Row(y) + device.Left, picture.Row(y) + device.Right, 0u);
  }
  const int originX = DeviceCoord(cx, s), originY = DeviceCoord(cy, s);
  ForEachPiece(c, [&](const TPiece& piece) {
    const TRgnObject& ch = *piece.Object;
    const TRect r = IntersectRect(ch.blendedRect_, area);
    if (r.Empty()) return;
    const int left = ch.Left() + piece.Dx, top = ch.Top() + piece.Dy;
    const TBitmap& source = *ch.BufferFor(OffsetRect(r, -left, -top));
    const TRect d = DeviceRect(r, cx, cy, s);
    const int dx = DeviceCoord(cx + left, s) - originX, dy = DeviceCoord(cy + top, s) - originY;
    AlphaBlendBitmap(picture, source, d.Left, d.Top, OffsetRect(d, -dx, -dy));
  });
  if (PaintsOver(c.overArea_, area)) c.DrawOverChildren(picture, area);
}

bool TRgnCompositor::RedrawChangedChildren(TRgnContainer& c, TDamage& damage) {
  damage.Clear();
  if (c.childrenChanged_ || c.due_ || !HasBase(c)) return false;
  // A child drawing into this container that was drawn itself or gained or lost children: the
  // old places of what it held are not known any more.
  bool flatChanged = false, flat = false;
  ForEachPiece(
      c.items_, 0, 0, TRect{}, [](const TPiece&) {},
      [&](TRgnContainer& f) {
        flat = true;
        flatChanged = flatChanged || f.childrenChanged_ || f.drawnSinceBlend_;
      });
  if (flatChanged) return false;
  ForEachPiece(c, [&](const TPiece& piece) {
    AddChangesTo(*piece.Object, damage, piece.Place(), piece.Dx, piece.Dy);
  });
  ForEachPiece(c, [&](const TPiece& piece) { MarkBlended(*piece.Object, piece.Place()); });
  // Only a child with an opaque picture, or any child over an opaque picture of this container,
  // can take an area over (never through a child drawing into this container). At a scale
  // other than 1 every area is copied (DrawChildrenScaled).
  bool opaque = !c.OpaqueArea().Empty();
  for (const auto& child : c.items_) opaque = opaque || !child->OpaqueArea().Empty();
  if (flat || DrawScale() != 1) opaque = false;
  auto owe = [&c](const TRect& area) {
    if (!c.owes_) c.owed_.Clear();
    c.owed_.Add(area);
    c.owes_ = true;
    // Owed areas pile up page after page over the same place; a few rectangles keep Owes
    // quick (a later reading that meets them works out more, never less).
    if (c.owed_.Rects().size() > 16) {
      const TRect all = c.owed_.Bounds();
      c.owed_.Clear();
      c.owed_.Add(all);
    }
  };
  for (const TRect& area : damage.Rects()) {
    bool overBase = false;
    if (opaque && PassThroughChild(c, area, &overBase)) {
      owe(area);
      continue;
    }
    // An opaque child that covers only part of the area (a list's rows panel narrowed inside
    // its old place) is still left that part; only the rest is copied again.
    const TRect part = opaque ? OpaqueChildPart(c, area) : TRect{};
    if (part.Empty()) {
      RedrawArea(c, area);
      continue;
    }
    owe(part);
    for (const TRect& band : BandsAround(area, part))
      if (!band.Empty()) RedrawArea(c, band);
  }
  return true;
}

void TRgnCompositor::RedrawChanges(TRgnContainer& c) {
  TDamage changed;
  if (!RedrawChangedChildren(c, changed)) {
    c.Draw();
    return;
  }
  c.changedArea_.Add(changed, 0, 0, TRect{0, 0, c.Width(), c.Height()});
}

bool TRgnCompositor::Owes(const TRgnContainer& c, const TRect& area) {
  if (!c.owes_) return false;
  for (const TRect& r : c.owed_.Rects())
    if (ContainsRect(r, area)) return true;
  return false;
}

// Where one child alone shows in an area, covering it, with nothing painted over it, the
// container's picture there is that child's picture, or (overBase) that picture over the
// container's own opaque base. Without overBase only an opaque child is taken.
const TRgnObject* TRgnCompositor::PassThroughChild(const TRgnContainer& c, const TRect& area, bool* overBase) {
  if (overBase) *overBase = false;
  if (area.Empty() || c.childrenChanged_ || PaintsOver(c.overArea_, area)) return nullptr;
  for (const auto& child : c.items_)
    if (child->DrawsIntoParent()) return nullptr;
  // The topmost child there must cover the area. Where it is opaque all over the area, what lies
  // under it does not show (a list's rows panel over the header's last line); elsewhere it
  // shows over this container's own picture, which must be opaque, and no other child may meet
  // the area (a row of a list on its panel).
  const TRgnObject* only = nullptr;
  bool needsBase = false;
  const int w = c.Width(), h = c.Height();
  for (auto it = c.items_.rbegin(); it != c.items_.rend(); ++it) {
    const TRgnObject& child = **it;
    if (child.Right() <= area.Left || child.Left() >= area.Right || child.Bottom() <= area.Top ||
        child.Top() >= area.Bottom)
      continue;
    const TRect p = PlaceOf(child, w, h);
    if (!Meets(p, area)) continue;
    if (only || !ContainsRect(p, area)) return nullptr;
    needsBase = !ContainsRect(IntersectRect(p, OffsetRect(child.OpaqueArea(), child.Left(), child.Top())), area);
    if (!needsBase) return &child;
    if (!overBase || !c.base_ || c.base_->Width() != w || c.base_->Height() != h ||
        !ContainsRect(c.OpaqueArea(), area))
      return nullptr;
    only = &child;
  }
  if (only && overBase) *overBase = needsBase;
  return only;
}

// The largest part of `area` that one child, opaque there, shows alone, when that is not the
// whole area; empty when there is none.
TRect TRgnCompositor::OpaqueChildPart(const TRgnContainer& c, const TRect& area) {
  TRect best;
  for (const auto& child : c.items_) {
    const TRect solid = IntersectRect(PlaceOf(*child, c.Width(), c.Height()),
                                      OffsetRect(child->OpaqueArea(), child->Left(), child->Top()));
    const TRect part = OutsideOver(c.overArea_, IntersectRect(solid, area));
    if (part.Empty() || part == area || Area(part) <= Area(best)) continue;
    bool overBase = false;
    if (PassThroughChild(c, part, &overBase) == child.get() && !overBase) best = part;
  }
  return best;
}

// Whether the container's base is one colour all over `area` (a plain panel's inside): as its Draw
// said (SetPlainLook), or else from each row's longest run of one colour, found once per whole
// drawing.
bool TRgnCompositor::PlainBase(TRgnContainer& c, const TRect& area) {
  const TBitmap* base = c.base_.get();
  if (!base || area.Empty() || area.Top < 0 || area.Bottom > base->Height()) return false;
  if (ContainsRect(c.plainBase_, area)) return true;
  if (c.plainRuns_.empty()) {
    c.plainRuns_.resize(std::size_t(base->Height()));
    for (int y = 0; y < base->Height(); ++y) {
      const std::uint32_t* row = base->Row(y);
      TRgnContainer::TRowRun best;
      for (int x = 0; x < base->Width();) {
        const int end = x + SameColorRun(row + x, base->Width() - x);
        if (end - x > best.Right - best.Left) best = {x, end, row[x]};
        x = end;
      }
      c.plainRuns_[std::size_t(y)] = best;
    }
  }
  const std::uint32_t color = c.plainRuns_[std::size_t(area.Top)].Color;
  for (int y = area.Top; y < area.Bottom; ++y) {
    const TRgnContainer::TRowRun& run = c.plainRuns_[std::size_t(y)];
    if (run.Color != color || run.Left > area.Left || run.Right < area.Right) return false;
  }
  return true;
}

void TRgnCompositor::SettleOwed(TRgnObject& o, const TRect* only) {
  TRgnContainer* c = o.AsContainer();
  if (!c) {
    o.owes_ = false;
    return;
  }
  if (!HasBase(*c)) {
    c->owes_ = false;
    c->Draw();
    return;
  }
  c->owes_ = false;  // children read below may not come back here
  TDamage rest;
  const TRect all{0, 0, c->Width(), c->Height()};
  for (const TRect& owed : c->owed_.Rects()) {
    const TRect o2 = IntersectRect(owed, all);
    const TRect area = only ? IntersectRect(o2, *only) : o2;
    if (area.Empty()) {
      rest.Add(o2);
      continue;
    }
    RedrawArea(*c, area);
    // What is left of the owed rectangle around the area stays owed: bands above and below,
    // and beside the area between them.
    rest.Add(TRect{o2.Left, o2.Top, o2.Right, area.Top});
    rest.Add(TRect{o2.Left, area.Bottom, o2.Right, o2.Bottom});
    rest.Add(TRect{o2.Left, area.Top, area.Left, area.Bottom});
    rest.Add(TRect{area.Right, area.Top, o2.Right, area.Bottom});
  }
  c->owed_ = std::move(rest);
  c->owes_ = !c->owed_.Empty();
}

// --- The pending tree ----------------------------------------------------------------------

void TRgnCompositor::UpdatePending(TRgnObject& top) {
  if (!top.pending_) return;
  if (TRgnContainer* c = top.AsContainer()) {
    // Children first: a container copies its children once they are up to date.
    for (std::size_t i = 0; i < c->items_.size(); ++i)
      if (c->items_[i]->pending_) UpdatePending(*c->items_[i]);
    // One drawing into its parent has no picture: the parent copies what changed below it.
    if (!c->DrawsIntoParent()) RedrawChanges(*c);
  }
  top.pending_ = false;
}

void TRgnCompositor::AddChangesTo(const TRgnObject& o, TDamage& damage, const TRect& place, int dx, int dy) {
  if (o.drawnSinceBlend_ || !(place == o.blendedRect_)) {
    damage.Add(o.blendedRect_);
    damage.Add(place);
  } else if (!o.changedArea_.Empty()) {
    damage.Add(o.changedArea_, o.Left() + dx, o.Top() + dy, place);
  }
}

void TRgnCompositor::MarkBlended(TRgnObject& o, const TRect& place) {
  o.blendedRect_ = place;
  o.drawnSinceBlend_ = false;
  o.changedArea_.Clear();
}

// --- The screen ----------------------------------------------------------------------------

void TRgnCompositor::ComposeOverBackground(TScanLinedBMP& back, const TScanLinedBMP& background,
                                           const TRgnObject& top, const TRect& area) {
  if (const double s = DrawScale(); s != 1) {
    // No area is left to a child at a scale: the object's picture is whole.
    const TRect device = DeviceRect(area, 0, 0, s);
    const TBitmap& picture = *top.BufferFor(OffsetRect(area, -top.Left(), -top.Top()));
    AlphaBlendOnto(back, background, picture, device.Left, device.Top,
                   OffsetRect(device, -DeviceCoord(top.Left(), s), -DeviceCoord(top.Top(), s)));
    return;
  }
  // Where the object left the area to a child (and that child perhaps to one of its own), the
  // child's picture is what it shows there: compose from it. The child may show over its
  // container's own opaque picture (base), the last one met.
  const TRgnObject* source = &top;
  int left = top.Left(), topY = top.Top();
  TRgnContainer* base = nullptr;
  int baseLeft = 0, baseTop = 0;
  while (TRgnContainer* c = const_cast<TRgnObject*>(source)->AsContainer()) {
    const TRect local = OffsetRect(area, -left, -topY);
    bool overBase = false;
    const TRgnObject* child = Owes(*c, local) ? PassThroughChild(*c, local, &overBase) : nullptr;
    if (!child && c->owes_) {
      // Part of the area is left to a child: that part is composed from the child and the
      // rest apart, so that the container need not work out the owed part for it.
      for (const TRect& owed : c->owed_.Rects()) {
        if (!Meets(owed, local) || ContainsRect(owed, local)) continue;
        const TRect part = OffsetRect(IntersectRect(owed, local), left, topY);
        ComposeOverBackground(back, background, top, part);
        for (const TRect& band : BandsAround(area, part))
          if (!band.Empty()) ComposeOverBackground(back, background, top, band);
        return;
      }
    }
    if (!child) break;
    base = overBase ? c : nullptr;
    baseLeft = left;
    baseTop = topY;
    left += child->Left();
    topY += child->Top();
    source = child;
  }
  const TRect local = OffsetRect(area, -left, -topY);
  const TRect inBase = OffsetRect(area, -baseLeft, -baseTop);
  if (base && PlainBase(*base, inBase))
    AlphaBlendOverColor(back, area.Left, area.Top, *source->BufferFor(local), local,
                        base->base_->Row(inBase.Top)[inBase.Left]);
  else if (base)
    AlphaBlendOver(back, area.Left, area.Top, *source->BufferFor(local), local, *base->base_, inBase.Left,
                   inBase.Top);
  else
    AlphaBlendOnto(back, background, *source->BufferFor(local), area.Left, area.Top, local);
}
