/*
 * Checks the converter's argument list as whole vectors, so a change of order fails as surely as a
 * wrong value. Only converterArguments is called: no list is written and no converter is started.
 * The first test varies the jobs and the second the mesh, LOD and preview.
 */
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
  // An explicit 0 must give the same list as leaving the jobs out.
  EXPECT_EQ(converterArguments(5339, 8, false, 0),
            (Arguments{"-lod", "8", "-f", "flist.txt", "5339.bgl"}));
  EXPECT_EQ(converterArguments(6441, 12, true),
            (Arguments{"-lod", "12", "-preview", "6441.png", "-f", "flist.txt", "6441.bgl"}));
  // A count of 1 is still passed on; only 0 and below drop the option.
  EXPECT_EQ(converterArguments(5339, 8, false, 1),
            (Arguments{"-lod", "8", "-j", "1", "-f", "flist.txt", "5339.bgl"}));
  EXPECT_EQ(
      converterArguments(5339, 0, true, 4),
      (Arguments{"-lod", "0", "-preview", "5339.png", "-j", "4", "-f", "flist.txt", "5339.bgl"}));
}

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
  // These calls leave the jobs out, so no expected list holds a "-j".
  for (const Case& c : cases)
    EXPECT_EQ(converterArguments(c.mesh, c.lod, c.preview), c.expected)
        << c.mesh << " " << c.lod << " " << c.preview;
}

}  // namespace
