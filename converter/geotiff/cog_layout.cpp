/*
 * Plans the file of a tiled, multi-level TIFF and writes the bytes before its blocks. The work
 * takes two passes over the same directory builder: the layout pass sizes the directories with
 * placeholder offsets, and the header pass, run once the compressed sizes are known, fills in the
 * real ones. This works because a directory's length depends on how many values it holds, not on
 * what they are. Levels run from large to small in the directories, while the blocks run from
 * small to large.
 */
#include "cog_layout.h"

#include <cstring>

namespace {

// TIFF field types.
constexpr uint16_t kAscii = 2;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kDouble = 12;

// One tag with its value already in file bytes. The count is of values, not bytes: three doubles
// have count 3 and 24 bytes. Whether the bytes sit in the entry or after the directory is settled
// in putDirectory.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  std::vector<uint8_t> value;  // little-endian, count values of the type
};

// Low byte first by shifting, whatever the host's byte order, to match the "II" mark at the start
// of the header.
void putShort(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void putLong(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putDouble(std::vector<uint8_t>* out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

Entry shorts(uint16_t tag, const std::vector<uint16_t>& values) {
  Entry e{tag, kShort, static_cast<uint32_t>(values.size()), {}};
  for (uint16_t v : values) putShort(&e.value, v);
  return e;
}

Entry longs(uint16_t tag, const std::vector<uint32_t>& values) {
  Entry e{tag, kLong, static_cast<uint32_t>(values.size()), {}};
  for (uint32_t v : values) putLong(&e.value, v);
  return e;
}

Entry doubles(uint16_t tag, const std::vector<double>& values) {
  Entry e{tag, kDouble, static_cast<uint32_t>(values.size()), {}};
  for (double v : values) putDouble(&e.value, v);
  return e;
}

// The text and its NUL; a value of more than 4 bytes padded to an even size,
// so that the next one stays word-aligned.
Entry ascii(uint16_t tag, const std::string& text) {
  // The count takes in the NUL but not the padding byte: "-32768" has count 7 and 8 bytes, while
  // "-9999" has count 6 and needs no padding.
  Entry e{tag, kAscii, static_cast<uint32_t>(text.size() + 1), {}};
  e.value.assign(text.begin(), text.end());
  e.value.push_back(0);
  if (e.value.size() > 4 && e.value.size() % 2 != 0) e.value.push_back(0);
  return e;
}

// The directory of one level, its tags in ascending order as TIFF requires.
std::vector<Entry> directoryOf(size_t index, const CogLevel& level, const CogFormat& format,
                               const GeoReference& where, const std::vector<uint32_t>& offsets,
                               const std::vector<uint32_t>& sizes) {
  std::vector<Entry> entries;
  // The entries are appended in tag order and not sorted later, so a new tag must be put in at its
  // numeric place.
  if (index > 0) entries.push_back(longs(254, {1}));  // NewSubfileType: a reduced image
  entries.push_back(longs(256, {static_cast<uint32_t>(level.columns)}));  // ImageWidth
  entries.push_back(longs(257, {static_cast<uint32_t>(level.rows)}));     // ImageLength
  entries.push_back(shorts(258, {format.bitsPerSample}));                 // BitsPerSample
  entries.push_back(shorts(259, {8}));                                    // Compression: deflate
  entries.push_back(shorts(262, {1}));                    // PhotometricInterpretation: BlackIsZero
  entries.push_back(shorts(277, {1}));                    // SamplesPerPixel
  entries.push_back(shorts(317, {format.predictor}));     // Predictor
  entries.push_back(shorts(322, {kCogBlockSide}));        // TileWidth
  entries.push_back(shorts(323, {kCogBlockSide}));        // TileLength
  entries.push_back(longs(324, offsets));                 // TileOffsets
  entries.push_back(longs(325, sizes));                   // TileByteCounts
  entries.push_back(shorts(339, {format.sampleFormat}));  // SampleFormat
  if (index == 0) {
    // ModelPixelScale, ModelTiepoint (raster 0,0 is the corner of the model's
    // west, north), GeoKeyDirectory: version 1.1.0, three keys, each
    // (key, location 0 = the value itself, count 1, value).
    entries.push_back(doubles(33550, {where.cellWidth, where.cellHeight, 0.0}));
    entries.push_back(doubles(33922, {0.0, 0.0, 0.0, where.west, where.north, 0.0}));
    entries.push_back(shorts(34735, {1, 1, 0, 3,           //
                                     1024, 0, 1, 2,        // GTModelTypeGeoKey: geographic
                                     1025, 0, 1, 1,        // GTRasterTypeGeoKey: PixelIsArea
                                     2048, 0, 1, 4326}));  // GeographicTypeGeoKey: WGS 84
  }
  entries.push_back(ascii(42113, format.noData));  // GDAL_NODATA
  return entries;
}

// The directory and, after it, the values too long for its entries, at
// `offset`; `next` is the offset of the following directory (0: none).
void putDirectory(const std::vector<Entry>& entries, uint32_t offset, uint32_t next,
                  std::vector<uint8_t>* out) {
  // Where the first long value goes: past the 2-byte entry count, the 12-byte entries and the
  // 4-byte offset of the next directory. With 16 entries at offset 8 that is 8 + 2 + 192 + 4 =
  // 206.
  uint32_t valueAt = offset + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  putShort(out, static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    putShort(out, e.tag);
    putShort(out, e.type);
    putLong(out, e.count);
    // TIFF keeps a value of 4 bytes or fewer in the entry itself, at its low end: a single short
    // takes 2 bytes and 2 zeros follow.
    if (e.value.size() <= 4) {
      out->insert(out->end(), e.value.begin(), e.value.end());
      for (size_t i = e.value.size(); i < 4; ++i) out->push_back(0);
    } else {
      putLong(out, valueAt);
      valueAt += static_cast<uint32_t>(e.value.size());  // always even: word-aligned
    }
  }
  putLong(out, next);
  // Must go through the entries in the same order and with the same test as the loop above, which
  // has already handed out these places.
  for (const Entry& e : entries)
    if (e.value.size() > 4) out->insert(out->end(), e.value.begin(), e.value.end());
}

// Has to agree byte for byte with what putDirectory writes, as both the header size and the link
// to the next directory rest on it. The full resolution of a one-block height file takes 198 bytes
// of directory and 24 + 48 + 32 + 6 of values, 308 in all.
uint32_t directorySize(const std::vector<Entry>& entries) {
  uint32_t size = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  for (const Entry& e : entries)
    if (e.value.size() > 4) size += static_cast<uint32_t>(e.value.size());
  return size;
}

constexpr uint32_t kTiffHeaderSize = 8;

}  // namespace

// Predictor 3 tells readers to undo the byte planes and differences that predictedHeightBlock
// writes, so the two must change together.
CogFormat heightFormat() {
  return CogFormat{32, 3, 3, "-9999"};
}

CogFormat sourceFormat() {
  return CogFormat{8, 1, 1, "0"};
}

CogLayout cogLayoutFor(int columns, int rows, const CogFormat& format) {
  CogLayout layout;
  layout.format = format;
  for (;;) {
    CogLevel level;
    level.columns = columns;
    level.rows = rows;
    // Rounded up, so that a partly filled block counts: 600 columns give (600 + 255) / 256 = 3.
    level.blocksAcross = (columns + kCogBlockSide - 1) / kCogBlockSide;
    level.blocksDown = (rows + kCogBlockSide - 1) / kCogBlockSide;
    layout.levels.push_back(level);
    if (columns <= kCogBlockSide && rows <= kCogBlockSide) break;
    // Rounding up keeps an odd last column or row, 1125 becoming 563, and keeps a side of 1 at 1,
    // so a long thin grid never shrinks to nothing.
    columns = (columns + 1) / 2;
    rows = (rows + 1) / 2;
  }
  // The test comes before the decrement, so the unsigned index ends at level 0 without wrapping.
  for (size_t i = layout.levels.size(); i-- > 0;) {
    const CogLevel& level = layout.levels[i];
    for (int down = 0; down < level.blocksDown; ++down)
      for (int across = 0; across < level.blocksAcross; ++across)
        layout.blocks.push_back(CogBlock{i, across, down});
  }
  uint32_t size = kTiffHeaderSize;
  for (size_t i = 0; i < layout.levels.size(); ++i) {
    // Zeros stand in for the offsets and sizes, which are not known before compression; the number
    // of them is what sets the length.
    const std::vector<uint32_t> zeros(layout.levels[i].blockCount(), 0);
    size += directorySize(directoryOf(i, layout.levels[i], format, GeoReference{}, zeros, zeros));
  }
  layout.headerSize = size;
  return layout;
}

std::vector<uint8_t> cogHeaderBytes(const CogLayout& layout, const GeoReference& where,
                                    const std::vector<uint32_t>& blockSizes) {
  std::vector<std::vector<uint32_t>> offsets(layout.levels.size());
  std::vector<std::vector<uint32_t>> sizes(layout.levels.size());
  for (size_t i = 0; i < layout.levels.size(); ++i) {
    offsets[i].resize(layout.levels[i].blockCount());
    sizes[i].resize(layout.levels[i].blockCount());
  }
  // Summed in 64 bits so that the check after the loop sees a total past 4 GiB. Offsets cut short
  // by the cast on the way there are thrown away with the empty result.
  uint64_t at = layout.headerSize;
  for (size_t k = 0; k < layout.blocks.size(); ++k) {
    const CogBlock& block = layout.blocks[k];
    // Goes from the order of the file to the order TIFF gives a level's tiles, left to right and
    // then down: in a level two blocks across, the block at across 1, down 1 is number 3.
    // `blockSizes` needs one size for each of layout.blocks.
    const size_t index = static_cast<size_t>(block.down) *
                             static_cast<size_t>(layout.levels[block.level].blocksAcross) +
                         static_cast<size_t>(block.across);
    offsets[block.level][index] = static_cast<uint32_t>(at);
    sizes[block.level][index] = blockSizes[k];
    at += blockSizes[k];
  }
  if (at > UINT32_MAX) return {};

  std::vector<uint8_t> out;
  out.reserve(layout.headerSize);
  out.insert(out.end(), {'I', 'I', 42, 0});
  putLong(&out, kTiffHeaderSize);
  for (size_t i = 0; i < layout.levels.size(); ++i) {
    const std::vector<Entry> entries =
        directoryOf(i, layout.levels[i], layout.format, where, offsets[i], sizes[i]);
    // The buffer begins at the file's first byte, so its length is also the file offset of the
    // directory about to be written.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const bool last = i + 1 == layout.levels.size();
    putDirectory(entries, offset, last ? 0 : offset + directorySize(entries), &out);
  }
  return out;
}
