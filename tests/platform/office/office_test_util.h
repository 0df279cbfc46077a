// Helpers of the office-layer tests: fixture paths, a scratch folder, small zips made inline.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/office/office_convert.h"

inline std::string OfficeFixture(const std::string& name) {
  return std::string(VESK_SOURCE_DIR) + "/tests/fixtures/office/" + name;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A zip of the given entries, deflated, made with libzip in memory.
inline std::string MakeZip(const std::map<std::string, std::string>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : entries)
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
  zip_close(archive);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

// Runs a command through the shell; its standard output, and the exit code in `status`.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char chunk[4096];
  while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
  status = pclose(pipe);
  return output;
}

inline bool HavePythonOffice() {
  int status = 0;
  RunCommand("/usr/bin/python3 -c 'import docx, openpyxl' 2>/dev/null", status);
  return status == 0;
}
