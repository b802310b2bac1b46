// For the GSI readers' tests: a file holding given bytes, read from its
// start, closed when the test ends.
#ifndef CONVERTER_GSI_TESTING_TEMP_FILE_H_
#define CONVERTER_GSI_TESTING_TEMP_FILE_H_

#include <cstdio>
#include <string>

struct TempFile {
  explicit TempFile(const std::string& bytes) : file(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  ~TempFile() { std::fclose(file); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::FILE* file;
};

#endif  // CONVERTER_GSI_TESTING_TEMP_FILE_H_
