#include "child_processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"

namespace {

// A conversion succeeds only by ending with status 0 of its own: a converter
// killed (by the user, by the system out of memory) has failed, whatever
// status bits its end left zero.
TEST(WaitForAnyChild, SucceedsOnlyOnExitStatusZero) {
  struct Case {
    const char* script;
    bool succeeds;
  };
  const Case cases[] = {
      {"exit 0", true},         {"exit 1", false},        {"exit 255", false},
      {"kill -KILL $$", false}, {"kill -TERM $$", false}, {"kill -SEGV $$", false},
  };
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  for (const Case& c : cases) {
    ChildProcess child{};
    ASSERT_TRUE(startChildProcess({"sh", "-c", c.script}, scratch.path(), "out.log", &child))
        << c.script;
    bool succeeded = !c.succeeds;
    EXPECT_EQ(waitForAnyChild({child}, &succeeded), 0u) << c.script;
    EXPECT_EQ(succeeded, c.succeeds) << c.script;
  }
}

}  // namespace
