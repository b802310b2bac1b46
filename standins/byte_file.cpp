/*
 * Moves whole files between disk and memory through C streams. What is read is opened through
 * openRegularFileForReading, and a failure shows in the return value, with a reason in `error`
 * where the function takes one.
 */
#include "byte_file.h"

#include <cstdio>

#include "platform/files.h"

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::string* error) {
  std::FILE* f = openRegularFileForReading(path);
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  bytes->clear();
  unsigned char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) *error = "cannot read " + path;
  return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes,
                    std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The stream is closed even after a short write, and the result of closing counts too, because
  // buffered bytes may fail to reach the disk only here.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

long long fileSize(const std::string& path) {
  std::FILE* f = openRegularFileForReading(path);
  if (!f) return -1;
  long long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size;
}
