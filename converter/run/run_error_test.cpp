/*
 * Runs RunError::of over a table covering the four kinds it switches on and compares whole
 * messages, final newline included.
 */
#include "run_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every source's fault is worded here alone, its name's control bytes shown
// as '?'.
TEST(RunErrorOf, EachKindOfFault) {
  struct Case {
    DemFault fault;
    std::string message;
  };
  // The .mem row has a line and an empty reason, as only the line reaches its message; the byte
  // 0x1B in the zip row's name becomes one '?'.
  const Case cases[] = {
      {{DemFaultKind::kInvalidDem, "a.xml", "not XML"}, "invalid dem file : a.xml (not XML)\n"},
      {{DemFaultKind::kInvalidDem, "z.zip:b.xml", "no DEM"},
       "invalid dem file : z.zip:b.xml (no DEM)\n"},
      {{DemFaultKind::kInvalidZip, "b\x1b.zip", "bad CRC"},
       "invalid zip file : b?.zip (bad CRC)\n"},
      {{DemFaultKind::kInvalidMem, "533945.mem", "", 12},
       "invalid mem file : 533945.mem (line 12)\n"},
      {{DemFaultKind::kUnopened, "gone.mem", ""}, "can't open file : gone.mem\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunError::of(c.fault).message(), c.message);
}

}  // namespace
