// TRgnToolBar: a strip that lays equal square buttons edge to edge from Indent, vertically
// centred, and draws border lines on the sides chosen in Borders().
#pragma once

#include <memory>
#include <vector>

#include "rgn/core/container.h"

class TRgnToolBar : public TRgnContainer {
 public:
  enum : unsigned { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8 };

  TRgnToolBar(int width, int height);


  // Adds obj as a child (it stops taking Tab focus) and appends it to the buttons; lays them out
  // when relayout is true. Returns the button's index.
  int AddButton(std::unique_ptr<TRgnObject> obj, bool relayout = true);
  // The same for an object that another parent owns now; -1 when it is already a child here.
  int AddButton(TRgnObject* obj, bool relayout = true);
  // Makes a button in place (constructor arguments) and adds it; returns it.
  template <class T, class... Args>
  T& AddNewButton(Args&&... args) {
    auto button = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *button;
    AddButton(std::move(button));
    return ref;
  }
  TRgnObject* ButtonAt(int i) const;  // null outside 0 .. ButtonCount() - 1
  int ButtonCount() const { return int(buttons_.size()); }
  // Each setter returns when nothing changes, otherwise stores and draws (and lays out).
  unsigned Borders() const { return borders_; }  // bit set of the sides that show a line
  void SetBorders(unsigned sides);
  float BorderWidth() const { return borderWidth_; }  // pixels
  void SetBorderWidth(float width);
  TArgb BorderColor() const { return borderColor_; }
  void SetBorderColor(TArgb c);
  int Indent() const { return indent_; }  // x of the first button
  void SetIndent(int x);
  int ButtonSize() const { return buttonSize_; }
  void SetButtonSize(int n);
  // Every button ButtonSize square, centred vertically, touching the previous one. Buttons past
  // the right edge are not wrapped; they are clipped.
  void LayoutButtons();

  void Draw() override;

 protected:
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;  // borders over the buttons

 private:
  int Adopted(TRgnObject* obj, bool relayout);

  std::vector<TRgnObject*> buttons_;
  unsigned borders_ = BorderTop | BorderBottom;
  float borderWidth_ = 1.4f;
  int indent_ = 0;
  TArgb borderColor_ = 0xFFFFFFFF;
  int buttonSize_ = 32;
};
