// Waiting for the next SDL event without starving the program's timers: the wait ends when an
// event arrives or the next timer falls due, and with no timer enabled it lasts until the next
// event, so an idle program does not wake at all. Included only by the host's own sources.
#pragma once

#include <SDL.h>

#include "platform/host/leak_check_pause.h"
#include "platform/host/timer.h"

// True when an event arrived in `event`; false when the wait ran out (timers may be due).
inline bool WaitForSdlEvent(SDL_Event& event) {
  const int wait = TTimer::MsUntilNext();
  TLeakCheckPause pause;
  if (wait < 0) return SDL_WaitEvent(&event) != 0;
  return SDL_WaitEventTimeout(&event, wait) != 0;
}
