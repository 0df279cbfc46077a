// libFuzzer target of the office readers: each input is written to a file and read as a Word
// document (VESK_FUZZ_WORD) or as a workbook (VESK_FUZZ_WORKBOOK) through read_everything.h.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/office/read_everything.h"

namespace {

std::string ScratchFolder() {
  static const std::string folder = [] {
    // The readers would hand an old binary file to LibreOffice: fuzz the layer itself.
    setenv("PATH", "/nonexistent", 1);
    std::string pattern = "/tmp/vesk-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = ScratchFolder() + "/input";
  std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
#if defined(VESK_FUZZ_WORD)
  ReadAsWordDocument(input);
#else
  ReadAsWorkbook(input, ScratchFolder() + "/saved.xlsx");
#endif
  return 0;
}
