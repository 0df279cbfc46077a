/*
 * Tells what a path names and reads a regular file whole, refusing folders, FIFOs, devices and
 * files over a size limit without waiting on them. KindOfFile asks stat by name. ReadRegularFile
 * opens without blocking, classifies the open descriptor with fstat, and only then reads.
 * ReadStatusText turns any resulting status into a Russian reason for the user.
 */
#include "platform/text/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// stat follows links, so a dangling link fails like a missing name; EACCES gives NoAccess and
// every other failure is reported as Missing.
TFileKind KindOfFile(const std::string& utf8Path) {
  struct stat info {};
  if (::stat(utf8Path.c_str(), &info) != 0)
    return errno == EACCES ? TFileKind::NoAccess : TFileKind::Missing;
  if (S_ISREG(info.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(info.st_mode)) return TFileKind::Directory;
  return TFileKind::Other;
}

TFileBytes ReadRegularFile(const std::string& utf8Path, std::uint64_t maxBytes) {
  TFileBytes result;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR, where some part of the path is not a folder, counts as missing, just as ENOENT
    // does.
    result.Status = errno == ENOENT || errno == ENOTDIR ? TReadStatus::Missing
                    : errno == EACCES                   ? TReadStatus::NoAccess
                    : errno == EISDIR                   ? TReadStatus::Directory
                                                        : TReadStatus::Unreadable;
    if (result.Status == TReadStatus::Unreadable || result.Status == TReadStatus::NoAccess) {
      // A FIFO or device that cannot even be opened is still not a file.
      const TFileKind kind = KindOfFile(utf8Path);
      if (kind == TFileKind::Other) result.Status = TReadStatus::NotAFile;
      if (kind == TFileKind::Directory) result.Status = TReadStatus::Directory;
    }
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.Status = TReadStatus::Unreadable;
  } else if (S_ISDIR(info.st_mode)) {
    result.Status = TReadStatus::Directory;
  } else if (!S_ISREG(info.st_mode)) {
    result.Status = TReadStatus::NotAFile;
  } else if (std::uint64_t(info.st_size) > maxBytes) {
    result.Status = TReadStatus::TooLarge;
  } else {
    // A regular file: back to blocking reads, then read to its end, which may come before or
    // after the size stated (a file that grows past maxBytes is refused).
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // One byte more than the stated size, so a file that has not grown fills size bytes and the
    // next read returns 0 without any resize; a file that grew fills the buffer and takes the
    // growth path.
    result.Bytes.resize(std::size_t(std::uint64_t(info.st_size) + 1));
    std::size_t got = 0;
    result.Status = TReadStatus::Ok;
    for (;;) {
      if (got == result.Bytes.size()) {
        // Growth is capped at maxBytes + 1, so a full buffer larger than maxBytes proves the file
        // too large; with maxBytes 100 and a stated size of 10 the buffer goes 11, 22, 44, 88,
        // 101, and a full 101 is refused.
        if (got > maxBytes) {
          result.Status = TReadStatus::TooLarge;
          break;
        }
        result.Bytes.resize(std::size_t(std::min<std::uint64_t>(maxBytes + 1, std::uint64_t(got) * 2)));
      }
      const ssize_t n = ::read(fd, result.Bytes.data() + got, result.Bytes.size() - got);
      // A read interrupted by a signal is retried rather than treated as an error.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.Status = TReadStatus::Unreadable;
        break;
      }
      if (n == 0) break;
      got += std::size_t(n);
    }
    if (result.Status == TReadStatus::Ok) {
      result.Bytes.resize(got);
    } else {
      result.Bytes.clear();
      result.Bytes.shrink_to_fit();
    }
  }
  ::close(fd);
  return result;
}

// Unreadable, and any value outside the enumeration, falls through to the generic reason after the
// switch.
std::string ReadStatusText(TReadStatus status) {
  switch (status) {
    case TReadStatus::Ok: return {};
    case TReadStatus::Missing: return "файл не найден";
    case TReadStatus::Directory: return "это папка, а не файл";
    case TReadStatus::NotAFile: return "это не файл (канал или устройство)";
    case TReadStatus::NoAccess: return "нет доступа к файлу";
    case TReadStatus::TooLarge: return "файл слишком велик";
    case TReadStatus::Unreadable: break;
  }
  return "файл не читается";
}
