/*
 * Checks the extension test on spelling alone, with one table that must match and one that must
 * not.
 */
#include "output_name.h"

#include <gtest/gtest.h>

namespace {

TEST(HasSourceOrTileExtension, TheFourExtensionsInAnyCase) {
  for (const char* name : {"x.raw", "X.RAW", "a.b.RaW", ".raw", "d/5339.mem", "533945.MEM",
                           "FG-GML-5339-45-DEM10B-20161001.xml", "x.Xml",
                           "FG-GML-5238-74-DEM5A.zip", "x.ZIP", "sub\\x.zIp"})
    EXPECT_TRUE(hasSourceOrTileExtension(name)) << name;
}

TEST(HasSourceOrTileExtension, AnythingElse) {
  // The extension must end the name and keep its dot, so "x.raw.bgl" and "xraw" both fail.
  for (const char* name :
       {"out.bgl", "5339.BGL", "x.raw.bgl", "x.rawx", "xraw", "x.zi", "x.zip.bgl", "raw", "", "."})
    EXPECT_FALSE(hasSourceOrTileExtension(name)) << name;
}

}  // namespace
