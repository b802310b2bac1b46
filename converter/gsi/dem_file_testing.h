// For the GSI readers' tests: the file gsigen writes for a mesh, its name and
// its text. A 10 m file's tuple list ends after its first rows, as a coastal
// one may, to keep the tests quick.
#ifndef CONVERTER_GSI_DEM_FILE_TESTING_H_
#define CONVERTER_GSI_DEM_FILE_TESTING_H_

#include <gtest/gtest.h>

#include <string>

#include "tools/gsi_dem_file.h"
#include "tools/terrain.h"
#include "tools/zip_writer/zip_writer.h"

inline ZipMember demFile(const std::string& code, const char* product) {
  Mesh mesh;
  EXPECT_TRUE(parseMesh(code, &mesh)) << code;
  GsiDemCounts counts;
  const GsiProduct& p = *findGsiProduct(product);
  GsiDemLayout layout;
  if (!p.tertiary) layout.endX = 10, layout.endY = 3;
  return ZipMember{gsiDemFileName(mesh, p), gsiDemText(mesh, p, layout, syntheticElevationMetres,
                                                       inSyntheticCraterLake, &counts)};
}

#endif  // CONVERTER_GSI_DEM_FILE_TESTING_H_
