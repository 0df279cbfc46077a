// Saving onto what the user named: through a symbolic link to its target (the link stays), the
// owner, group and mode of the replaced file kept, and never over a device, a FIFO or a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/office/atomic_file.h"
#include "platform/office/office_error.h"
#include "platform/office/office_test_util.h"

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, ALinkIsWrittenThroughAndTheFileKeepsItsOwnerAndMode) {
  TTempFolder folder;
  const std::string target = folder.Path() + "/real.docx";
  const std::string link = folder.Path() + "/link.docx";
  WriteBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  // Root may give the file away, as a user's document rewritten by an administrator is.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
  }
  fs::create_symlink("real.docx", link);

  WriteFileAtomically(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileBytes(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
}

TEST(AtomicFile, WhatIsNotARegularFileIsNeverReplaced) {
  TTempFolder folder;
  const std::string fifo = folder.Path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = folder.Path() + "/folder";
  fs::create_directory(directory);
  const std::string linkToDevice = folder.Path() + "/null.xlsx";
  fs::create_symlink("/dev/null", linkToDevice);
  for (const std::string& path : {std::string("/dev/null"), fifo, directory, linkToDevice}) {
    SCOPED_TRACE(path);
    try {
      WriteFileAtomically(path, "report");
      ADD_FAILURE() << "written";
    } catch (const OfficeError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Ошибка при сохранении файла: это не обычный файл (устройство, канал или папка): " + path);
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(linkToDevice));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 3);
}

}  // namespace
