// JPGIS GML DEM files of the GSI's elevation data, in the layout of the real
// downloads (one XML file per mesh): the header elements, the envelope, the
// grid's limits, the tuple list "TYPE,VALUE" one cell a line, north-west
// cell first, then the sequence rule and the start point.
#ifndef TOOLS_GSI_DEM_FILE_H_
#define TOOLS_GSI_DEM_FILE_H_

#include <cstdint>
#include <string>

#include "mesh.h"

struct GsiProduct {
  const char* name;  // "DEM10B", in file names
  int columns, rows;
  bool tertiary;  // a file per tertiary mesh, else per secondary mesh
  const char* typeUtf8;
  const char* typeShiftJis;
};

// DEM10B (secondary mesh, 1125 x 750, 0.4"), DEM5A (tertiary, 225 x 150,
// 0.2"), DEM1A (tertiary, 1125 x 750, 0.04"); nullptr for another name.
const GsiProduct* findGsiProduct(const std::string& name);

struct GsiDemLayout {
  bool shiftJis = false;  // else UTF-8
  bool byteOrderMark = false;
  bool crlf = true;
  // The first and the last cell of the tuple list, column and row; cells
  // before and after them have no tuple. A last cell of -1, -1 is the grid's.
  int64_t startX = 0, startY = 0;
  int64_t endX = -1, endY = -1;
  std::string srsName = "fguuid:jgd2011.bl";
};

// What the tuple list of a file holds.
struct GsiDemCounts {
  int64_t ground = 0, sea = 0, inlandWater = 0;
};

// "FG-GML-5238-74-00-DEM5A-20161001.xml"
std::string gsiDemFileName(const Mesh& mesh, const GsiProduct& product);

// The whole file. `metres(latitude, longitude)` gives the height at a cell's
// centre, kSea (terrain.h) over the sea; `lake` marks inland water, or is
// nullptr for none.
std::string gsiDemText(const Mesh& mesh, const GsiProduct& product, const GsiDemLayout& layout,
                       double (*metres)(double, double), bool (*lake)(double, double),
                       GsiDemCounts* counts);

#endif  // TOOLS_GSI_DEM_FILE_H_
