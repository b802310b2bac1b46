/*
 * Checks spacingCode against a table of map names, with and without padding, on both sides of the
 * limit of 50 and with endings that are not whole metres.
 */
#include "exact_tile.h"

#include <gtest/gtest.h>

namespace {

TEST(SpacingCode, TheMetresAtTheEndOfTheMapName) {
  const std::pair<std::string, uint8_t> cases[] = {
      {"FG-GML-5238-74-00 5m", 5},
      {"FG-GML-5238-74-0010m", kSourceNothing},  // no blank before it: no spacing read
      {"FG-GML-5238-74 10m  ", 10},
      {"FG-GML-5238-74-41 1m", 1},
      {"FG-GML-5238-74 49m  ", 49},
      {"FG-GML-5238-74 50m  ", kSourceNothing},  // the .mem code
      {"FG-GML-5238-74 255m ", kSourceNothing},
      {"FG-GML-5238-74 5    ", kSourceNothing},
      {"FG-GML-5238-74 m    ", kSourceNothing},
      {"FG-GML-5238-74 5.0m ", kSourceNothing},
      {"                    ", kSourceNothing},
      {"5m", 5},
  };
  // The name is streamed so that a failure shows which row it came from.
  for (const auto& [name, code] : cases) EXPECT_EQ(spacingCode(name), code) << name;
}

}  // namespace
