// Folders of the working folder that a run makes, fills and takes away again:
// sildowe's folder for each mesh it converts side by side. Paths are the
// bytes the programs hold, ANSI code page bytes on Windows.
#ifndef PLATFORM_FOLDERS_H_
#define PLATFORM_FOLDERS_H_

#include <string>

enum class NewFolder { created, taken, failed };

// Creates the folder `path`. `taken` when anything at all already has that
// name (a file, a folder, a link, a link to nothing), which is then left as
// it is.
NewFolder createNewFolder(const std::string& path);

// Moves the file `from` to `to`, replacing a file of that name (on POSIX a
// link of that name is replaced, never written through). False when it
// cannot, a folder named `to` among the reasons.
bool moveFileReplacing(const std::string& from, const std::string& to);

// Whether nothing that the system knows of stops a move from taking away the
// file `path` now (moving it, or replacing it). On Windows the move needs to
// open it for deletion: a program that holds it open without sharing that
// (an image viewer showing it, which shares reading only, the simulator) and
// the read-only attribute stop it, though it may be read. On POSIX neither an
// open file nor the file's own mode stops a move (the folder's permissions
// do, and the move itself answers for them): true.
bool moveCanTakeAway(const std::string& path);

// Removes the folder `path` with everything in it, as far as it can. Links
// (and on Windows junctions) inside are removed, never followed.
void removeFolderTree(const std::string& path);

// Removes the folder `path` when it is empty; a folder with anything in it,
// or a failure, leaves it as it is.
void removeEmptyFolder(const std::string& path);

// The full path of the working folder; empty when it cannot be told (or, on
// Windows, spelled in the ANSI code page).
std::string workingFolder();

// A folder text that names the same folder from any current folder: a
// relative one is taken from the working folder (on Windows by the system's
// full-path rules, so "data", "..\data" and "C:data" all work); one that
// already starts at a root stays as it is, the empty text (the root of the
// current drive) among them. A trailing separator stays.
std::string absoluteFolderText(const std::string& folderText);

#endif  // PLATFORM_FOLDERS_H_
