// Between the names that the programs hold (ANSI code page bytes) and the
// wide-character API of Windows, which reaches every file whatever its name
// and however long its path. The "A" functions reach neither a name that the
// code page cannot spell nor a path of MAX_PATH characters or more.
#ifndef PLATFORM_WIDE_NAMES_WIN32_H_
#define PLATFORM_WIDE_NAMES_WIN32_H_

#include <string>

// The UTF-16 form of ANSI bytes.
std::wstring widened(const std::string& ansi);

// The ANSI bytes of a UTF-16 name. False when some character has no exact
// spelling in the code page (Ω or 日本 under code page 1252): `ansi` then holds
// the code page's default character, "?", in its place, and no path built from
// it reaches the file. No "best fit" either: under code page 1252 a full-width
// "＼" would become "\" and lead into another folder.
bool narrowed(const wchar_t* wide, std::string* ansi);

// The wide path that reaches `ansiPath` whatever its length: the path itself
// while it is short, and the "\\?\" form of its full path once it is long
// enough to trouble the file system calls. The last component is kept as it is
// (a search pattern's wildcards, a name's trailing dots).
std::wstring fileSystemPath(const std::string& ansiPath);

// The full path of `path` taken from the current folder (GetFullPathNameW);
// empty when there is none.
std::wstring fullPathOf(const std::wstring& path);

#endif  // PLATFORM_WIDE_NAMES_WIN32_H_
