#include "rgn/core/input_object.h"

#include <algorithm>

#include "rgn/core/event.h"
#include "rgn/core/window.h"

namespace {

// An object that gained or lost the focus looks different (its ring), and so may an ancestor
// that shows the focus of its descendants.
void DrawFocusChange(TRgnInputObject& object) {
  object.Draw();
  for (TRgnObject* p = object.ParentObject(); p; p = p->ParentObject())
    if (p->ShowsFocusWithin()) p->Draw();
}

}  // namespace

// --- TRgnInputObject -----------------------------------------------------------------------

TRgnInputObject::TRgnInputObject(const TRegion& region) : TRgnAutoHeightObject(region) {}
TRgnInputObject::TRgnInputObject(int width, int height) : TRgnAutoHeightObject(width, height) {}
TRgnInputObject::~TRgnInputObject() = default;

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
  if (shift & ssShift) shiftDown_ = true;
  if (key == vk::Up && OnUpKey) OnUpKey(this);
  if (key == vk::Down && OnDownKey) OnDownKey(this);
}

void TRgnInputObject::KeyUp(int&, TShiftState shift) {
  if (!(shift & ssShift)) shiftDown_ = false;
}

void TRgnInputObject::CharInput(std::string_view) {}

void TRgnInputObject::KeyPress(char& ch) {
  if (ch != '\t') return;
  auto life = Life();
  if (shiftDown_) FocusPrev(); else FocusNext();
  if (life.expired()) return;
  Draw();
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
  auto oldLife = old ? old->Life() : std::weak_ptr<void>();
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
  TRgnContainer* container = parent ? parent->AsContainer() : nullptr;
  if (!container) return out;
  for (const auto& o : container->Items())
    if (TRgnInputObject* in = o->AsInput(); in && in->TabStop()) out.push_back(in);
  return out;
}

void TRgnInputObject::MoveFocusTo(TRgnInputObject* target) {
  TRgnWindow* w = OwnerWindow();
  if (!w || !target) return;
  w->focused_ = target;
  auto life = Life();
  auto targetLife = target->Life();
  DoExit();
  if (!life.expired()) DrawFocusChange(*this);
  if (targetLife.expired()) return;
  target->DoEnter();
  if (!targetLife.expired()) DrawFocusChange(*target);
}

void TRgnInputObject::FocusNext() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
  if (it == c.end()) return MoveFocusTo(c.front());
  ++it;
  MoveFocusTo(it == c.end() ? c.front() : *it);
}

void TRgnInputObject::FocusPrev() {
  auto c = FocusCandidates();
  if (c.empty()) return;
  auto it = std::find(c.begin(), c.end(), this);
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
  FontChanged();
  Draw();
}
