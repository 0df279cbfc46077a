#include "platform/office/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/office/deflate_pieces.h"
#include "platform/office/office_error.h"
#include "platform/text/encoding.h"
#include "platform/text/regular_file.h"

namespace {

struct TArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TEntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct TSourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;
using TEntry = std::unique_ptr<zip_file_t, TEntryCloser>;
using TSource = std::unique_ptr<zip_source_t, TSourceFreer>;

std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); }

std::string PartName(std::string_view name) { return std::string(name); }

// Why bytes that libzip refused are not a package: a zip cut short still starts with a local
// header; an old binary Word/Excel file or a password-protected new one is an OLE compound file.
[[noreturn]] void ThrowNotAPackage(const std::string& bytes, TPackageKind kind) {
  static const char kZipStart[] = "PK\x03\x04";
  static const char kEmptyZip[] = "PK\x05\x06";
  static const char kCompoundFile[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (bytes.empty()) ThrowOpenError(TOfficeFault::NotADocument, "файл пуст");
  if (bytes.compare(0, 4, kZipStart) == 0 || bytes.compare(0, 4, kEmptyZip) == 0)
    ThrowOpenError(TOfficeFault::Damaged, "файл повреждён или записан не полностью");
  if (bytes.compare(0, 8, kCompoundFile) == 0)
    ThrowOpenError(TOfficeFault::UnsupportedFormat,
                   kind == TPackageKind::Word
                       ? "документ сохранён в старом формате Word (.doc) или защищён паролем; "
                         "сохраните его в формате .docx без пароля"
                       : "книга сохранена в старом формате Excel (.xls) или защищена паролем; "
                         "сохраните её в формате .xlsx без пароля");
  ThrowOpenError(TOfficeFault::NotADocument, kind == TPackageKind::Word
                                                 ? "файл не является документом Word (.docx)"
                                                 : "файл не является книгой Excel (.xlsx)");
}

}  // namespace

struct TZipPackage::TImpl {
  std::string bytes;
  TZipLimits limits;
  TArchive archive;
  mutable std::uint64_t totalRead = 0;

  // Index of an entry: its exact name first, then ignoring case (part names are case-blind).
  zip_int64_t Locate(std::string_view name) const {
    const std::string key(name);
    zip_int64_t index = zip_name_locate(archive.get(), key.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) index = zip_name_locate(archive.get(), key.c_str(), ZIP_FL_ENC_RAW | ZIP_FL_NOCASE);
    return index;
  }
};

TZipPackage::TZipPackage(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TZipPackage::TZipPackage(TZipPackage&&) noexcept = default;
TZipPackage& TZipPackage::operator=(TZipPackage&&) noexcept = default;
TZipPackage::~TZipPackage() = default;

std::string ReadPackageFile(const std::string& utf8Path, std::uint64_t maxBytes) {
  TFileBytes file = ReadRegularFile(utf8Path, maxBytes);
  if (file.Status == TReadStatus::TooLarge)
    ThrowOpenError(TOfficeFault::TooLarge, "файл больше " + Megabytes(maxBytes) + " МБ");
  if (file.Status != TReadStatus::Ok)
    ThrowOpenError(TOfficeFault::FileUnreadable, ReadStatusText(file.Status) + ": " + utf8Path);
  return std::move(file.Bytes);
}

TZipPackage TZipPackage::OpenFile(const std::string& utf8Path, TPackageKind kind, TZipLimits limits) {
  return FromBytes(ReadPackageFile(utf8Path, limits.MaxFileBytes), kind, limits);
}

TZipPackage TZipPackage::FromBytes(std::string bytes, TPackageKind kind, TZipLimits limits) {
  if (bytes.size() > limits.MaxFileBytes)
    ThrowOpenError(TOfficeFault::TooLarge, "файл больше " + Megabytes(limits.MaxFileBytes) + " МБ");
  // libzip takes an empty buffer for an empty archive.
  if (bytes.empty()) ThrowNotAPackage(bytes, kind);
  auto impl = std::make_unique<TImpl>();
  impl->bytes = std::move(bytes);
  impl->limits = limits;
  zip_error_t error;
  zip_error_init(&error);
  // The buffer belongs to impl, which does not move while the archive lives.
  TSource source(zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error));
  if (source) impl->archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!impl->archive) ThrowNotAPackage(impl->bytes, kind);
  source.release();  // the archive owns it now
  const zip_int64_t count = zip_get_num_entries(impl->archive.get(), 0);
  if (count < 0 || std::uint64_t(count) > limits.MaxEntries)
    ThrowOpenError(TOfficeFault::TooLarge, "в файле слишком много частей");
  return TZipPackage(std::move(impl));
}

std::vector<std::string> TZipPackage::EntryNames() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(impl_->archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(impl_->archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW))
      names.emplace_back(name);
  return names;
}

bool TZipPackage::Has(std::string_view name) const { return impl_->Locate(name) >= 0; }

std::string TZipPackage::Read(std::string_view name) const {
  const zip_int64_t index = impl_->Locate(name);
  if (index < 0) ThrowOpenError(TOfficeFault::MissingPart, "в файле нет части " + PartName(name));
  const TZipLimits& limits = impl_->limits;
  const std::string tooLarge = "часть " + PartName(name) + " распаковывается больше чем в " +
                               Megabytes(limits.MaxEntryBytes) + " МБ";
  const std::string totalTooLarge =
      "файл распаковывается больше чем в " + Megabytes(limits.MaxTotalBytes) + " МБ";
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(impl_->archive.get(), zip_uint64_t(index), 0, &stat) != 0)
    ThrowOpenError(TOfficeFault::Damaged, "часть " + PartName(name) + " повреждена");
  // The declared size is checked first, but it may lie: the reading below counts for itself.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits.MaxEntryBytes)
    ThrowOpenError(TOfficeFault::TooLarge, tooLarge);
  TEntry entry(zip_fopen_index(impl_->archive.get(), zip_uint64_t(index), 0));
  if (!entry) {
    const int code = zip_error_code_zip(zip_get_error(impl_->archive.get()));
    ThrowOpenError(code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD ? TOfficeFault::UnsupportedFormat
                                                                          : TOfficeFault::Damaged,
                   code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD
                       ? "часть " + PartName(name) + " зашифрована"
                       : "часть " + PartName(name) + " повреждена");
  }
  std::string data;
  if ((stat.valid & ZIP_STAT_SIZE)) data.reserve(std::size_t(stat.size));
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), chunk, sizeof chunk);
    if (got < 0) ThrowOpenError(TOfficeFault::Damaged, "часть " + PartName(name) + " повреждена");
    if (got == 0) break;
    if (data.size() + std::uint64_t(got) > limits.MaxEntryBytes) ThrowOpenError(TOfficeFault::TooLarge, tooLarge);
    if (impl_->totalRead + data.size() + std::uint64_t(got) > limits.MaxTotalBytes)
      ThrowOpenError(TOfficeFault::TooLarge, totalTooLarge);
    data.append(chunk, std::size_t(got));
  }
  impl_->totalRead += data.size();
  return data;
}

std::string TZipPackage::ReadOptional(std::string_view name) const {
  return Has(name) ? Read(name) : std::string();
}

namespace {

constexpr zip_uint32_t kDeflateLevel = 6;
// Parts from this size on are deflated by DeflateInPieces; libzip deflates the smaller ones.
constexpr std::size_t kPiecesFrom = 512 * 1024;

// A part deflated already, handed to libzip as a source whose data is compressed: libzip then
// stores the bytes as they are, with the size and CRC the source states.
struct TDeflatedSource {
  explicit TDeflatedSource(TDeflatedPart part) : Part(std::move(part)) { zip_error_init(&Error); }
  ~TDeflatedSource() { zip_error_fini(&Error); }
  TDeflatedPart Part;
  std::size_t Position = 0;
  zip_error_t Error;
};

zip_int64_t ReadDeflated(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  TDeflatedSource& source = *static_cast<TDeflatedSource*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN: source.Position = 0; return 0;
    case ZIP_SOURCE_READ: {
      const std::size_t n = std::min<std::size_t>(std::size_t(length), source.Part.Bytes.size() - source.Position);
      std::memcpy(data, source.Part.Bytes.data() + source.Position, n);
      source.Position += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      stat->size = source.Part.Size;
      stat->comp_size = source.Part.Bytes.size();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = source.Part.Crc;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&source.Error, data, length);
    case ZIP_SOURCE_FREE: return 0;  // owned by Rebuild
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source.Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

std::string TZipPackage::Rebuild(const std::map<std::string, std::string>& replaced,
                                 const std::vector<std::string>& removed) const {
  auto fail = [](zip_error_t* error) {
    const std::string detail = zip_error_strerror(error);
    zip_error_fini(error);
    ThrowSaveError("не удалось собрать файл (" + detail + ")");
  };
  zip_error_t error;
  zip_error_init(&error);
  // libzip writes the new archive into the same buffer source it reads the old one from (into
  // a buffer of its own, swapped in on commit); unchanged entries are copied raw. The source
  // gets a malloc'ed copy that it owns: when the archive starts with unchanged entries, libzip
  // (1.7) keeps them by sharing the old buffer with the new one and later frees it, whoever
  // owned it, which for our own string was a free() of operator new's memory and a double free.
  void* copy = std::malloc(std::max<std::size_t>(impl_->bytes.size(), 1));
  if (!copy) ThrowSaveError("недостаточно памяти");
  std::memcpy(copy, impl_->bytes.data(), impl_->bytes.size());
  TSource source(zip_source_buffer_create(copy, impl_->bytes.size(), 1, &error));
  if (!source) {
    std::free(copy);
    fail(&error);
  }
  zip_source_keep(source.get());
  TArchive archive(zip_open_from_source(source.get(), 0, &error));
  if (!archive) {
    zip_source_free(source.get());  // drop the reference the failed open did not take over
    fail(&error);
  }
  // Sources of parts deflated here; they live until the archive is written.
  std::vector<std::unique_ptr<TDeflatedSource>> deflated;
  for (const auto& [name, data] : replaced) {
    const bool large = data.size() >= kPiecesFrom;
    if (large) deflated.push_back(std::make_unique<TDeflatedSource>(DeflateInPieces(data)));
    zip_source_t* part = large ? zip_source_function(archive.get(), ReadDeflated, deflated.back().get())
                               : zip_source_buffer(archive.get(), data.data(), data.size(), 0);
    if (!part) fail(zip_get_error(archive.get()));
    const zip_int64_t index = impl_->Locate(name);
    const zip_int64_t written = index >= 0 ? (zip_file_replace(archive.get(), zip_uint64_t(index), part, 0) == 0 ? index : -1)
                                           : zip_file_add(archive.get(), name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (written < 0) {
      zip_source_free(part);
      fail(zip_get_error(archive.get()));
    }
    // zlib's usual level, as office programs write: libzip's own default (the best compression)
    // takes several times longer on a large sheet for a few per cent of size.
    if (!large && zip_set_file_compression(archive.get(), zip_uint64_t(written), ZIP_CM_DEFAULT, kDeflateLevel) != 0)
      fail(zip_get_error(archive.get()));
  }
  for (const std::string& name : removed) {
    const zip_int64_t index = impl_->Locate(name);
    if (index >= 0 && zip_delete(archive.get(), zip_uint64_t(index)) != 0) fail(zip_get_error(archive.get()));
  }
  if (zip_close(archive.get()) != 0) fail(zip_get_error(archive.get()));
  archive.release();  // zip_close freed it
  std::string result;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(source.get(), &stat) != 0 || zip_source_open(source.get()) != 0)
    fail(zip_source_error(source.get()));
  result.resize(std::size_t(stat.size));
  const zip_int64_t got = zip_source_read(source.get(), result.data(), result.size());
  zip_source_close(source.get());
  if (got < 0 || std::uint64_t(got) != stat.size) fail(zip_source_error(source.get()));
  return result;
}

const std::string& TZipPackage::Bytes() const { return impl_->bytes; }
