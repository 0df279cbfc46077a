// Where main.ini is looked for. A copy run from its build folder or unpacked anywhere keeps its
// settings beside itself; an installed copy (in /opt/vesk, not writable by users) is configured
// per user in ~/.config/vesk/main.ini or for the whole machine in /etc/vesk/main.ini.
#pragma once

#include <string>
#include <vector>

// The places of main.ini, first to last: beside the program (`programDir`, with or without the
// trailing '/'), the user's configuration folder ($XDG_CONFIG_HOME/vesk, or ~/.config/vesk when
// `configHome` is empty or relative, as the XDG rules say; left out when there is no usable
// home either), then /etc/vesk.
std::vector<std::string> ConfigFileCandidates(const std::string& programDir, const std::string& configHome,
                                              const std::string& home);

// The first of the candidates (from the environment's XDG_CONFIG_HOME and HOME) that is a file;
// the one beside the program when there is none, whose absence then gives the defaults.
// The whole file is taken: keys are never mixed from two files.
std::string ConfigFilePath(const std::string& programDir);
