#include "file_names.h"

#include <windows.h>

#include "ansi_text.h"
#include "wide_names_win32.h"

namespace {

bool isLongPathForm(const std::string& path) {
  return path.rfind("\\\\?\\", 0) == 0;
}

}  // namespace

std::string pathInFolder(const std::string& folder, const std::string& name) {
  const size_t last = findLastCharacter(folder, isLongPathForm(folder) ? "\\" : "\\/");
  const bool separated = folder.empty() || (last != std::string::npos && last + 1 == folder.size());
  return folder + (separated ? "" : "\\") + name;
}

// Each character as the file system's upper-case table has it: the invariant
// upper case where the ordinal compare that ignores case agrees that the two
// are one, and the character itself where it does not.
std::string comparedName(const std::string& name) {
  std::wstring wide = widened(name);
  if (wide.empty()) return std::string();
  std::wstring upper(wide.size(), L'\0');
  const int length = static_cast<int>(wide.size());
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, &upper[0], length) ==
      length)
    for (size_t i = 0; i < wide.size(); ++i)
      if (CompareStringOrdinal(&wide[i], 1, &upper[i], 1, TRUE) == CSTR_EQUAL) wide[i] = upper[i];
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// The full path of a device is "\\.\NAME" ("\\.\NUL" for "d\nul.bgl"); a
// name that starts so is the device's own and never a file's either.
bool namesDevice(const std::string& path) {
  if (path.empty() || isLongPathForm(path)) return false;
  return fullPathOf(widened(path)).rfind(L"\\\\.\\", 0) == 0;
}
