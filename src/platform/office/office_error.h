// The one error type of the office-document layer (.docx and .xlsx).
//
// Every fault of opening, reading or saving a document is thrown as OfficeError; its what() is the
// complete Russian message that a user operation shows as it is. Faults of opening start
// with "Ошибка при открытии файла: " followed by a plain reason; faults of saving with
// "Ошибка при сохранении файла: ". Reason() is the part after that prefix, Fault() the kind,
// for callers and tests that branch on it.
#pragma once

#include <stdexcept>
#include <string>

enum class TOfficeFault {
  FileUnreadable,    // missing file, no access, a read error
  NotADocument,      // not a zip package at all (or another kind of file)
  Damaged,           // a zip that is cut short or inconsistent, a part whose XML does not parse
  MissingPart,       // a part the format needs is absent (word/document.xml, a sheet)
  TooLarge,          // an entry or the whole package inflates past the layer's cap
  UnsupportedFormat, // .doc/.odt/.rtf/.xls without LibreOffice, a password-protected file
  ConversionFailed,  // LibreOffice was there but did not convert the file
  NoSuchItem,        // a table, row, cell or sheet asked for does not exist
  WriteFailed,       // the new file could not be written; the original is left as it was
};

class OfficeError : public std::runtime_error {
 public:
  OfficeError(TOfficeFault fault, const std::string& prefix, const std::string& reason);

  TOfficeFault Fault() const { return fault_; }
  const std::string& Reason() const { return reason_; }

 private:
  TOfficeFault fault_;
  std::string reason_;
};

// The two prefixes of the layer's messages.
extern const char* const kOpenErrorPrefix;  // "Ошибка при открытии файла: "
extern const char* const kSaveErrorPrefix;  // "Ошибка при сохранении файла: "

// Shorthands for the two common kinds of fault.
[[noreturn]] void ThrowOpenError(TOfficeFault fault, const std::string& reason);
[[noreturn]] void ThrowSaveError(const std::string& reason);
