/*
 * Works out the drawing scale: it parses a typed or stored value, steps it, and fits the fixed
 * layout to a work area. A per-user choice is kept in a small file under the state folder.
 * StartScale tries the user's choice first, then the configured text, then the fit.
 */
#include "app/scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/text/regular_file.h"

namespace {
double Clamped(double scale) { return std::clamp(scale, kMinScale, kMaxScale); }
}  // namespace

double FittingScale(int width, int height) {
  double best = kMinScale;
  // Each step from kMinScale is tried, and the last that fits wins; 1366 x 768 gives 1, since at
  // 1.25 the height 900 exceeds 768.
  for (double s = kMinScale; s <= kMaxScale; s += kScaleStep)
    if (kLayoutWidth * s <= width && kLayoutHeight * s <= height) best = s;
  return best;
}

std::optional<double> ParseScale(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  s = s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(s.c_str(), &end);
  // Rejects text with nothing numeric, trailing characters such as "1.5x", a range error, infinity
  // and NaN.
  if (end == s.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value)) return std::nullopt;
  if (value < kMinScale || value > kMaxScale) return std::nullopt;
  // The range is checked before rounding to a step: " 1,3 " becomes 1.3, which is 5.2 steps,
  // rounded to 5, so 1.25.
  return std::nearbyint(value / kScaleStep) * kScaleStep;
}

// From 1.5, one step up is 6 + 1 = 7 steps, so 1.75; from 4, one step up gives 4.25, clamped back
// to 4.
double StepScale(double scale, int steps) { return Clamped(std::nearbyint(scale / kScaleStep + steps) * kScaleStep); }

std::string UserScalePath(const std::string& stateHome, const std::string& home) {
  // A relative XDG value is invalid and is ignored.
  const std::string base = !stateHome.empty() && stateHome[0] == '/' ? stateHome : home + "/.local/state";
  return base + "/vesk/scale";
}

std::string UserScalePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  return UserScalePath(state ? state : "", home ? home : "");
}

std::optional<double> ReadUserScale(const std::string& path) {
  // A few bytes of a regular file; anything else (a folder, a device, a huge file) is no choice.
  const TFileBytes file = ReadRegularFile(path, 64);
  if (file.Status != TReadStatus::Ok) return std::nullopt;
  return ParseScale(file.Bytes);
}

bool WriteUserScale(const std::string& path, std::optional<double> scale) {
  std::error_code ec;
  if (!scale) {
    // Removing a file that is not there is no error, so forgetting a choice never made returns
    // true.
    std::filesystem::remove(path, ec);
    return !ec;
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return false;
  // Written beside and renamed over, so that a cut write leaves the old choice or none.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    char text[32];
    // %g writes 1.25 as "1.25\n"; ParseScale trims the newline when the file is read back.
    std::snprintf(text, sizeof text, "%g\n", *scale);
    out << text;
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

double StartScale(std::optional<double> user, const std::string& configured, int workWidth, int workHeight) {
  if (user) return *user;
  if (const auto fixed = ParseScale(configured)) return *fixed;
  return FittingScale(workWidth, workHeight);
}
