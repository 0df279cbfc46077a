/*
 * These tests cover finding main.ini. ConfigFileCandidates turns the program folder,
 * XDG_CONFIG_HOME and HOME into an ordered list of candidate paths: beside the program, then the
 * user's, then /etc/vesk/main.ini. ConfigFilePath takes only the program folder, reads the
 * environment itself, and picks the first candidate that exists as a regular file. The second test
 * sets XDG_CONFIG_HOME for the process and unsets it at the end.
 */
#include "session/config_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(ConfigFiles, CandidatesBesideTheProgramThenTheUserThenTheMachine) {
  struct TCase {
    const char* Id;
    const char* ProgramDir;
    const char* ConfigHome;
    const char* Home;
    std::vector<std::string> Files;
  };
  // The config home and HOME count only when absolute. The program folder may lack its trailing
  // slash, and UTF-8 names pass through unchanged.
  const TCase cases[] = {
      {"installed, no XDG_CONFIG_HOME", "/opt/vesk/", "", "/home/anna",
       {"/opt/vesk/main.ini", "/home/anna/.config/vesk/main.ini", "/etc/vesk/main.ini"}},
      {"XDG_CONFIG_HOME wins over HOME", "/opt/vesk/", "/srv/conf/", "/home/anna",
       {"/opt/vesk/main.ini", "/srv/conf/vesk/main.ini", "/etc/vesk/main.ini"}},
      {"a relative XDG_CONFIG_HOME is ignored", "/opt/vesk/", "conf", "/home/anna",
       {"/opt/vesk/main.ini", "/home/anna/.config/vesk/main.ini", "/etc/vesk/main.ini"}},
      {"no usable home: no user file", "/opt/vesk/", "", "",
       {"/opt/vesk/main.ini", "/etc/vesk/main.ini"}},
      {"a relative HOME is no home", "/opt/vesk/", "", "anna",
       {"/opt/vesk/main.ini", "/etc/vesk/main.ini"}},
      {"program folder without the slash, UTF-8 names", "/home/ёлкина/vesk", "", "/home/ёлкина",
       {"/home/ёлкина/vesk/main.ini", "/home/ёлкина/.config/vesk/main.ini", "/etc/vesk/main.ini"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(ConfigFileCandidates(c.ProgramDir, c.ConfigHome, c.Home), c.Files);
  }
}

TEST(ConfigFiles, TheFirstExistingFileIsTaken) {
  const fs::path root = fs::temp_directory_path() / ("vesk_config_files_" + std::to_string(getpid()));
  const fs::path program = root / "opt";
  const fs::path user = root / "config" / "vesk";
  const std::string beside = (program / "main.ini").string();
  const std::string own = (user / "main.ini").string();
  // ConfigFilePath is given only the program folder, so the user candidate must come from this
  // variable and resolves to root/config/vesk/main.ini.
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  // Without a file anywhere the one beside the program is named (and gives the defaults);
  // a main.ini on this machine's /etc would be found instead.
  const bool machineFile = fs::exists("/etc/vesk/main.ini");

  struct TCase {
    const char* Id;
    bool Beside, BesideIsFolder, Own;
    std::string Expected;
  };
  const TCase cases[] = {
      {"both: beside the program", true, false, true, beside},
      {"only the user's", false, false, true, own},
      {"a folder named main.ini is no file", false, true, true, own},
      {"none", false, false, false, machineFile ? "/etc/vesk/main.ini" : beside},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    // Each case starts from an empty tree, so no file from an earlier case is found.
    fs::remove_all(root);
    fs::create_directories(program);
    fs::create_directories(user);
    if (c.Beside) std::ofstream(beside) << "[Main]\n";
    // A directory named main.ini is passed over, and the user's file is taken instead.
    if (c.BesideIsFolder) fs::create_directories(beside);
    if (c.Own) std::ofstream(own) << "[Main]\n";
    EXPECT_EQ(ConfigFilePath(program.string() + "/"), c.Expected);
  }
  fs::remove_all(root);
  // The variable is removed so later tests in the same process see the environment as it was
  // before.
  unsetenv("XDG_CONFIG_HOME");
}
