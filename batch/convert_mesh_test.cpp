#include "convert_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ConverterArguments, TheLodTheListAndTheOutputAfterTheMesh) {
  struct Case {
    int mesh, lod;
    bool preview;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {5339, 8, false, {"-lod", "8", "-f", "flist.txt", "5339.bgl"}},
      {5339, 12, true, {"-lod", "12", "-preview", "5339.png", "-f", "flist.txt", "5339.bgl"}},
      // The LOD as atoi read it, whatever it is: the converter judges it.
      {1001, 0, false, {"-lod", "0", "-f", "flist.txt", "1001.bgl"}},
      {6841, -3, true, {"-lod", "-3", "-preview", "6841.png", "-f", "flist.txt", "6841.bgl"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(converterArguments(c.mesh, c.lod, c.preview), c.expected)
        << c.mesh << " " << c.lod << " " << c.preview;
}

}  // namespace
