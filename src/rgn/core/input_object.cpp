/*
 * Keeps the keyboard focus for input objects; the focus is the owning window's focused_ pointer.
 * SetFocus, MoveFocusTo and the sibling Focus* methods change that pointer, fire OnEnter and
 * OnExit, and redraw the old and new objects along with every ancestor that shows focus within. A
 * Tab reaches KeyPress, which calls TabToNext. TabToNext builds the window's ring with TabRing,
 * which gathers the visible stops depth first and folds each run of TabGroup siblings into one
 * entry, then steps forward or back with wraparound. A handler may free an object, so each step
 * that follows a Fire checks a Life() pointer first.
 */
#include "rgn/core/input_object.h"

#include <algorithm>

#include "rgn/core/container.h"
#include "rgn/core/event.h"
#include "rgn/core/window.h"

namespace {

// An object that gained or lost the focus looks different (its ring), and so may an ancestor
// that shows the focus of its descendants.
void DrawFocusChange(TRgnInputObject& object) {
  object.Draw();
  // Every ancestor is visited, not only the nearest one, so nested groups that show focus within
  // all redraw.
  for (TRgnObject* p = object.ParentObject(); p; p = p->ParentObject())
    if (p->ShowsFocusWithin()) p->Draw();
}

// A child that is a stop is added before its own descendants. An invisible child is skipped
// together with its whole subtree, because the continue also skips the recursion.
void CollectTabStops(const TRgnContainer& container, std::vector<TRgnInputObject*>& out) {
  for (TRgnObject* child : container.TabOrder()) {
    if (!child->Visible()) continue;
    if (TRgnInputObject* input = child->AsInput(); input && input->TabStop()) out.push_back(input);
    if (const TRgnContainer* inner = child->AsContainer()) CollectTabStops(*inner, out);
  }
}

}  // namespace

std::vector<TRgnInputObject*> TabRing(const TRgnWindow& window, const TRgnInputObject* focused) {
  std::vector<TRgnInputObject*> stops;
  CollectTabStops(window, stops);
  std::vector<TRgnInputObject*> ring;
  for (std::size_t i = 0; i < stops.size();) {
    std::size_t end = i + 1;
    // A run covers only consecutive TabGroup stops with the same Parent. For example, stops [A,
    // r1, r2, r3, B], where r1..r3 are rows of one list, give i=1 and end=4, so the ring is [A,
    // entry, B].
    if (stops[i]->TabGroup())
      while (end < stops.size() && stops[end]->TabGroup() && stops[end]->Parent() == stops[i]->Parent()) ++end;
    TRgnInputObject* entry = stops[i];
    for (std::size_t k = i; k < end; ++k)
      if (stops[k] == focused) entry = stops[k];
    if (entry != focused)
      for (std::size_t k = i; k < end; ++k)
        if (stops[k]->TabEntry()) {
          entry = stops[k];
          break;
        }
    ring.push_back(entry);
    i = end;
  }
  return ring;
}

// --- TRgnInputObject -----------------------------------------------------------------------

TRgnInputObject::TRgnInputObject(const TRegion& region) : TRgnAutoHeightObject(region) {}
TRgnInputObject::TRgnInputObject(int width, int height) : TRgnAutoHeightObject(width, height) {}
TRgnInputObject::~TRgnInputObject() = default;

// A press gives the focus only to a tab stop; pressing any other object leaves the focus where it
// was.
void TRgnInputObject::FocusOnPress() {
  if (TabStop()) SetFocus();
}

void TRgnInputObject::DoEnter() {
  Fire(OnEnter, this);
}

void TRgnInputObject::DoExit() {
  Fire(OnExit, this);
}

void TRgnInputObject::ArrowKeyDown(TKeyMsg&) {}
void TRgnInputObject::PreKeyUp(TKeyMsg&) {}

void TRgnInputObject::KeyDown(int& key, TShiftState shift) {
  // Each key-down says afresh whether Shift is held: a Shift+Tab that moved the focus away must
  // not leave this object believing Shift is still down when the focus comes back.
  shiftDown_ = (shift & ssShift) != 0;
  if (key == vk::Up && OnUpKey) OnUpKey(this);
  if (key == vk::Down && OnDownKey) OnDownKey(this);
}

void TRgnInputObject::KeyUp(int&, TShiftState shift) {
  // A key-up only ever clears the flag; only KeyDown sets it.
  if (!(shift & ssShift)) shiftDown_ = false;
}

void TRgnInputObject::CharInput(std::string_view) {}

void TRgnInputObject::KeyPress(char& ch) {
  if (ch != '\t') return;
  // TabToNext fires OnExit and OnEnter, and either handler may free this object, so the object is
  // drawn only while it still lives.
  auto life = Life();
  TabToNext(shiftDown_);
  if (life.expired()) return;
  Draw();
}

void TRgnInputObject::TabToNext(bool back) {
  TRgnWindow* w = OwnerWindow();
  if (!w) return;
  const auto ring = TabRing(*w, this);
  if (ring.empty()) return;
  const auto at = std::find(ring.begin(), ring.end(), this);
  const int count = int(ring.size());
  // Adding count-1 steps back without going negative before the %. With count 4: forward from
  // index 3 gives (3+1)%4=0, and back from index 0 gives (0+3)%4=3.
  int next = back ? count - 1 : 0;  // from outside the ring: its first or last stop
  if (at != ring.end()) next = (int(at - ring.begin()) + (back ? count - 1 : 1)) % count;
  // In a ring of one stop, next is this object, so the focus stays put and no event fires.
  if (ring[std::size_t(next)] != this) MoveFocusTo(ring[std::size_t(next)]);
}

bool TRgnInputObject::MouseWheelDown(TShiftState, TPoint) { return false; }
bool TRgnInputObject::MouseWheelUp(TShiftState, TPoint) { return false; }

void TRgnInputObject::SetFocus() {
  TRgnWindow* w = OwnerWindow();
  // Focusing the focused object changes nothing (a press on it fires no OnEnter and OnExit).
  if (!w || w->focused_ == this) return;
  TRgnInputObject* old = w->focused_;
  w->focused_ = this;
  auto life = Life();
  // The old object's Life is taken before any handler runs, because OnEnter may destroy it.
  auto oldLife = old ? old->Life() : std::weak_ptr<void>();
  // The new object gets OnEnter before the old one gets OnExit; MoveFocusTo uses the opposite
  // order.
  DoEnter();
  if (old && !oldLife.expired()) {
    old->DoExit();
    if (!oldLife.expired()) DrawFocusChange(*old);
  }
  if (!life.expired()) DrawFocusChange(*this);
}

bool TRgnInputObject::IsFocused() const {
  TRgnWindow* w = OwnerWindow();
  return w && w->focused_ == this;
}

std::vector<TRgnInputObject*> TRgnInputObject::FocusCandidates() const {
  std::vector<TRgnInputObject*> out;
  TRgnObject* parent = ParentObject();
  // With no container parent, for example a top-level object under the screen, there are no
  // candidates and every Focus* method does nothing.
  TRgnContainer* container = parent ? parent->AsContainer() : nullptr;
  if (!container) return out;
  for (const auto& o : container->Items())
    if (TRgnInputObject* in = o->AsInput(); in && in->TabStop()) out.push_back(in);
  return out;
}

void TRgnInputObject::MoveFocusTo(TRgnInputObject* target) {
  TRgnWindow* w = OwnerWindow();
  if (!w || !target) return;
  // focused_ is set before either handler runs, so OnExit and OnEnter already see the new focus.
  w->focused_ = target;
  auto life = Life();
  auto targetLife = target->Life();
  DoExit();
  if (!life.expired()) DrawFocusChange(*this);
  // If this object's OnExit freed the target, the target gets no OnEnter and is not drawn.
  if (targetLife.expired()) return;
  target->DoEnter();
  if (!targetLife.expired()) DrawFocusChange(*target);
}

void TRgnInputObject::FocusNext() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
  // If this object is not among the candidates, for example because it is not a tab stop,
  // FocusNext starts at the first candidate.
  if (it == c.end()) return MoveFocusTo(c.front());
  ++it;
  MoveFocusTo(it == c.end() ? c.front() : *it);
}

void TRgnInputObject::FocusPrev() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
  // From the first candidate, or from outside the list, FocusPrev wraps to the last.
  if (it == c.end() || it == c.begin()) return MoveFocusTo(c.back());
  MoveFocusTo(*(it - 1));
}

void TRgnInputObject::FocusFirst() {
  auto c = FocusCandidates();
  if (!c.empty()) MoveFocusTo(c.front());
}

void TRgnInputObject::FocusLast() {
  auto c = FocusCandidates();
  if (!c.empty()) MoveFocusTo(c.back());
}

void TRgnInputObject::SetTextHint(TTextHint hint) {
  if (hint == textHint_) return;
  textHint_ = hint;
  // FontChanged runs before Draw, so whatever a subclass changes in it is already in place when
  // the picture is painted.
  FontChanged();
  Draw();
}
