// A mosaic drawn as shaded relief: elevation tints lit from the north-west,
// 0 m (where the data set's sea ends up) in pale blue, land below sea level in
// teal, and cells without data in flat magenta so that gaps and seams stand
// out.
#ifndef TOOLS_RELIEF_H_
#define TOOLS_RELIEF_H_

#include <cstdint>
#include <vector>

#include "standins/tmf_format.h"

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows from the top, 3 bytes a pixel
};

// Blocks of cells are merged so that the longer side has at most `maxSide`
// pixels; a block holding any cell without data is drawn as no data, so that
// even a gap of one cell stays visible.
RgbImage shadedRelief(const tmf::Mosaic& mosaic, int maxSide);

#endif  // TOOLS_RELIEF_H_
