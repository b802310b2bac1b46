/*
 * Removes the held temporaries on a stop signal, then lets that signal's default action end the
 * process, so the parent sees a death by signal.
 */
#include "interruption.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

const int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

void unlinkPath(const char* path) {
  unlink(path);
}

void removeAndStop(int signal) {
  removeHeldTemporaries(unlinkPath);
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  // Must come before raise(): with this handler still installed, the raised signal would run it
  // again, without end.
  sigaction(signal, &byDefault, nullptr);
  // Delivered once the handler returns, and the process ends as the signal
  // ends it.
  raise(signal);
}

}  // namespace

void setUpInterruption() {
  for (int s : kStopSignals) {
    struct sigaction before;
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction handler;
    std::memset(&handler, 0, sizeof handler);
    handler.sa_handler = removeAndStop;
    sigemptyset(&handler.sa_mask);
    // Blocks all three during the handler, so a second stop signal waits until the removal is
    // done.
    for (int t : kStopSignals) sigaddset(&handler.sa_mask, t);
    sigaction(s, &handler, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

unsigned long processNumber() {
  return static_cast<unsigned long>(getpid());
}
