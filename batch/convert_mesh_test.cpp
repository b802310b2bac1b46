#include "convert_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

TEST(ConverterArguments, OneMesh) {
  // The one-at-a-time command line, which no "-j" of the batch may change.
  EXPECT_EQ(converterArguments(5339, 8, false),
            (Arguments{"-lod", "8", "-f", "flist.txt", "5339.bgl"}));
  EXPECT_EQ(converterArguments(5339, 8, false, 0),
            (Arguments{"-lod", "8", "-f", "flist.txt", "5339.bgl"}));
  EXPECT_EQ(converterArguments(6441, 12, true),
            (Arguments{"-lod", "12", "-preview", "6441.png", "-f", "flist.txt", "6441.bgl"}));
  EXPECT_EQ(converterArguments(5339, 8, false, 1),
            (Arguments{"-lod", "8", "-j", "1", "-f", "flist.txt", "5339.bgl"}));
  EXPECT_EQ(
      converterArguments(5339, 0, true, 4),
      (Arguments{"-lod", "0", "-preview", "5339.png", "-j", "4", "-f", "flist.txt", "5339.bgl"}));
}

}  // namespace
