// The file formats of our stand-in terrain tools. They are this project's
// own, made up so that the converter's tool chain can run end to end; no real
// terrain tool reads or writes them. Every number is little-endian.
//
// Mosaic ("dm50.tmf", written by resample.exe), a 64-byte header and samples:
//   offset  size  field
//        0     4  magic "TMF1"
//        4     4  int32   columns
//        8     4  int32   rows
//       12     4  int32   LOD (-1 for "Auto")
//       16     8  float64 north   the destination area of the control
//       24     8  float64 south   file, decimal degrees
//       32     8  float64 west
//       40     8  float64 east
//       48     8  float64 cell width, degrees of longitude
//       56     8  float64 cell height, degrees of latitude
//       64  2×c×r int16 samples in metres, row 0 the northern one, each row
//                 from west to east; -32768 where no source covers the cell.
//   The grid starts at the north-west corner (north, west); cell (i, j) has
//   its centre at latitude north - (i + 0.5) × height and longitude
//   west + (j + 0.5) × width. The grid covers the destination area to
//   within half a cell.
//
// Compressed mosaic ("dm50c.tmf", written by tmfcompress.exe):
//        0     4  magic "TMFZ"
//        4     4  uint32  length of the mosaic file
//        8     …  the whole mosaic file as one zlib stream
//
// Container (the ".bgl" file, written by tmf2bgl.exe):
//        0     4  magic "TBGL"
//        4     4  uint32  length of the payload
//        8     4  uint32  CRC-32 (as zlib's crc32) of the payload
//       12     …  payload: the compressed mosaic file, byte for byte
#ifndef STANDINS_TMF_FORMAT_H_
#define STANDINS_TMF_FORMAT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tmf {

using Bytes = std::vector<unsigned char>;

constexpr int16_t kNoData = -32768;
constexpr int32_t kLodAuto = -1;
constexpr size_t kHeaderSize = 64;
constexpr size_t kCompressedHeaderSize = 8;
constexpr size_t kContainerHeaderSize = 12;
// 128 MiB of samples: far more than one primary mesh of 50 m data with its
// margin (2800 × 2800 cells); resample.exe coarsens a finer grid to fit.
constexpr uint64_t kMaxCells = uint64_t{1} << 26;

struct Mosaic {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t lod = kLodAuto;
  double north = 0, south = 0, west = 0, east = 0;
  double cellWidthDeg = 0, cellHeightDeg = 0;
  std::vector<int16_t> samples;  // rows × columns

  int16_t at(int32_t row, int32_t column) const {
    return samples[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                   static_cast<size_t>(column)];
  }
};

Bytes encodeMosaic(const Mosaic& mosaic);
// Fails with a reason on a wrong magic, a size out of range or a length that
// does not match the header.
bool decodeMosaic(const Bytes& file, Mosaic* mosaic, std::string* error);

bool compressMosaicFile(const Bytes& mosaicFile, Bytes* compressed, std::string* error);
bool decompressMosaicFile(const Bytes& compressed, Bytes* mosaicFile, std::string* error);

Bytes packContainer(const Bytes& compressed);
bool unpackContainer(const Bytes& container, Bytes* compressed, std::string* error);

// Reads a mosaic from any of the three layers, told apart by their magic.
bool decodeAnyLayer(const Bytes& file, Mosaic* mosaic, std::string* error);

}  // namespace tmf

#endif  // STANDINS_TMF_FORMAT_H_
