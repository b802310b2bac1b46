#include "console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownInMessage, ControlBytesAsQuestionMarks) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"FG-GML-5339-45-DEM10B.xml", "FG-GML-5339-45-DEM10B.xml"},
      // A screen cleared, and a line of its own faked.
      {"a\x1b[2J\x1b[H.xml", "a?[2J?[H.xml"},
      {"x\r\ndone.\n", "x??done.?"},
      {std::string("a\0b\x7f\x1f ", 6), "a?b?? "},
      // 表 in Shift-JIS (95 5C) and in UTF-8, and a Latin-1 byte, unchanged.
      {"\x95\x5c\\d", "\x95\x5c\\d"},
      {"\xe8\xa1\xa8\x80\xff", "\xe8\xa1\xa8\x80\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownInMessage(c.text), c.shown);
}

}  // namespace
