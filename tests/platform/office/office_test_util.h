// Helpers of the office-layer tests: fixture paths, a scratch folder, small zips made inline.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/office/office_convert.h"

// VESK_SOURCE_DIR comes from the build as a string, so fixtures are found under the source tree
// whatever the working directory is.
inline std::string OfficeFixture(const std::string& name) {
  return std::string(VESK_SOURCE_DIR) + "/tests/fixtures/office/" + name;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, not an
// error.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // The trunc flag replaces any earlier content. The temporary stream is flushed and closed at the
  // end of this statement, before the caller reads the file back.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A zip of the given entries, deflated, made with libzip in memory.
inline std::string MakeZip(const std::map<std::string, std::string>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty, growable memory source that the archive writes its output into.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // The extra reference keeps the buffer alive after zip_close would otherwise free it with the
  // archive, so the finished bytes can still be read.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : entries)
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
  // The archive bytes, central directory included, land in the buffer only here.
  zip_close(archive);
  zip_stat_t stat;
  // After the close, the stat size of the source is the length of the archive.
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

// An .xlsx of one sheet "Sheet1" whose sheetData holds `sheetData`, with a date format as style 1.
inline std::string WorkbookZip(const std::string& sheetData) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Besides the sheet itself, these parts are what a reader needs to reach it: rId1 in
  // workbook.xml resolves through xl/_rels/workbook.xml.rels to worksheets/sheet1.xml. The second
  // cellXfs entry is style 1.
  return MakeZip({
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
       "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
       "PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/><Override "
       "PartName=\"/xl/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
           "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main +
           "\"><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts><fills "
           "count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/>"
           "</borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"2\"><xf/><xf numFmtId=\"14\" "
           "applyNumberFormat=\"1\"/></cellXfs></styleSheet>"},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\"><sheetData>" + sheetData +
           "</sheetData></worksheet>"},
  });
}

// Runs a command through the shell; its standard output, and the exit code in `status`.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  // popen runs the command through /bin/sh. Only standard output is captured; standard error
  // passes through unless the command redirects it.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char chunk[4096];
  while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
  // pclose returns the raw wait status, so `status` is 0 only when the command exited with code 0.
  status = pclose(pipe);
  return output;
}

inline bool HavePythonOffice() {
  int status = 0;
  // Both modules must import. A missing module or a missing interpreter at that path gives a
  // nonzero status.
  RunCommand("/usr/bin/python3 -c 'import docx, openpyxl' 2>/dev/null", status);
  return status == 0;
}
