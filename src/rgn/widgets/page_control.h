// TRgnPageControl: a tabbed container. Each page is a TRgnPageItem (the tab, a trapezoid with
// rounded top corners) with its TRgnPagePanel (the page body); the tabs are laid left to right,
// each overlapping the previous by a third of TabHeight, and exactly one is active: its page is
// shown, its tab drawn on top and open into the page.
//
// Keyboard: a tab is a tab stop (Tab reaches the tabs, then the page shown); Left and Right on a
// focused tab show the page beside it, Space and Enter its own; Ctrl+Tab anywhere inside shows
// the next page (Ctrl+Shift+Tab the previous) and focuses its tab. A click shows the page
// without focusing the tab, so the focus ring stays the keyboard's.
//
// Ownership: the control owns tabs and pages as children; destroying a tab frees its page too.
// Remove a tab with RemoveAndFree (or destroy the control); ClearChildren on the control is not
// supported, as a tab would free its page while the list is being cleared.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rgn/core/input_object.h"
#include "rgn/core/window.h"

class TRgnPageItem;

// The panel that serves as a page body.
class TRgnPagePanel : public TRgnPanel {
 public:
  using TRgnPanel::TRgnPanel;
};

// (sender, previous active tab or null, the tab now active); sender is always null.
using TPageActivateEvent =
    std::function<void(TRgnObject* sender, TRgnPageItem* previous, TRgnPageItem* current)>;

class TRgnPageItem : public TRgnInputObject {
 public:
  TRgnPageItem(int width, int height);
  ~TRgnPageItem() override;  // frees the page too, taking it out of its parent

  TPageActivateEvent OnActivate;  // fired when the tab becomes active

  TRgnPagePanel* Page() const { return page_; }  // the page body

  // Hands the page over to the container that shows it (AddPage); null after the first call.
  std::unique_ptr<TRgnPagePanel> TakePage() { return std::move(ownPage_); }

  bool Active() const { return active_; }
  // Shows or hides the page. Activating brings the tab to the top of its parent, deactivates
  // every other active tab beside it and fires OnActivate; then the tab is drawn.
  void SetActive(bool b);
  const std::string& Caption() const { return caption_; }
  std::string ShownText() const override { return caption_; }
  // Stores the caption and sizes the tab to it: Round((height div 4) x 2 + text width + 12).
  void SetCaption(const std::string& s);

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyPress(char& ch) override;

 private:
  void FocusOnPress() override {}
  bool active_ = false;
  std::string caption_;
  TRgnPagePanel* page_ = nullptr;
  std::unique_ptr<TRgnPagePanel> ownPage_;  // the page until AddPage adopts it
  std::weak_ptr<void> pageLife_;            // expires when the page is freed
};

class TRgnPageControl : public TRgnContainer {
 public:
  TRgnPageControl(int width, int height);
  ~TRgnPageControl() override;

  int TabHeight() const { return tabHeight_; }  // pixels from the top to the page frame
  // In order of addition (children of the control).
  const std::vector<TRgnPageItem*>& Tabs() const { return tabs_; }

  // Adds a tab with its page, right of the last tab, and activates it. Returns the tab.
  TRgnPageItem* AddPage(const std::string& caption);
  // Activates tab `index` clamped to the tabs; nothing when there are none.
  void SetActivePage(int index);
  TRgnPagePanel* PageOf(int index) const;  // null outside the tabs
  // Size of the first tab's page; 0 without pages.
  int PageWidth() const;
  int PageHeight() const;

  void Draw() override;
  std::vector<TRgnObject*> TabOrder() const override;  // the tabs, then the page shown
  bool StepPage(bool back) override;

 private:
  friend class TRgnPageItem;  // a tab leaves tabs_ when it goes
  void PageActivated(TRgnPageItem* previous, TRgnPageItem* current);
  int tabHeight_ = 24;
  std::vector<TRgnPageItem*> tabs_;
};
