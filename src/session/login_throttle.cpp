/*
 * Counts failed tries per lower-cased login and derives the remaining wait from the time of the
 * last failure.
 */
#include "session/login_throttle.h"

#include <algorithm>
#include <cmath>

#include "platform/text/case_mapping.h"

// 3 failures wait 2 s, 4 wait 4 s, 16 wait 28 s; 17 or more wait the 30 s cap.
int TLoginThrottle::WaitAfter(int failures) { return failures < 3 ? 0 : std::min(2 * (failures - 2), kMaxWait); }

int TLoginThrottle::SecondsLeft(std::string_view login, double now) const {
  const auto it = logins_.find(LowerCase(login));
  if (it == logins_.end()) return 0;
  const double left = it->second.LastFailure + WaitAfter(it->second.Failures) - now;
  // Rounded up, so 0.2 s left reports 1.
  return left > 0 ? int(std::ceil(left)) : 0;
}

void TLoginThrottle::Failed(std::string_view login, double now) {
  TState& state = logins_[LowerCase(login)];
  ++state.Failures;
  state.LastFailure = now;
}

void TLoginThrottle::Succeeded(std::string_view login) { logins_.erase(LowerCase(login)); }
