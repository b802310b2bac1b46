/*
 * Table-driven checks of two helpers: one derives the mosaic's path from the folder and the output
 * name, the other refuses a folder name that is empty or clashes with a file of the run.
 */
#include "geotiff_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MosaicPathFor, NamedAfterTheOutputsLastPart) {
  struct Case {
    std::string folder, output, mosaic;
  };
  // Either slash separates parts and only the last extension is replaced: folder "g" with
  // "sub\a.b.bgl" gives "g/a.b.vrt".
  const Case cases[] = {
      {"g", "out.bgl", "g/out.vrt"},      {"g/", "sub/a.BGL", "g/a.vrt"},
      {"g", "sub\\a.b.bgl", "g/a.b.vrt"}, {"g", "out", "g/out.vrt"},
      {"g", "sub/", "g/sub.vrt"},  // the folder "sub", not ".vrt"
  };
  for (const Case& c : cases) EXPECT_EQ(mosaicPathFor(c.folder, c.output), c.mosaic) << c.output;
}

TEST(RefuseGeoTiffFolderName, NoNameAndTheRunsOwnFiles) {
  const std::vector<std::string> runFiles = {"dm50.inf", "dm50.tmf", "dm50c.tmf", "out.bgl",
                                             "533901.raw"};
  struct Case {
    std::string folder, message;  // empty: allowed
  };
  // Matching ignores case and a trailing slash of either kind, yet the message quotes the name as
  // given.
  const Case cases[] = {
      {"", "can't open file : ''\n"},
      {"dm50.inf", "can't open file : dm50.inf\n"},
      {"DM50C.TMF/", "can't open file : DM50C.TMF/\n"},
      {"Out.Bgl", "can't open file : Out.Bgl\n"},
      {"533901.raw\\", "can't open file : 533901.raw\\\n"},
      {"g", ""},
      {"dm50", ""},
      {"533901", ""},
      {"no such folder/dm50.inf", ""},  // another folder's dm50.inf is no file of the run
  };
  for (const Case& c : cases)
    EXPECT_EQ(refuseGeoTiffFolderName(c.folder, runFiles).message(), c.message) << c.folder;
}

}  // namespace
