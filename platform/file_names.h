// Names as the file system takes them: the separator that joins a folder and
// a name, which names it takes for the same file, and which it takes for a
// device. Names are the bytes the programs hold, ANSI code page bytes on
// Windows.
#ifndef PLATFORM_FILE_NAMES_H_
#define PLATFORM_FILE_NAMES_H_

#include <string>

// `name` in `folder`: joined with the system's separator ("\" on Windows,
// "/" elsewhere), none added when `folder` is empty or ends in a separator.
// A "/" ends a folder on Windows too, but not in a "\\?\" path, where it is a
// character of a name like any other.
std::string pathInFolder(const std::string& folder, const std::string& name);

// The form in which the file systems of Windows compare names: two names of
// one form reach one file of a folder. Ordinal, each character taken
// without its case, letters outside ASCII included (É and é, Ω and ω, Ａ and
// ａ, Д and д are one), never two characters as one (ß is not SS) and never
// an accent dropped (é is not e): on Windows as the system's ordinal compare
// without case has it. POSIX names, read as UTF-8, get the same rule from
// the C library's Unicode upper case, so that a run names its files there as
// it would on Windows; there no letter outside ASCII is taken for an ASCII
// one (ı stays apart from I, ſ from s: of two rules, the one that joins
// fewer names), and bytes that are no UTF-8 stay as they are. The form is a
// key to compare, not a name to show.
std::string comparedName(const std::string& name);

// Whether Windows takes `path` for a device rather than a file: NUL, CON,
// AUX, PRN, COM1 ..., with any extension and in any folder ("nul.bgl",
// "d\CON.mem"), as its full-path rules say. Never elsewhere.
bool namesDevice(const std::string& path);

#endif  // PLATFORM_FILE_NAMES_H_
