// Only regular files are read: a folder, a FIFO or a device named as a file is told apart at
// once, never waited for, and a file past its size cap is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/regular_file.h"

namespace {

// Each kind of name is read with a byte cap, and both the status and the bytes are checked.
TEST(RegularFile, EveryKindOfNameIsToldApart) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vesk-regular-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "file.txt").string();
  std::ofstream(file) << "12345";
  const std::string fifo = (folder / "fifo").string();
  // The FIFO has no writer, so opening it for reading could block; the test requires NotAFile
  // without any wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (folder / "link").string();
  std::filesystem::create_symlink(file, link);
  const std::string dangling = (folder / "dangling").string();
  // The link points to a name that is never created.
  std::filesystem::create_symlink(folder / "nothing", dangling);

  struct TCase {
    std::string Path;
    std::uint64_t Max;
    TReadStatus Status;
    std::string Bytes;
  } cases[] = {
      {file, 5, TReadStatus::Ok, "12345"},
      {file, 4, TReadStatus::TooLarge, ""},
      {link, 5, TReadStatus::Ok, "12345"},
      {folder.string(), 5, TReadStatus::Directory, ""},
      {fifo, 5, TReadStatus::NotAFile, ""},
      {"/dev/zero", 5, TReadStatus::NotAFile, ""},
      {(folder / "missing").string(), 5, TReadStatus::Missing, ""},
      {dangling, 5, TReadStatus::Missing, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    // The cap is inclusive: the five-byte file is read at Max 5 and is TooLarge at 4, with no
    // bytes returned. A link to the file reads through to it, while a dangling link is Missing.
    const TFileBytes read = ReadRegularFile(c.Path, c.Max);
    EXPECT_EQ(read.Status, c.Status);
    EXPECT_EQ(read.Bytes, c.Bytes);
  }
  EXPECT_EQ(ReadStatusText(TReadStatus::Directory), "это папка, а не файл");
  EXPECT_EQ(ReadStatusText(TReadStatus::NotAFile), "это не файл (канал или устройство)");
  EXPECT_EQ(KindOfFile(fifo), TFileKind::Other);
  // KindOfFile follows the link to the file it names.
  EXPECT_EQ(KindOfFile(link), TFileKind::Regular);
  std::filesystem::remove_all(folder);
}

}  // namespace
