// The files that both programs read and write: opening sources and lists,
// creating the files a run writes in the working folder (tiles, "dm50.inf",
// "flist.txt"), and removing the RAW tiles. Paths are the bytes the programs
// hold, ANSI code page bytes on Windows, where every file is reached through
// the wide-character API, at whatever length of path.
#ifndef PLATFORM_FILES_H_
#define PLATFORM_FILES_H_

#include <cstdint>
#include <cstdio>
#include <string>

// Which file an open file or a name reaches: device and inode on POSIX,
// volume serial number and file index on Windows. Two names of one file (a
// link, another spelling, another folder on the way) have one identity, which
// stays known after the file is closed.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What opening a file for reading learns of it along the way: which file it
// is and how long it was then.
struct OpenedFile {
  FileIdentity identity;
  uint64_t length = 0;
};

// An open file that closes itself; empty when the open failed.
class ScopedFile {
 public:
  ScopedFile() = default;
  explicit ScopedFile(std::FILE* file) : file_(file) {}
  ~ScopedFile() { close(); }
  ScopedFile(ScopedFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  ScopedFile& operator=(ScopedFile&& other) noexcept {
    if (this != &other) {
      close();
      file_ = other.file_;
      other.file_ = nullptr;
    }
    return *this;
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the file now: false when it was not open, or when bytes still
  // buffered could not be written or the close itself failed.
  bool close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file && std::fclose(file) == 0;
  }

 private:
  std::FILE* file_ = nullptr;
};

// Opens a path for reading in binary mode when it names a readable regular
// file; returns nullptr for a folder, a device, a pipe or anything that cannot
// be opened, so that such a match is skipped and nothing ever blocks on it.
// `opened`, when given, gets the file's identity and length.
std::FILE* openRegularFileForReading(const std::string& path, OpenedFile* opened = nullptr);

// The same, unbuffered, for a converter's source: its readers read in
// blocks of their own, and a look at its first and last bytes reads a few
// hundred; a stream buffer would only cost an allocation and a copy.
inline ScopedFile openSourceFile(const std::string& path, OpenedFile* opened = nullptr) {
  ScopedFile file(openRegularFileForReading(path, opened));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

// Whether a match that openRegularFileForReading could not open is a file
// all the same, one that may not be read: no permission, a folder on its way
// that may not be searched, or on Windows a file that another program holds
// open without sharing it (a download still being written, a virus scanner at
// work). False for what is no file: a folder, a pipe, a device, a name that
// has gone, a link that leads nowhere.
bool isUnreadableFile(const std::string& path);

// Opens a path for reading in text mode, as fopen(path, "r") does: the
// converter's "-f" list.
std::FILE* openTextFileForReading(const std::string& path);

// Positions an open file at a byte offset from its start, and tells its
// length (without moving it), with 64-bit offsets on every system: a zip may
// exceed 2 GB.
bool seekFile(std::FILE* file, uint64_t offset);
bool fileLength(std::FILE* file, uint64_t* length);

// Reads up to `size` bytes from byte `offset` of an open file, neither using
// nor moving the stream's position, so that several threads may read one
// file at once (the members of one zip). The stream must be unbuffered
// (openSourceFile's). The bytes read: fewer than `size` only at the end of
// the file or on a failure. A regular file gives fewer than asked only at its
// end, so a short read is taken as the end without asking again.
size_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size);

// Creates `name` in the working folder for writing ("wb", or "w" for a text
// file) as a new file that takes the name: a file of that name is replaced,
// never written through, so that a link of that name (symbolic, or a hard
// link to a file elsewhere) keeps what it leads to as it was.
std::FILE* createOutputFile(const std::string& name, bool text);

// Writes `size` bytes as the whole of a file `name` in binary mode: first
// to a new file beside it (temporaryNameFor, created exclusively and held
// for an interruption to remove), which then takes the name, replacing
// whatever had it as createOutputFile does. kNotCreated when the new file
// cannot be created or cannot take the name (a folder of that name),
// kNotWritten when a byte cannot be written or the close fails; either
// way the new file is gone and the name keeps what it had.
enum class OutputWrite { kWritten, kNotCreated, kNotWritten };
OutputWrite writeOutputFile(const std::string& name, const void* data, size_t size);

// The name under which the file system keeps a file created as `name`: on
// Windows without the trailing dots and spaces that it drops ("x.raw. " is
// "x.raw"), but for a "\\?\" path, kept as it stands; elsewhere `name`
// itself.
std::string storedFileName(const std::string& name);

// Creates `path` for writing in binary mode only where nothing of that name
// exists (never through a link, never over a file); `taken` tells whether
// something of that name was in the way.
std::FILE* createNewFile(const std::string& path, bool* taken);

// Gives the file `from` the name `to` in one step, replacing a file of that
// name (on POSIX a link of that name itself, never what it points to). False
// when `to` cannot take it: a folder of that name, say.
bool replaceFile(const std::string& from, const std::string& to);

// Removes one file; a failure is ignored.
void removeFile(const std::string& path);

// How many files the process may have open at once: the soft limit of
// RLIMIT_NOFILE on POSIX (a huge number where there is none), the C
// library's streams (_getmaxstdio) on Windows.
uint64_t openFileLimit();

bool identifyFile(std::FILE* open, FileIdentity* identity);
// False when nothing of that name can be reached.
bool identifyPath(const std::string& path, FileIdentity* identity);

// Removes every regular file of the working folder whose name ends in
// `extension` (ASCII, with its dot: ".raw"), letter case aside: never a
// folder, on POSIX never a link, and on Windows never a file whose short 8.3
// name alone matches, but every long name that does, also one that the ANSI
// code page cannot spell. Failures are ignored.
void removeFilesEndingIn(const std::string& extension);

#endif  // PLATFORM_FILES_H_
