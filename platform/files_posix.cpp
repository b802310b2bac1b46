#include "files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "interruption.h"
#include "wildcard.h"

namespace {

FileIdentity identityOf(const struct stat& info) {
  FileIdentity identity;
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return identity;
}

}  // namespace

std::FILE* openRegularFileForReading(const std::string& path, OpenedFile* opened) {
  // O_NONBLOCK so that opening a FIFO never waits for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(fd);
    return nullptr;
  }
  if (opened) {
    opened->identity = identityOf(info);
    opened->length = static_cast<uint64_t>(info.st_size);
  }
  // O_NONBLOCK stays: it changes nothing for a regular file, and taking it
  // off would cost two system calls a source.
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool isUnreadableFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

std::FILE* openTextFileForReading(const std::string& path) {
  return std::fopen(path.c_str(), "r");
}

bool seekFile(std::FILE* file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool fileLength(std::FILE* file, uint64_t* length) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return false;
  *length = static_cast<uint64_t>(info.st_size);
  return true;
}

size_t readFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
  const int fd = fileno(file);
  size_t done = 0;
  while (done < size) {
    if (offset + done > static_cast<uint64_t>(INT64_MAX)) break;
    // Linux moves at most about 2 GB a call, a short read that is no end.
    const size_t want = std::min<size_t>(size - done, size_t{1} << 30);
    const ssize_t got =
        pread(fd, static_cast<char*>(buffer) + done, want, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < want) break;
  }
  return done;
}

namespace {

// The name is replaced: a link of that name, symbolic or hard, keeps what it
// leads to as it was. Most names are new to the folder (a first run, or the
// tiles of the last one removed), so the name is taken away only when the
// exclusive create finds it there.
int createOutputDescriptor(const std::string& name) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = open(name.c_str(), flags, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat info;
  if (lstat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(name.c_str());
  return open(name.c_str(), flags, 0666);
}

}  // namespace

std::FILE* createOutputFile(const std::string& name, bool text) {
  int fd = createOutputDescriptor(name);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, text ? "w" : "wb");
  if (!file) close(fd);
  return file;
}

// The bytes go to a new file of this process's own beside the name first,
// which takes the name only when whole: an interrupted or killed run never
// leaves a tile cut short under its name, and the rename replaces a link of
// that name itself.
OutputWrite writeOutputFile(const std::string& name, const void* data, size_t size) {
  std::string temporary;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temporary = temporaryNameFor(name, n);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return OutputWrite::kNotCreated;
  HeldTemporary held(temporary);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, static_cast<const char*>(data) + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const bool closed = close(fd) == 0;
  OutputWrite outcome = OutputWrite::kNotWritten;
  if (done == size && closed)
    outcome = rename(temporary.c_str(), name.c_str()) == 0 ? OutputWrite::kWritten
                                                           : OutputWrite::kNotCreated;
  if (outcome != OutputWrite::kWritten) unlink(temporary.c_str());
  return outcome;
}

std::string storedFileName(const std::string& name) {
  return name;
}

std::FILE* createNewFile(const std::string& path, bool* taken) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  *taken = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(path.c_str());
  }
  return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const std::string& path) {
  unlink(path.c_str());
}

uint64_t openFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

bool identifyFile(std::FILE* open, FileIdentity* identity) {
  struct stat info;
  if (fstat(fileno(open), &info) != 0) return false;
  *identity = identityOf(info);
  return true;
}

bool identifyPath(const std::string& path, FileIdentity* identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *identity = identityOf(info);
  return true;
}

void removeFilesEndingIn(const std::string& extension) {
  DIR* dir = opendir(".");
  if (!dir) return;
  const std::string pattern = "*" + extension;
  std::vector<std::string> tiles;
  while (dirent* entry = readdir(dir)) {
    if (!matchesWildcard(pattern, entry->d_name)) continue;
    struct stat info;
    if (lstat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode)) tiles.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& tile : tiles) unlink(tile.c_str());
}
