/*
 * The environment is read only once, at the first call, so later changes to VESK_DEBUG are
 * ignored.
 */
#include "platform/text/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

void DebugLog(std::string_view line) {
  static const bool enabled = [] {
    const char* value = std::getenv("VESK_DEBUG");
    return value && std::strcmp(value, "1") == 0;
  }();
  if (!enabled) return;
  std::fprintf(stderr, "vesk: %s\n", std::string(line).c_str());
  std::fflush(stderr);
}
