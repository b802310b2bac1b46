// How our own programs beside the two speak, the stand-in tools and those of
// tools/ (memgen, gsigen, tmfpreview): one line on standard error, led by the
// program's name, so that a failure shows which program of a chain stopped.
#ifndef STANDINS_REPORT_H_
#define STANDINS_REPORT_H_

#include <cstdio>
#include <string>

inline void report(const char* tool, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", tool, text.c_str());
}

// Reports the failure and gives the exit status for it.
inline int failure(const char* tool, const std::string& reason) {
  report(tool, reason);
  return 1;
}

#endif  // STANDINS_REPORT_H_
