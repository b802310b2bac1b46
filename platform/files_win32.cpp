#include "files.h"

#include <sys/stat.h>

#include <cstdlib>

std::FILE* openRegularFileForReading(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

void removeRawTiles() { std::system("del *.raw"); }
