/*
 * Holds spacingCode to its limits: 49 is read, 50 is not, and malformed endings give 0.
 */
#include "dem_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// In the name without a blank the digits are sought from its first letter, "F", which ends the
// search with 0.
TEST(SpacingCode, TheMetresAtTheEndOfTheMapName) {
  const std::pair<std::string, uint8_t> cases[] = {
      {"FG-GML-5238-74-00 5m", 5},
      {"FG-GML-5238-74-0010m", 0},  // no blank before it: no spacing
                                    // read
      {"FG-GML-5238-74 10m  ", 10},
      {"FG-GML-5238-74-41 1m", 1},
      {"FG-GML-5238-74 49m  ", 49},
      {"FG-GML-5238-74 50m  ", 0},  // the .mem code
      {"FG-GML-5238-74 255m ", 0},
      {"FG-GML-5238-74 5    ", 0},
      {"FG-GML-5238-74 m    ", 0},
      {"FG-GML-5238-74 5.0m ", 0},
      {"                    ", 0},
      {"5m", 5},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(spacingCode(name), code) << name;
}

}  // namespace
