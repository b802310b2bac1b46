#include "wide_names_win32.h"

#include <windows.h>

#include <vector>

namespace {

// Win32 keeps room for an 8.3 name after a folder: folders of 248 characters
// and more, and other paths of MAX_PATH (260) and more, need the "\\?\" form.
const size_t kLongPath = MAX_PATH - 12;

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::wstring fullPathOf(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::vector<wchar_t> full(size);
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::wstring();
  return std::wstring(full.data(), length);
}

std::wstring widened(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], size);
  return wide;
}

bool narrowed(const wchar_t* wide, std::string* ansi) {
  // With UTF-8 as the ANSI code page (an option of Windows 10 and later)
  // every character has a spelling; the call then takes neither the best-fit
  // flag nor the default-character report, and only a lone surrogate fails.
  const bool utf8 = GetACP() == CP_UTF8;
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  int size = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr,
                                 utf8 ? nullptr : &usedDefault);
  const bool exact = size > 0 && !usedDefault;
  if (size <= 0) {
    flags = 0;
    size = WideCharToMultiByte(CP_ACP, flags, wide, -1, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) {
    ansi->clear();
    return false;
  }
  std::vector<char> bytes(static_cast<size_t>(size));
  WideCharToMultiByte(CP_ACP, flags, wide, -1, bytes.data(), size, nullptr, nullptr);
  ansi->assign(bytes.data(), static_cast<size_t>(size - 1));
  return exact;
}

std::wstring fileSystemPath(const std::string& ansiPath) {
  std::wstring path = widened(ansiPath);
  if (path.size() < kLongPath || startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\"))
    return path;
  size_t cut = path.find_last_of(L"\\/:");
  std::wstring folder = cut == std::wstring::npos ? L"." : path.substr(0, cut + 1);
  std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  std::wstring full = fullPathOf(folder);
  if (full.empty()) return path;
  if (full.back() != L'\\') full += L'\\';
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2) + name;
  return L"\\\\?\\" + full + name;
}
