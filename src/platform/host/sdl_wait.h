// Waiting for the next SDL event without starving the program's timers: the wait ends when the
// next timer falls due (at most 50 ms). Shared by the loops of the host window and of modal
// dialogs; included only by the platform layers' own sources.
#pragma once

#include <SDL.h>

#include "platform/host/leak_check_pause.h"
#include "platform/host/timer.h"

// True when an event arrived in `event`; false when the wait ran out (timers may be due).
inline bool WaitForSdlEvent(SDL_Event& event) {
  int wait = TTimer::MsUntilNext();
  if (wait < 0 || wait > 50) wait = 50;
  TLeakCheckPause pause;
  return SDL_WaitEventTimeout(&event, wait) != 0;
}
