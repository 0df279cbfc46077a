/*
 * Keeps an ordered, owning list of children and the operations on it: adding (taking ownership and
 * drawing the child first), freeing, searching by name or identity, and finding the focused
 * descendant through the owning window. Changes to the list in AddChild, DeleteChild and
 * ClearChildren go through ChildrenChanged, which sets childrenChanged_ and invalidates, so the
 * next update draws the container whole rather than copying only what changed. Drawing is handed
 * to TRgnCompositor; a plain container paints no look of its own, so its Draw tells the compositor
 * the base is blank.
 */
#include "rgn/core/container.h"

#include <algorithm>
#include <vector>

#include "platform/text/case_mapping.h"
#include "rgn/core/compositor.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"

// --- TRgnContainer -------------------------------------------------------------------------

TRgnContainer::TRgnContainer(int width, int height) : TRgnObject(width, height) {}
TRgnContainer::TRgnContainer(const TRegion& region) : TRgnObject(region) {}

TRgnContainer::~TRgnContainer() { ClearChildren(); }

// Null gives -1. The child is linked to this parent and drawn before it is appended, so it already
// has a picture when the container first copies it; the returned index is its place at the end of
// the list.
int TRgnContainer::AddChild(std::unique_ptr<TRgnObject> obj) {
  if (!obj) return -1;
  obj->SetParentLink(this);
  obj->Draw();
  items_.push_back(std::move(obj));
  ChildrenChanged();
  return int(items_.size()) - 1;
}

// Three outcomes: already listed here gives -1; another parent hands over ownership through
// DetachFromParent; with no such owner, an object that still names a parent is refused, and one
// with no parent is adopted.
int TRgnContainer::AddChild(TRgnObject* obj) {
  if (!obj || IndexOf(obj) >= 0) return -1;
  std::unique_ptr<TRgnObject> owned = obj->DetachFromParent();
  if (!owned) {
    if (obj->Parent()) return -1;  // its parent does not list it (a closed window): leave it
    owned.reset(obj);              // a fresh object made with new: the container takes it over
  }
  return AddChild(std::move(owned));
}

void TRgnContainer::DeleteChild(TRgnObject* obj) {
  const int i = IndexOf(obj);
  if (i < 0) return;
  // Freed while still listed (as its destructor may look at the parent chain), then removed.
  items_[i].reset();
  // The slot is looked up again by its null pointer rather than reusing i, so the emptied entry is
  // the one erased even if the list moved while the child was being destroyed.
  items_.erase(items_.begin() + IndexOf(nullptr));
  ChildrenChanged();
}

// Runs from the destructor too, and marks the list changed even when it was already empty.
void TRgnContainer::ClearChildren() {
  for (auto& child : items_) child.reset();
  items_.clear();
  ChildrenChanged();
}

void TRgnContainer::ChildrenChanged() {
  childrenChanged_ = true;
  Invalidate();
}

// Only a direct child is detached; anything else is left untouched. Unlike DeleteChild, which only
// marks the list changed, this draws the container at once.
void TRgnContainer::RemoveAndFree(TRgnObject* obj) {
  std::unique_ptr<TRgnObject> owned;
  if (obj && obj->Parent() == this) owned = obj->DetachFromParent();
  if (!owned) return;
  owned.reset();
  Draw();
}

TRgnObject* TRgnContainer::FindByName(const std::string& name) const {
  // Each level upper-cases the name itself, since recursion passes the original; the first match
  // in depth-first list order wins.
  const std::string wanted = UpperCase(name);
  for (const auto& c : items_) {
    if (UpperCase(c->Name) == wanted) return c.get();
    if (TRgnContainer* sub = c->AsContainer())
      if (TRgnObject* found = sub->FindByName(name)) return found;
  }
  return nullptr;
}

bool TRgnContainer::Contains(const TRgnObject* obj) const {
  for (const auto& c : items_) {
    if (c.get() == obj) return true;
    if (TRgnContainer* sub = c->AsContainer(); sub && sub->Contains(obj)) return true;
  }
  return false;
}

TRgnInputObject* TRgnContainer::FindFocused() const {
  // The window knows its focused object: look up from it rather than down every branch.
  TRgnWindow* window = const_cast<TRgnContainer*>(this)->AsWindow();
  if (!window) window = OwnerWindow();
  TRgnInputObject* focused = window ? window->Focused() : nullptr;
  if (!focused) return nullptr;
  // Walks up from the window's focused object and returns it only when this container lies on its
  // parent chain.
  for (const TRgnObject* p = focused->ParentObject(); p; p = p->ParentObject())
    if (p == this) return focused;
  return nullptr;
}

std::vector<TRgnObject*> TRgnContainer::TabOrder() const {
  std::vector<TRgnObject*> order;
  order.reserve(items_.size());
  for (const auto& item : items_) order.push_back(item.get());
  return order;
}

TPoint TRgnContainer::ContentSize() const {
  // No children gives (0, 0); a child lying wholly at negative coordinates adds nothing.
  TPoint p{0, 0};
  for (const auto& c : items_) {
    p.X = std::max(p.X, c->Right());
    p.Y = std::max(p.Y, c->Bottom());
  }
  return p;
}

void TRgnContainer::OffsetChildren(int dx, int dy) {
  for (const auto& c : items_) c->SetPos(c->Left() + dx, c->Top() + dy);
}

void TRgnContainer::CenterOnScreen() {
  TRgnScreen* s = OwnerScreen();
  if (!s) return;
  // Integer division: with a screen 101 wide and a container 50 wide it lands at 25; a container
  // larger than the screen gets a negative position.
  SetPos((s->Width() - Width()) / 2, (s->Height() - Height()) / 2);
}

void TRgnContainer::DrawChildren() { TRgnCompositor::DrawChildren(*this); }

void TRgnContainer::RedrawChanges() { TRgnCompositor::RedrawChanges(*this); }

void TRgnContainer::SetDrawsIntoParent(bool on) {
  if (on == drawsIntoParent_) return;
  drawsIntoParent_ = on;
  if (on) {
    // Turning it on drops every picture the container kept; turning it off draws anew, so the
    // pictures come back.
    buffer_.reset();
    base_.reset();
    over_.reset();
  }
  Draw();
}

void TRgnContainer::Draw() {
  if (!BeginDraw()) return;
  TRgnCompositor::DrawChildren(*this, /*blankBase=*/true);  // no look of its own
}
