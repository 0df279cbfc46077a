// The fuzz targets' corpus (the fixtures, the report templates and every input that once broke
// a reader) runs through both readers once, so that a fault found by fuzzing stays fixed.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/office/office_test_util.h"
#include "platform/office/read_everything.h"

namespace fs = std::filesystem;

TEST(FuzzCorpus, EveryInputIsReadWithoutAFault) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"/tests/fixtures/office", "/tools/fuzz/corpus", "/assets/templates"})
    if (fs::exists(std::string(VESK_SOURCE_DIR) + folder))
      for (const auto& entry : fs::recursive_directory_iterator(std::string(VESK_SOURCE_DIR) + folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
  ASSERT_GT(inputs.size(), 5u);
  // Without LibreOffice on the path every input is read by the layer itself.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  TTempFolder folder;
  setenv("PATH", folder.Path().c_str(), 1);
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    ReadAsWordDocument(input);
    ReadAsWorkbook(input, folder.Path() + "/saved.xlsx");
  }
  setenv("PATH", oldPath.c_str(), 1);
}
