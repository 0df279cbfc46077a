// File open/save dialogs shown by zenity in a subprocess. Titles and filters are UTF-8,
// the chosen path comes back in UTF-8 (file names on disk are UTF-8).
#pragma once

#include <optional>
#include <string>
#include <vector>

// zenity's arguments for a dialog. `filter` is "Description|*.a;*.b|Other|*.*". With `multiple`
// an open dialog lets the user pick several files, printed one per line.
std::vector<std::string> ZenityArguments(bool save, const std::string& title,
                                         const std::string& filter, const std::string& defaultName,
                                         bool multiple = false);

// Outcome of running the file dialog.
struct TFileDialogResult {
  enum TStatus { Chosen, Cancelled, Unavailable } Status = Cancelled;
  std::string Path;                // UTF-8, when Chosen: the first file chosen
  std::vector<std::string> Paths;  // UTF-8, when Chosen: every file chosen, in zenity's order
  std::string Message;             // explanation, when Unavailable
};

// Runs zenity (looked up in PATH) and waits for it. Unavailable when zenity is not installed
// or cannot run (no display); never throws.
TFileDialogResult RunFileDialog(bool save, const std::string& title, const std::string& filter,
                                const std::string& defaultName, bool multiple = false);
