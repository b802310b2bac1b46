#include "process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tool killed by a signal has failed: its status is 128 and the signal's
// number, as the shell reports it, never 0.
TEST(RunProgram, StatusOfAnEndBySignal) {
  struct Case {
    const char* script;
    int status;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -KILL $$", 128 + 9},
      {"kill -TERM $$", 128 + 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runProgram({"sh", "-c", c.script}), c.status) << c.script;
    EXPECT_EQ(runCommandLine(c.script), c.status) << c.script;
  }
}

}  // namespace
