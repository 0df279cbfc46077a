// The packager writes back replaced parts, the large ones deflated in pieces on two threads:
// whatever their size and content, they read back whole, by our reader and by Python's zipfile.
#include <gtest/gtest.h>

#include <random>

#include "platform/office/office_test_util.h"
#include "platform/office/zip_package.h"

namespace {

TEST(ZipPackage, ReplacedPartsOfAnySizeReadBackWhole) {
  std::mt19937 random(3);
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
  };
  auto rows = [](std::size_t size) {
    std::string xml;
    for (int r = 1; xml.size() < size; ++r) xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\" s=\"9\" t=\"s\"><v>" + std::to_string(r % 97) + "</v></c></row>";
    xml.resize(size);
    return xml;
  };
  const std::map<std::string, std::string> parts = {
      {"small.xml", rows(1000)},
      {"just large.xml", rows(512 * 1024)},
      {"large odd.xml", rows(3 * 1024 * 1024 + 7)},
      {"noise.bin", noise(700 * 1024 + 1)},
  };
  const TZipPackage original = TZipPackage::FromBytes(MakeZip({{"keep.txt", "untouched"}, {"small.xml", "old"}}), TPackageKind::Excel);
  const std::string bytes = original.Rebuild(parts);
  const TZipPackage rebuilt = TZipPackage::FromBytes(bytes, TPackageKind::Excel);
  EXPECT_EQ(rebuilt.Read("keep.txt"), "untouched");
  for (const auto& [name, data] : parts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(rebuilt.Read(name), data);  // libzip checks the stored size and CRC as it reads
  }
  if (!HavePythonOffice()) GTEST_SKIP() << "no /usr/bin/python3";
  TTempFolder folder;
  WriteBytes(folder.Path() + "/p.zip", bytes);
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); print(z.testzip(), "
      "sorted((i.filename, i.file_size, i.compress_type) for i in z.infolist()))' '" + folder.Path() + "/p.zip' 2>&1",
      status);
  EXPECT_EQ(out,
            "None [('just large.xml', 524288, 8), ('keep.txt', 9, 0), ('large odd.xml', 3145735, 8), "
            "('noise.bin', 716801, 8), ('small.xml', 1000, 8)]\n");
}

}  // namespace
