// libFuzzer target of the result-file reader: any bytes are read; a file that is accepted holds
// positive ids and an attempt number, as the import relies on.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/result_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TResultRead read = ReadResultText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.Ok) {
    const TResultFile& file = read.File;
    if (file.AccountId <= 0 || file.TestToId <= 0 || file.TryNum <= 0) std::abort();
    for (int id : file.AnswerIds)
      if (id <= 0) std::abort();
  } else if (read.Error.empty()) {
    std::abort();
  }
  return 0;
}
