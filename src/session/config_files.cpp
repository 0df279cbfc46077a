/*
 * Lists the places main.ini may live and picks the first that exists as a regular file, falling
 * back to the one beside the program.
 */
#include "session/config_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::vector<std::string> ConfigFileCandidates(const std::string& programDir, const std::string& configHome,
                                              const std::string& home) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  files.push_back((fs::path(programDir) / "main.ini").lexically_normal().string());
  // The XDG rule: a relative value is invalid and is ignored.
  fs::path config;
  // Only absolute values count: XDG_CONFIG_HOME wins over HOME, and with neither absolute the
  // per-user candidate is dropped, leaving two entries.
  if (!configHome.empty() && configHome[0] == '/') config = configHome;
  else if (!home.empty() && home[0] == '/') config = fs::path(home) / ".config";
  if (!config.empty()) files.push_back((config / "vesk" / "main.ini").lexically_normal().string());
  files.push_back("/etc/vesk/main.ini");
  return files;
}

std::string ConfigFilePath(const std::string& programDir) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::vector<std::string> files =
      ConfigFileCandidates(programDir, configHome ? configHome : "", home ? home : "");
  for (const std::string& file : files) {
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  // With no file anywhere, the path beside the program is returned, so its absence gives the
  // defaults; a filesystem error counts as not found.
  return files.front();
}
