// Firing an event: the handler runs when one is set, with the arguments listed. `allowed` is the
// setters' flag for a change made by the program itself, which must not look like the user's.
#pragma once

#include <utility>

template <class Handler, class... Args>
void Fire(const Handler& handler, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
}

template <class Handler, class... Args>
void FireIf(bool allowed, const Handler& handler, Args&&... args) {
  if (allowed && handler) handler(std::forward<Args>(args)...);
}
