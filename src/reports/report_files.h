// Where finished reports go and how they are shown: the user's documents folder, a file name made
// of the report, the person or group and the date that never replaces an existing file, and the
// desktop's default application (xdg-open). Paths, names and titles are UTF-8.
#pragma once

#include <functional>
#include <string>

// The folder the program runs from (of /proc/self/exe), without a trailing '/'; "." when unknown.
std::string ProgramFolder();

// `xdg-user-dir DOCUMENTS` when it names a folder that exists or can be made, else the home folder.
std::string DocumentsFolder();

// "<title> <dd.mm.yyyy>": the name of a report's file without folder and extension, the
// characters a file name cannot hold ('/', control characters) made '_'.
std::string ReportFileName(const std::string& title, double date);

// "<title> <dd.mm.yyyy><extension>" in `folder`, or with " (2)", " (3)"... before the extension
// when that file exists. The file is created empty on the spot, so that two reports made at
// the same moment cannot take the same name; the caller writes over it (or removes it).
// Characters a file name cannot hold ('/', control characters) become '_'. Throws
// OfficeError (WriteFailed) when no file can be created there.
std::string NewReportFile(const std::string& folder, const std::string& title, const std::string& extension,
                          double date);

// Shows a file with the desktop's default application: true when xdg-open took it (it ended
// with success, or is still busy starting the application a few seconds later).
using TFileOpener = std::function<bool(const std::string& utf8Path)>;
bool XdgOpen(const std::string& utf8Path);
