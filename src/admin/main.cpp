// vesk-admin: the command line for batch work on the centre's data, beside the window program
// and on the same libraries and settings (main.ini beside the program, else in ~/.config/vesk or /etc/vesk).
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "admin/admin_command.h"

namespace {

std::string ProgramDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  path[n] = '\0';
  return std::filesystem::path(path).parent_path().string() + "/";
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return RunAdmin(std::vector<std::string>(argv + 1, argv + argc), ProgramDir(), std::cout, std::cerr);
}
