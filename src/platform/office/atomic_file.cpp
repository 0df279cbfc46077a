#include "platform/office/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/office/office_error.h"
#include "platform/text/encoding.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The system's reason, which glibc gives in English, beside the file name.
[[noreturn]] void Fail(const std::string& what, const std::string& utf8Path, int error) {
  ThrowSaveError(what + " " + utf8Path + " (" + std::strerror(error) + ")");
}

}  // namespace

void WriteFileAtomically(const std::string& linkOrPath, std::string_view bytes, TWriteStep failAt) {
  // Through a symbolic link the file it names is written: the link stays a link.
  std::string utf8Path = linkOrPath;
  struct stat link;
  if (lstat(linkOrPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::weakly_canonical(linkOrPath, error);
    if (!error) utf8Path = target.string();
  }
  // Only a regular file is replaced: a device, a FIFO or a folder by that name stays as it is
  // (renaming over /dev/null would replace the device with a plain file).
  struct stat original;
  const bool exists = stat(utf8Path.c_str(), &original) == 0;
  if (exists && !S_ISREG(original.st_mode))
    ThrowSaveError("это не обычный файл (устройство, канал или папка): " + linkOrPath);
  std::string temp = utf8Path + ".XXXXXX";
  // A dot in front hides the temporary file from the user's file manager.
  const std::size_t slash = temp.rfind('/');
  temp.insert(slash == std::string::npos ? 0 : slash + 1, ".~");
  const int fd = failAt == TWriteStep::Create ? (errno = EACCES, -1) : mkstemp(temp.data());
  if (fd < 0) Fail("не удалось создать временный файл рядом с", utf8Path, errno);
  auto abandon = [&](const char* what, int error) {
    close(fd);
    unlink(temp.c_str());
    Fail(what, utf8Path, error);
  };
  if (exists) {
    // The new file is the old one's: same owner and group (when the process may give them,
    // as root rewriting a user's document must), same permission bits.
    if (fchown(fd, original.st_uid, original.st_gid) != 0) {
      // Not allowed (an ordinary user cannot give files away): the file stays the writer's.
    }
    fchmod(fd, original.st_mode & 07777);
  } else {
    fchmod(fd, 0644);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = failAt == TWriteStep::Write ? (errno = ENOSPC, -1)
                                                  : write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abandon("не удалось записать файл", n < 0 ? errno : EIO);
    done += std::size_t(n);
  }
  if (failAt == TWriteStep::Sync || fsync(fd) != 0) abandon("не удалось записать на диск файл", failAt == TWriteStep::Sync ? EIO : errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    Fail("не удалось записать файл", utf8Path, error);
  }
  if (failAt == TWriteStep::Rename || rename(temp.c_str(), utf8Path.c_str()) != 0) {
    const int error = failAt == TWriteStep::Rename ? EXDEV : errno;
    unlink(temp.c_str());
    Fail("не удалось заменить файл", utf8Path, error);
  }
  const int folder = open(FolderOf(utf8Path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    fsync(folder);  // best effort: the new file is in place either way
    close(folder);
  }
}
