/*
 * Lists the named widgets of a screen as text lines. Each window's visible subtree is walked, and
 * every object is clipped to the part its ancestors leave in sight. A SIGUSR1 handler only sets a
 * flag. A polling timer on the normal event loop then builds the lines and writes them to the
 * debug log.
 */
#include "rgn/core/widget_dump.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/host/timer.h"
#include "platform/text/debug_log.h"
#include "rgn/core/container.h"
#include "rgn/core/screen.h"

namespace {
// Only set inside the signal handler and only cleared by the timer, so no string work or logging
// happens inside the handler.
volatile std::sig_atomic_t gDumpRequested = 0;

void OnDumpSignal(int) { gDumpRequested = 1; }

void Walk(const TRgnObject& o, int parentLeft, int parentTop, const TRect& clip, const std::string& path,
          std::vector<std::string>& lines) {
  if (!o.Visible()) return;
  const int left = parentLeft + o.Left(), top = parentTop + o.Top();
  const TRect own{left, top, left + o.Width(), top + o.Height()};
  const TRect inSight = IntersectRect(clip, own);
  // An unnamed object adds no path level, but its children are still walked with the clip narrowed
  // to its own visible part.
  std::string here = path;
  if (!o.Name.empty()) {
    here = path.empty() ? o.Name : path + "/" + o.Name;
    if (!inSight.Empty())
      lines.push_back(here + " " + std::to_string(inSight.Left) + " " + std::to_string(inSight.Top) + " " +
                      std::to_string(inSight.Width()) + " " + std::to_string(inSight.Height()) +
                      (inSight == own ? " whole " : " part ") + o.ShownText());
  }
  // A fully clipped object can have no descendant in sight, so its whole subtree is skipped.
  if (inSight.Empty()) return;
  if (const TRgnContainer* c = const_cast<TRgnObject&>(o).AsContainer())
    for (const auto& child : c->Items()) Walk(*child, left, top, inSight, here, lines);
}
}  // namespace

std::vector<std::string> NamedWidgetLines(const TRgnScreen& screen) {
  std::vector<std::string> lines;
  const TRect all{0, 0, screen.Width(), screen.Height()};
  for (const auto& window : screen.Windows()) Walk(*window, 0, 0, all, "", lines);
  return lines;
}

struct TWidgetDumpTrigger::TImpl {
  TTimer Poll;
  struct sigaction Previous {};
  int Dumps = 0;
};

TWidgetDumpTrigger::TWidgetDumpTrigger(const TRgnScreen& screen) {
  const char* debug = std::getenv("VESK_DEBUG");
  if (!debug || std::strcmp(debug, "1") != 0) return;
  impl_ = std::make_unique<TImpl>();
  struct sigaction action {};
  action.sa_handler = OnDumpSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // The previous action is kept so the destructor can restore it.
  sigaction(SIGUSR1, &action, &impl_->Previous);
  impl_->Poll.SetInterval(100);
  impl_->Poll.OnTimer = [this, &screen] {
    if (!gDumpRequested) return;
    gDumpRequested = 0;
    const std::string n = std::to_string(++impl_->Dumps);
    DebugLog("tree: begin " + n);
    for (const std::string& line : NamedWidgetLines(screen)) DebugLog("tree: " + line);
    DebugLog("tree: end " + n);
  };
  impl_->Poll.SetEnabled(true);
}

TWidgetDumpTrigger::~TWidgetDumpTrigger() {
  if (!impl_) return;
  sigaction(SIGUSR1, &impl_->Previous, nullptr);
}
