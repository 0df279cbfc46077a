// FileVersionText on Linux: our build puts the four-part version into every executable as an
// ELF note (owner "VESK", type 1, four little-endian 16-bit numbers). The reader walks the note
// sections of a 32- or 64-bit little-endian ELF file with every offset checked against the
// file's size, so a damaged or foreign file gives "0.0.0.0" and never a crash.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/functions.h"

namespace {

// Seven is the ELF section type for notes. Note sections larger than kMaxNoteSection are skipped
// rather than read into memory.
constexpr std::uint32_t kSectionTypeNote = 7;
constexpr std::size_t kMaxNoteSection = 1 << 20;

class TElfReader {
 public:
  // When the file fails to open, Size stays 0 and File is false, so every Read returns nullopt.
  explicit TElfReader(const std::string& path) : File(path, std::ios::binary) {
    if (File) {
      File.seekg(0, std::ios::end);
      Size = static_cast<std::uint64_t>(File.tellg());
    }
  }

  // Reads `count` bytes at `offset`; nullopt when outside the file.
  std::optional<std::vector<unsigned char>> Read(std::uint64_t offset, std::uint64_t count) {
    // Comparing count with Size - offset, instead of adding, keeps a huge offset or count from
    // wrapping around.
    if (!File || offset > Size || count > Size - offset) return std::nullopt;
    std::vector<unsigned char> bytes(count);
    File.seekg(static_cast<std::streamoff>(offset));
    if (!File.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count)))
      return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream File;
  std::uint64_t Size = 0;
};

// Bounds are not checked here; callers check them first. The bytes 34 12 at width 2 give 0x1234.
std::uint64_t Little(const std::vector<unsigned char>& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

std::optional<std::string> VersionInNotes(const std::vector<unsigned char>& notes) {
  const auto align4 = [](std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; };
  std::uint64_t at = 0;
  while (at + 12 <= notes.size()) {
    const std::uint64_t nameSize = Little(notes, at, 4);
    const std::uint64_t descSize = Little(notes, at + 4, 4);
    const std::uint64_t type = Little(notes, at + 8, 4);
    const std::uint64_t nameAt = at + 12;
    const std::uint64_t descAt = nameAt + align4(nameSize);
    // Checking the full descriptor span also covers the name, because descAt lies past the name; a
    // note that overruns the section ends the search.
    if (nameSize > notes.size() || descSize > notes.size() || descAt + descSize > notes.size())
      return std::nullopt;
    if (type == 1 && nameSize == 5 && std::memcmp(&notes[nameAt], "VESK", 5) == 0 && descSize == 8) {
      std::string text;
      for (int i = 0; i < 4; ++i) {
        if (i) text.push_back('.');
        text.append(std::to_string(Little(notes, descAt + 2 * i, 2)));
      }
      return text;
    }
    at = descAt + align4(descSize);
  }
  return std::nullopt;
}

std::optional<std::string> ReadVersion(const std::string& path) {
  TElfReader elf(path);
  // Sixty-four bytes is the 64-bit ELF header, so a file shorter than that is rejected even if it
  // is 32-bit. Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the data encoding (1
  // for little-endian).
  const auto ident = elf.Read(0, 64);
  if (!ident || std::memcmp(ident->data(), "\x7F" "ELF", 4) != 0) return std::nullopt;
  const bool is64 = (*ident)[4] == 2;
  if ((*ident)[4] != 1 && !is64) return std::nullopt;
  if ((*ident)[5] != 1) return std::nullopt;  // little-endian only
  const auto& header = *ident;
  // These are the section table offset, the entry size and the entry count at their offsets for
  // each class.
  const std::uint64_t tableOffset = is64 ? Little(header, 0x28, 8) : Little(header, 0x20, 4);
  const std::uint64_t entrySize = Little(header, is64 ? 0x3A : 0x2E, 2);
  const std::uint64_t entryCount = Little(header, is64 ? 0x3C : 0x30, 2);
  // The minimum is the size of one section header for the class, so the type, offset and size
  // fields always lie inside each entry that is read.
  if (entrySize < (is64 ? 64u : 40u)) return std::nullopt;
  for (std::uint64_t i = 0; i < entryCount; ++i) {
    const auto entry = elf.Read(tableOffset + i * entrySize, entrySize);
    if (!entry) return std::nullopt;
    // In each entry the type is at offset 4; the offset and size follow at positions that depend
    // on the class.
    if (Little(*entry, 4, 4) != kSectionTypeNote) continue;
    const std::uint64_t offset = is64 ? Little(*entry, 0x18, 8) : Little(*entry, 0x10, 4);
    const std::uint64_t size = is64 ? Little(*entry, 0x20, 8) : Little(*entry, 0x14, 4);
    if (size > kMaxNoteSection) continue;
    if (const auto notes = elf.Read(offset, size))
      if (auto version = VersionInNotes(*notes)) return version;
  }
  return std::nullopt;
}

}  // namespace

std::string FileVersionText(const std::string& fileName) {
  // An empty name reads the running executable itself through /proc/self/exe.
  return ReadVersion(fileName.empty() ? "/proc/self/exe" : fileName).value_or("0.0.0.0");
}
