// The packager of .docx and .xlsx files: a zip archive of XML parts and pictures.
//
// A package is read whole into memory (files are capped at TZipLimits::MaxFileBytes) and its
// entries are inflated on demand, each capped at MaxEntryBytes and all together at MaxTotalBytes,
// so that a zip bomb is refused with an OfficeError instead of filling the memory. Rebuild()
// makes the bytes of a new package in which only the replaced entries change: every other entry
// is copied as stored, its compressed bytes untouched. Entry names are UTF-8, as in the zip.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a package is expected to be; only the wording of the "not a document" message depends on it.
enum class TPackageKind { Word, Excel };

struct TZipLimits {
  std::uint64_t MaxFileBytes = 256ull << 20;   // size of the zip file itself
  std::uint64_t MaxEntryBytes = 128ull << 20;  // one entry, inflated
  std::uint64_t MaxTotalBytes = 512ull << 20;  // every entry read from one package, inflated
  std::size_t MaxEntries = 20000;
};

// The bytes of a file of at most `maxBytes`. Throws OfficeError with the opening prefix
// (FileUnreadable: missing, no access, a read error; TooLarge).
std::string ReadPackageFile(const std::string& utf8Path, std::uint64_t maxBytes);

class TZipPackage {
 public:
  // Both throw OfficeError with the opening prefix: FileUnreadable, NotADocument, Damaged
  // (cut short or inconsistent), UnsupportedFormat (an old binary or password-protected file),
  // TooLarge.
  static TZipPackage OpenFile(const std::string& utf8Path, TPackageKind kind, TZipLimits limits = {});
  static TZipPackage FromBytes(std::string bytes, TPackageKind kind, TZipLimits limits = {});

  TZipPackage(TZipPackage&&) noexcept;
  TZipPackage& operator=(TZipPackage&&) noexcept;
  ~TZipPackage();

  std::vector<std::string> EntryNames() const;  // in the order of the zip's directory
  bool Has(std::string_view name) const;
  // The inflated bytes of an entry. Throws OfficeError: MissingPart when there is no such entry,
  // TooLarge past a cap, Damaged on a CRC or inflate error.
  std::string Read(std::string_view name) const;
  // Read() of an entry that may be absent: empty when it is.
  std::string ReadOptional(std::string_view name) const;

  // The bytes of a package equal to this one except for the entries in `replaced` (added at the
  // end when absent) and those named in `removed`. Throws OfficeError (WriteFailed) when libzip
  // cannot build it.
  std::string Rebuild(const std::map<std::string, std::string>& replaced,
                      const std::vector<std::string>& removed = {}) const;
  // The zip file's own bytes.
  const std::string& Bytes() const;

 private:
  struct TImpl;
  explicit TZipPackage(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> impl_;
};
