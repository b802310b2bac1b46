/*
 * Writes whole files into memory and reads them back with zlib and a predictor decoder of its own,
 * so that an error in the differencing, the block order or an offset shows as a wrong sample.
 * Further tests compare the files of one and three threads, make the compressor or the sink fail,
 * and look into single differenced blocks.
 */
#include "cog_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "cog_block.h"
#include "tiff_test_reader.h"

namespace {

class MemorySink : public CogSink {
 public:
  bool writeAt(uint64_t offset, const void* data, size_t size) override {
    // Grows to the furthest byte written, as a file would. The blocks arrive first, so the
    // header's space is zeros until it is written at 0.
    if (offset + size > bytes.size()) bytes.resize(static_cast<size_t>(offset + size));
    // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
    if (size) std::memcpy(bytes.data() + offset, data, size);
    return true;
  }
  std::vector<uint8_t> bytes;
};

// A grid whose neighbours differ by anything, wrap-around included.
SampleGrid pattern(int columns, int rows) {
  SampleGrid g{columns, rows, {}};
  // A fixed start gives the same samples in every run; the unsigned arithmetic below wraps by
  // definition.
  uint32_t state = 12345;
  for (int i = 0; i < columns * rows; ++i) {
    state = state * 1103515245u + 12345u;
    // The top four bits, 0 to 15, choose the sample: 0 and 1 the two extremes, 2 to 7 arbitrary
    // bits, 8 to 15 a ramp from -40 to 56.
    const int kind = static_cast<int>(state >> 28);
    g.samples.push_back(kind < 2   ? static_cast<int16_t>(kind ? 32767 : -32768)
                        : kind < 8 ? static_cast<int16_t>(state >> 16)
                                   : static_cast<int16_t>(i % 97 - 40));
  }
  return g;
}

// What a TIFF reader makes of one level: every block inflated, the predictor
// undone, the samples inside the image kept.
SampleGrid readLevel(const std::vector<uint8_t>& file, const TiffDirectory& d) {
  SampleGrid g{static_cast<int>(d[256][0]), static_cast<int>(d[257][0]), {}};
  g.samples.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), 0);
  // Rounded up: 700 columns make 955 / 256 = 3 blocks.
  const int across = (g.columns + 255) / 256;
  const std::vector<double> offsets = d[324], sizes = d[325];
  for (size_t b = 0; b < offsets.size(); ++b) {
    std::vector<uint8_t> block(2 * 256 * 256);
    uLongf length = static_cast<uLongf>(block.size());
    EXPECT_EQ(uncompress(block.data(), &length, file.data() + static_cast<size_t>(offsets[b]),
                         static_cast<uLong>(sizes[b])),
              Z_OK);
    // Edge blocks too must inflate to the full 256 x 256 samples.
    EXPECT_EQ(length, block.size());
    // Block 4 of a level 3 blocks wide has remainder 1 and quotient 1, so its corner is at column
    // 256, row 256.
    const int left = static_cast<int>(b % static_cast<size_t>(across)) * 256;
    const int top = static_cast<int>(b / static_cast<size_t>(across)) * 256;
    for (int r = 0; r < 256; ++r) {
      uint16_t sample = 0;
      for (int c = 0; c < 256; ++c) {
        const size_t at = 2 * (static_cast<size_t>(r) * 256 + static_cast<size_t>(c));
        // The cast wraps the running sum, which undoes a wrapped difference: 32767 + 1 = 32768,
        // read as -32768.
        sample = static_cast<uint16_t>(sample + (block[at] | block[at + 1] << 8));
        if (left + c < g.columns && top + r < g.rows)
          g.samples[static_cast<size_t>(top + r) * static_cast<size_t>(g.columns) +
                    static_cast<size_t>(left + c)] = static_cast<int16_t>(sample);
      }
    }
  }
  return g;
}

TEST(CogWriter, EveryLevelReadsBackAsItsSamples) {
  // Edge blocks at the east and south of every level; three levels.
  const SampleGrid full = pattern(700, 300);
  const CloudOptimizedGeoTiff tiff(full, GeoReference{36, 139, 0.001, 0.002});
  MemorySink sink;
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, deflateBlockCompressor(6, 1), 1, &sink));
  const std::vector<TiffDirectory> dirs = readTiffDirectories(sink.bytes);
  ASSERT_EQ(dirs.size(), 3u);
  ASSERT_EQ(tiff.levels().size(), 3u);
  EXPECT_EQ(readLevel(sink.bytes, dirs[0]).samples, full.samples);
  // The expected overviews are halved afresh from the full grid, each from the level above it.
  EXPECT_EQ(readLevel(sink.bytes, dirs[1]).samples, halvedByAverage(full).samples);
  EXPECT_EQ(readLevel(sink.bytes, dirs[2]).samples, halvedByAverage(halvedByAverage(full)).samples);
  // The last block ends the file.
  EXPECT_EQ(dirs[0][324].back() + dirs[0][325].back(), sink.bytes.size());
}

TEST(CogWriter, ThreadsWriteTheSameFile) {
  // 15 + 6 + 2 + 1 = 24 blocks. With three threads a batch is 12, so the deflate states also pass
  // from one batch to the next within a file.
  const CloudOptimizedGeoTiff tiff(pattern(1125, 750), GeoReference{36, 139, 0.001, 0.002});
  MemorySink one, three, again;
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, deflateBlockCompressor(6, 1), 1, &one));
  // The workers' deflate states kept from file to file change no byte.
  const BlockCompressor kept = deflateBlockCompressor(6, 3);
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, kept, 3, &three));
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, kept, 3, &again));
  EXPECT_EQ(one.bytes, three.bytes);
  EXPECT_EQ(again.bytes, three.bytes);
}

TEST(CogWriter, AFailureIsReported) {
  // 9 + 4 + 1 = 14 blocks. One thread makes batches of 4, so the fifth call falls in the second
  // batch, after the first has been written.
  const CloudOptimizedGeoTiff tiff(pattern(600, 600), GeoReference{});
  // A plain int is enough, since a single thread makes all the calls.
  int calls = 0;
  const BlockCompressor failsOnTheFifth = [&calls](int, const void*, size_t,
                                                   std::vector<uint8_t>* out) {
    out->assign(3, 0);
    return ++calls != 5;
  };
  MemorySink sink;
  EXPECT_FALSE(writeCloudOptimizedGeoTiff(tiff, failsOnTheFifth, 1, &sink));

  struct FullDisk : CogSink {
    bool writeAt(uint64_t, const void*, size_t) override { return false; }
  } full;
  // Here compression succeeds and the first write fails.
  EXPECT_FALSE(writeCloudOptimizedGeoTiff(tiff, deflateBlockCompressor(6, 2), 2, &full));
}

TEST(DifferencedBlock, RowsStartAfreshAndWrapAround) {
  // 3 x 2 samples: each row's first sample as it is, then differences modulo
  // 2^16; the rest of a row goes on with its last sample, the rows below are 0.
  const SampleGrid g{3, 2, {5, 3, -2, 32767, -32768, -32768}};
  // Filled with a non-zero byte so that a place left unwritten would be counted below.
  std::vector<uint8_t> block(kCogBlockBytes, 0xaa);
  differencedBlock(g, 0, 0, block.data());
  auto at = [&](int row, int column) {
    const size_t i = 2 * (static_cast<size_t>(row) * 256 + static_cast<size_t>(column));
    return static_cast<uint16_t>(block[i] | block[i + 1] << 8);
  };
  EXPECT_EQ(at(0, 0), 5);
  EXPECT_EQ(at(0, 1), static_cast<uint16_t>(-2));
  // -2 - 3 = -5, kept as its 16-bit pattern.
  EXPECT_EQ(at(0, 2), static_cast<uint16_t>(-5));
  EXPECT_EQ(at(1, 0), 32767);
  EXPECT_EQ(at(1, 1), 1);  // -32768 - 32767, modulo 2^16
  EXPECT_EQ(at(1, 2), 0);
  size_t nonZero = 0;
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c)
      if (at(r, c) != 0 && !(r < 2 && c < 3)) ++nonZero;
  EXPECT_EQ(nonZero, 0u);
}

TEST(DifferencedBlock, AnEdgeBlockTakesItsPartOfTheLevel) {
  // One sample past a block in height and two in width, so the south-east block holds two columns
  // of a single row.
  SampleGrid g{258, 257, {}};
  for (int i = 0; i < 258 * 257; ++i) g.samples.push_back(static_cast<int16_t>(i % 1000));
  std::vector<uint8_t> block(kCogBlockBytes);
  differencedBlock(g, 1, 1, block.data());  // the sample at (256, 256) and (257, 256)
  // Sample 256 * 258 + 256 = 66304 has the value 304, positive and so read without a signed cast;
  // its neighbour is 305, which makes the difference 1.
  EXPECT_EQ(block[0] | block[1] << 8, g.at(256, 256));
  EXPECT_EQ(static_cast<int16_t>(block[2] | block[3] << 8), g.at(257, 256) - g.at(256, 256));
}

}  // namespace
