// LeakSanitizer looks away while SDL's video drivers run: they keep some allocations for the life
// of the process (and unload the modules that made them), which the sanitizer builds would report.
// In other builds the pause does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct TLeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
  TLeakCheckPause() { __lsan_disable(); }
  ~TLeakCheckPause() { __lsan_enable(); }
#else
  // User-provided, so that a pause kept only for its scope does not count as an unused variable.
  TLeakCheckPause() {}
  ~TLeakCheckPause() {}
#endif
  TLeakCheckPause(const TLeakCheckPause&) = delete;
  TLeakCheckPause& operator=(const TLeakCheckPause&) = delete;
};
