#include "console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "wide_names_win32.h"

void setUpConsole() {
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void writeFileToStandardError(const std::string& path) {
  std::FILE* file = _wfopen(fileSystemPath(path).c_str(), L"rb");
  if (!file) return;
  // Binary for the copy: the child's CR LF would otherwise become CR CR LF.
  std::fflush(stderr);
  const int mode = _setmode(_fileno(stderr), _O_BINARY);
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    std::fwrite(buffer, 1, got, stderr);
  std::fflush(stderr);
  if (mode != -1) _setmode(_fileno(stderr), mode);
  std::fclose(file);
}
