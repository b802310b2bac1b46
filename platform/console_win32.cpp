#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "line_reader.h"
#include "wide_names_win32.h"

void setUpConsole() {
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool readTypedLine(std::string* line) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode))
    return readLine(stdin, line);
  std::wstring typed;
  wchar_t buffer[512];
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(input, buffer, sizeof buffer / sizeof buffer[0], &got, nullptr) || got == 0)
      break;
    typed.append(buffer, got);
    if (typed.back() == L'\n') break;
  }
  // Ctrl-Z at the start of a line ends the input, as the C library's text
  // mode has it.
  line->clear();
  if (typed.empty() || typed[0] == L'\x1a') return false;
  if (typed.back() == L'\n') typed.pop_back();
  if (!typed.empty() && typed.back() == L'\r') typed.pop_back();
  narrowed(typed.c_str(), line);
  return true;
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
