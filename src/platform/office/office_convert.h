// Converting documents between formats with LibreOffice run headless (`soffice`), for the
// formats the layer does not read itself (.doc, .odt, .rtf, .xls) and for showing that a
// written file opens in a real office suite.
//
// Each conversion runs with a LibreOffice profile of its own inside a temporary folder, so that
// parallel conversions (and a LibreOffice the user has open) do not collide.
#pragma once

#include <string>

// A folder made under $TMPDIR (or /tmp) and removed with everything in it when destroyed.
class TTempFolder {
 public:
  TTempFolder();  // throws OfficeError (FileUnreadable) when no folder can be made
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// True when `soffice` is on the PATH.
bool OfficeConverterFound();

// Converts `sourcePath` into `format` ("docx", "doc", "odt", "rtf", "xlsx", "csv", ...; a
// LibreOffice filter may follow after ':') as a file in `outDir`, and returns that file's path.
// Throws OfficeError (ConversionFailed) with `errorPrefix` when LibreOffice fails, takes longer
// than `timeoutSeconds`, or writes nothing.
std::string ConvertWithOffice(const std::string& sourcePath, const std::string& format, const std::string& outDir,
                              const std::string& errorPrefix, int timeoutSeconds = 180);

// The file's bytes; throws OfficeError (FileUnreadable) with the opening prefix.
std::string ReadWholeFile(const std::string& utf8Path);
