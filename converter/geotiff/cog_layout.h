// The layout of a Cloud Optimized GeoTIFF of one tile, as GDAL's COG
// validator wants it: a classic little-endian TIFF whose image file
// directories (the full resolution first, then each overview, smaller and
// smaller) stand at the start, followed by the compressed blocks from the
// smallest overview to the full resolution, each level's blocks row after
// row. Blocks are 256 x 256 samples, DEFLATE (Compression 8); a tile's
// heights are Float32 with the floating-point predictor (Predictor 3), its
// source codes bytes without a predictor (cog_block.h). Overviews halve the
// level above until its longer side is 256 samples or fewer.
//
// The directories carry the baseline tags of a tiled one-band image, GDAL's
// no-data value (GDAL_NODATA, the number as ASCII text) and, on the full
// resolution alone, the georeference: GeoKeyDirectory (a geographic model,
// PixelIsArea, WGS 84 as EPSG 4326), ModelPixelScale and ModelTiepoint.
#ifndef CONVERTER_GEOTIFF_COG_LAYOUT_H_
#define CONVERTER_GEOTIFF_COG_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kCogBlockSide = 256;

// Where the grid lies: the north-west corner of its north-west cell (not its
// centre) and the spacing of its cells, WGS 84 degrees.
struct GeoReference {
  double north = 0;
  double west = 0;
  double cellWidth = 0;   // east-west
  double cellHeight = 0;  // north-south, positive
};

// What a sample is.
struct CogFormat {
  uint16_t bitsPerSample = 0;
  uint16_t sampleFormat = 0;  // 1 unsigned integer, 3 floating point
  uint16_t predictor = 0;     // 1 none, 3 floating point
  std::string noData;         // the no-data value as GDAL writes it
};

// A tile's heights: Float32 metres, -9999 where none.
CogFormat heightFormat();
// A tile's source codes: bytes, 0 where nothing is known.
CogFormat sourceFormat();

struct CogLevel {
  int columns = 0;
  int rows = 0;
  int blocksAcross = 0;
  int blocksDown = 0;
  size_t blockCount() const {
    return static_cast<size_t>(blocksAcross) * static_cast<size_t>(blocksDown);
  }
};

struct CogBlock {
  size_t level;  // 0 is the full resolution
  int across;
  int down;
};

struct CogLayout {
  CogFormat format;
  std::vector<CogLevel> levels;  // the full resolution, then each overview
  std::vector<CogBlock> blocks;  // in the order of the file
  uint32_t headerSize = 0;       // the bytes before the first block
};

// The layout of a grid of columns x rows samples (both at least 1).
CogLayout cogLayoutFor(int columns, int rows, const CogFormat& format);

// The bytes that precede the blocks: the TIFF header and every directory with
// the values it points to. `blockSizes` are the compressed sizes of the
// blocks in the order of the file; they follow the header without a gap.
// Empty when the file would pass the 4 GiB that a classic TIFF can address.
std::vector<uint8_t> cogHeaderBytes(const CogLayout& layout, const GeoReference& where,
                                    const std::vector<uint32_t>& blockSizes);

#endif  // CONVERTER_GEOTIFF_COG_LAYOUT_H_
