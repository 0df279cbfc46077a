// Diagnostics for developers and end-to-end tests: one line on stderr, only when the
// environment variable VESK_DEBUG is "1". The program keeps no log file.
#pragma once

#include <string_view>

void DebugLog(std::string_view line);
