// print_password_hashes PASSWORD...: prints "password<TAB>hash" for each argument (CP1251
// bytes as given), with the program's PasswordHash. db/make_demo.py takes the demo accounts'
// hashes from it, so demo.sql holds exactly what the login computes.
#include <cstdio>

#include "session/password_hash.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\t%s\n", argv[i], PasswordHash(argv[i]).c_str());
  return 0;
}
