// How the tools end on a bad argument or a failed write: one line
// "<tool>: <reason>" on standard error, and status 1.
#ifndef TOOLS_TOOL_FAILURE_H_
#define TOOLS_TOOL_FAILURE_H_

#include <cstdio>
#include <string>

inline int toolFailure(const char* tool, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
  return 1;
}

#endif  // TOOLS_TOOL_FAILURE_H_
