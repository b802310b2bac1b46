#include "search_path.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchPathFrom, RelativeEntriesTakenFromTheWorkingFolder) {
  struct Case {
    const char* path;
    const char* anchored;
  };
  const Case cases[] = {
      {"/usr/bin:/bin", "/usr/bin:/bin"},
      {"tools:/bin", "/w d/tools:/bin"},
      {".:../bin", "/w d/.:/w d/../bin"},
      // An empty entry, at either end or inside, is the current folder.
      {"", "/w d"},
      {":/bin", "/w d:/bin"},
      {"/bin:", "/bin:/w d"},
      {"/bin::/usr/bin", "/bin:/w d:/usr/bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(searchPathFrom(c.path, "/w d"), c.anchored) << c.path;
}

}  // namespace
