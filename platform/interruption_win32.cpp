#include "interruption.h"

#include <windows.h>

#include "wide_names_win32.h"

namespace {

void removePath(const char* path) {
  DeleteFileW(fileSystemPath(path).c_str());
}

// Runs on a thread of its own while the others go on; the default handler
// after it ends the process as Ctrl-C ends it.
BOOL WINAPI removeOnControlEvent(DWORD) {
  removeHeldTemporaries(removePath);
  return FALSE;
}

}  // namespace

void setUpInterruption() {
  SetConsoleCtrlHandler(removeOnControlEvent, TRUE);
}

unsigned long processNumber() {
  return static_cast<unsigned long>(GetCurrentProcessId());
}
