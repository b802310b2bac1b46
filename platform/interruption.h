// What an interrupted run leaves behind: nothing but what it finished. The
// files a run writes under a new name before they take theirs (tiles, the
// preview, GeoTIFFs) are held here while they exist, and Ctrl-C or SIGTERM
// (the console's control events on Windows) removes every one held before
// the process ends as the signal ends it.
#ifndef PLATFORM_INTERRUPTION_H_
#define PLATFORM_INTERRUPTION_H_

#include <string>

// Installs the handlers: SIGINT, SIGHUP and SIGTERM (each unless ignored at
// the start) and the console's control events remove the held temporaries;
// SIGXFSZ is ignored, so that a write past the file-size limit fails with
// EFBIG as on a full disk instead of ending the process.
void setUpInterruption();

// A name for a new file beside `name`, this process's own: the name without
// its last ".xyz" (".raw", ".png", ".tif"), then "~PID.tmp", or for a later
// `attempt` "~PID-N.tmp", for a name left by an earlier process of the
// same number.
std::string temporaryNameFor(const std::string& name, int attempt);

// A temporary file the run has just created, removed by an interruption
// until it is let go: once it has its final name, or once it is removed.
// A handful are held at once (one per file being written); one beyond the
// table's room is simply not removed.
class HeldTemporary {
 public:
  HeldTemporary() = default;
  explicit HeldTemporary(const std::string& path) { hold(path); }
  ~HeldTemporary() { letGo(); }
  HeldTemporary(const HeldTemporary&) = delete;
  HeldTemporary& operator=(const HeldTemporary&) = delete;

  void hold(const std::string& path);  // lets go of the one held before
  void letGo();

 private:
  int slot_ = -1;
};

// For the handlers: hands every temporary still held to `remove` (on POSIX
// a call safe in a signal handler, unlink), once.
void removeHeldTemporaries(void (*remove)(const char* path));

// This process's number, as the system knows it.
unsigned long processNumber();

#endif  // PLATFORM_INTERRUPTION_H_
