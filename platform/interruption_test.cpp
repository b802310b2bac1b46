#include "interruption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> removed;

void record(const char* path) {
  removed.push_back(path);
}

// What an interruption removes: the files still held, each once, never one
// let go of (put in place, or removed by its owner).
TEST(Interruption, RemovesWhatIsHeldOnceAndNothingLetGo) {
  removed.clear();
  HeldTemporary tile("533945~1.tmp"), image("p~1.tmp");
  { HeldTemporary geoTiff("g/533945~1.tmp"); }
  image.letGo();
  HeldTemporary later;
  later.hold("first~1.tmp");
  later.hold("second~1.tmp");  // the first let go
  removeHeldTemporaries(record);
  EXPECT_EQ(removed, (std::vector<std::string>{"533945~1.tmp", "second~1.tmp"}));
  removeHeldTemporaries(record);
  EXPECT_EQ(removed.size(), 2u);
}

// The name is this process's, beside the file, in place of its extension.
TEST(Interruption, TemporaryNamesAreTheProcesssOwn) {
  const std::string pid = std::to_string(processNumber());
  struct Case {
    const char* name;
    int attempt;
    std::string temporary;
  };
  const Case cases[] = {
      {"533945.raw", 0, "533945~" + pid + ".tmp"},
      {"g/533945.tif", 0, "g/533945~" + pid + ".tmp"},
      {"p.png", 3, "p~" + pid + "-3.tmp"},
      {"x.raw.", 0, "x.raw.~" + pid + ".tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(temporaryNameFor(c.name, c.attempt), c.temporary);
}

}  // namespace
