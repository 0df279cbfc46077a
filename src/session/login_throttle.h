// Wrong passwords slow down: after three failed tries of one login in this client, every further
// try of it waits 2 s longer than the one before (2, 4, 6 ... at most 30 s), counted from the
// last failure; a try that succeeds starts the login over. A failure is a wrong password or an
// unknown login. Times are seconds of a steady clock, given by the caller (tests pass their own).
#pragma once

#include <map>
#include <string>
#include <string_view>

class TLoginThrottle {
 public:
  // Whole seconds (rounded up) that a try of `login` must still wait at `now`; 0 when it may go.
  int SecondsLeft(std::string_view login, double now) const;
  void Failed(std::string_view login, double now);
  void Succeeded(std::string_view login);

  // The wait before the next try after `failures` failures in a row: 0 below three.
  static int WaitAfter(int failures);
  static constexpr int kMaxWait = 30;

 private:
  struct TState {
    int Failures = 0;
    double LastFailure = 0;
  };
  std::map<std::string, TState> logins_;  // by the login in lower case, as logins are matched
};
