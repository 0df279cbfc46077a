// Reading a file that a user or another program named, which may be anything: a folder, a
// FIFO that never delivers, a device that never ends. Only a regular file is read; the kind of
// anything else is told before a single byte is waited for.
#pragma once

#include <cstdint>
#include <string>

enum class TFileKind {
  Regular,
  Missing,    // nothing by that name (or a dangling link)
  Directory,  // a folder
  Other,      // a FIFO, a device, a socket
  NoAccess,   // the folder holding it may not be searched
};

// The kind of what the path names, links followed.
TFileKind KindOfFile(const std::string& utf8Path);

enum class TReadStatus { Ok, Missing, Directory, NotAFile, NoAccess, TooLarge, Unreadable };

struct TFileBytes {
  TReadStatus Status = TReadStatus::Unreadable;
  std::string Bytes;  // the whole file when Ok
};

// The whole of a regular file of at most `maxBytes`. The file is opened without waiting
// (a FIFO swapped in after a check is still told apart) and its kind checked on the open
// descriptor. Never throws for a file's fault.
TFileBytes ReadRegularFile(const std::string& utf8Path, std::uint64_t maxBytes);

// The Russian reason for a status other than Ok: "это папка", "это не файл", ...
std::string ReadStatusText(TReadStatus status);
