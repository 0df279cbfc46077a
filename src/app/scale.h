// The scale the client draws at (see platform/image/device_scale.h): the layout is 1024 x 720
// logical units, shown on as many device pixels as fit the screen's work area.
//
// The scale comes, first found first: from the user's own choice, kept per user when changed
// with Ctrl+Plus and Ctrl+Minus (Ctrl+0 drops it); from `Scale=` in main.ini's [Main]; else the
// largest step of 0.25 at which 1024 x 720 fits the work area (1920 x 1080 -> 1.5,
// 2560 x 1440 -> 2). Every scale is a step of 0.25 between kMinScale and kMaxScale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr double kMinScale = 1, kMaxScale = 4, kScaleStep = 0.25;
constexpr int kLayoutWidth = 1024, kLayoutHeight = 720;

// The largest step at which the layout fits a work area of width x height; kMinScale when even
// that does not fit (a small screen shows the window at scale 1, cut to the screen).
double FittingScale(int width, int height);

// A scale as written in main.ini or the user's file ("1.5", "1,5", "2"): a number within the
// limits, taken to the nearest step; nothing for anything else (the next source is used).
std::optional<double> ParseScale(std::string_view text);

// One step up (Ctrl+Plus) or down (Ctrl+Minus) from `scale`, kept within the limits.
double StepScale(double scale, int steps);

// The file that keeps the user's choice: $XDG_STATE_HOME/vesk/scale, else
// ~/.local/state/vesk/scale, where the program keeps its other per-user state.
std::string UserScalePath(const std::string& stateHome, const std::string& home);
std::string UserScalePath();

// The user's kept choice; nothing when there is none or the file says something else.
std::optional<double> ReadUserScale(const std::string& path);
// Keeps the choice (nothing: forgets it). False when it could not be written; the scale then
// holds for this run only.
bool WriteUserScale(const std::string& path, std::optional<double> scale);

// The scale to start with: the user's, main.ini's Scale= (`configured`, as read), or the
// fitting one for the work area.
double StartScale(std::optional<double> user, const std::string& configured, int workWidth, int workHeight);
