#include "cog_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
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

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Heights whose neighbours differ in every byte now and then: signs,
// exponents, no-data, infinities and subnormals among ordinary hundredths.
HeightGrid pattern(int columns, int rows) {
  HeightGrid g{columns, rows, {}};
  uint32_t state = 12345;
  for (int i = 0; i < columns * rows; ++i) {
    state = state * 1103515245u + 12345u;
    const int kind = static_cast<int>(state >> 28);
    g.samples.push_back(kind < 2   ? floatOf(state)
                        : kind < 3 ? kNoHeight
                        : kind < 4 ? (kind & 1 ? INFINITY : floatOf(1))
                                   : static_cast<float>((i % 97 - 40) * 0.01 + 145.3));
  }
  return g;
}

SourceGrid codes(int columns, int rows) {
  SourceGrid g{columns, rows, {}};
  const uint8_t kinds[] = {0, 1, 5, 10, 50, 254, 255};
  for (int i = 0; i < columns * rows; ++i) g.samples.push_back(kinds[(i / 7 + i / columns) % 7]);
  return g;
}

std::vector<uint8_t> inflated(const std::vector<uint8_t>& file, double offset, double size,
                              size_t length) {
  std::vector<uint8_t> block(length);
  uLongf got = static_cast<uLongf>(block.size());
  EXPECT_EQ(uncompress(block.data(), &got, file.data() + static_cast<size_t>(offset),
                       static_cast<uLong>(size)),
            Z_OK);
  EXPECT_EQ(got, block.size());
  return block;
}

// A block's row of Float32 as a TIFF reader gets it back from Predictor 3:
// the byte differences summed, then each sample's 4 bytes taken from the
// four planes, the most significant from the first.
std::vector<float> unpredictedRow(const uint8_t* row) {
  uint8_t bytes[1024];
  uint8_t sum = 0;
  for (int i = 0; i < 1024; ++i) bytes[i] = sum = static_cast<uint8_t>(sum + row[i]);
  std::vector<float> samples;
  for (int c = 0; c < 256; ++c)
    samples.push_back(floatOf(static_cast<uint32_t>(bytes[c]) << 24 | bytes[256 + c] << 16 |
                              bytes[512 + c] << 8 | bytes[768 + c]));
  return samples;
}

// What a TIFF reader makes of one level: every block inflated, the predictor
// undone, the samples inside the image kept. With `filling`, the samples
// beyond the image as well, block after block.
template <typename Sample>
SampleGrid<Sample> readLevel(const std::vector<uint8_t>& file, const TiffDirectory& d,
                             std::vector<std::vector<Sample>>* filling = nullptr) {
  SampleGrid<Sample> g{static_cast<int>(d[256][0]), static_cast<int>(d[257][0]), {}};
  g.samples.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), 0);
  const int across = (g.columns + 255) / 256;
  const std::vector<double> offsets = d[324], sizes = d[325];
  for (size_t b = 0; b < offsets.size(); ++b) {
    const std::vector<uint8_t> block =
        inflated(file, offsets[b], sizes[b], sizeof(Sample) * 256 * 256);
    const int left = static_cast<int>(b % static_cast<size_t>(across)) * 256;
    const int top = static_cast<int>(b / static_cast<size_t>(across)) * 256;
    if (filling) filling->emplace_back();
    for (int r = 0; r < 256; ++r) {
      std::vector<Sample> row;
      if constexpr (sizeof(Sample) == 4)
        row = unpredictedRow(&block[1024 * static_cast<size_t>(r)]);
      else
        row.assign(&block[256 * static_cast<size_t>(r)], &block[256 * static_cast<size_t>(r + 1)]);
      for (int c = 0; c < 256; ++c) {
        if (left + c < g.columns && top + r < g.rows)
          g.samples[static_cast<size_t>(top + r) * static_cast<size_t>(g.columns) +
                    static_cast<size_t>(left + c)] = row[static_cast<size_t>(c)];
        else if (filling)
          filling->back().push_back(row[static_cast<size_t>(c)]);
      }
    }
  }
  return g;
}

std::vector<uint32_t> bitsOf(const LargeVector<float>& samples) {
  std::vector<uint32_t> bits;
  for (float f : samples) bits.push_back(bitsOf(f));
  return bits;
}

TEST(CogWriter, EveryLevelOfHeightsReadsBackBitForBit) {
  // Edge blocks at the east and south of every level; three levels.
  const HeightGrid full = pattern(700, 300);
  const CloudOptimizedGeoTiff tiff(full, GeoReference{36, 139, 0.001, 0.002});
  MemorySink sink;
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, deflateBlockCompressor(6, 1), 1, &sink));
  const std::vector<TiffDirectory> dirs = readTiffDirectories(sink.bytes);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0][258], std::vector<double>{32});
  EXPECT_EQ(bitsOf(readLevel<float>(sink.bytes, dirs[0]).samples), bitsOf(full.samples));
  EXPECT_EQ(bitsOf(readLevel<float>(sink.bytes, dirs[1]).samples),
            bitsOf(halvedByMean(full).samples));
  EXPECT_EQ(bitsOf(readLevel<float>(sink.bytes, dirs[2]).samples),
            bitsOf(halvedByMean(halvedByMean(full)).samples));
  // The last block ends the file.
  EXPECT_EQ(dirs[0][324].back() + dirs[0][325].back(), sink.bytes.size());
}

TEST(CogWriter, EveryLevelOfSourceCodesReadsBack) {
  const SourceGrid full = codes(600, 513);
  const CloudOptimizedGeoTiff tiff(full, GeoReference{36, 139, 0.001, 0.002});
  MemorySink sink;
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(tiff, deflateBlockCompressor(6, 2), 2, &sink));
  const std::vector<TiffDirectory> dirs = readTiffDirectories(sink.bytes);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0][258], std::vector<double>{8});
  EXPECT_EQ(readLevel<uint8_t>(sink.bytes, dirs[0]).samples, full.samples);
  EXPECT_EQ(readLevel<uint8_t>(sink.bytes, dirs[1]).samples, halvedByNorthWest(full).samples);
  EXPECT_EQ(readLevel<uint8_t>(sink.bytes, dirs[2]).samples,
            halvedByNorthWest(halvedByNorthWest(full)).samples);
}

TEST(CogWriter, EdgeBlocksGoOnWithTheRowsLastSampleAndNoDataBelow) {
  // 2 x 2 blocks of 257 x 257: beyond the image, each row of a block goes on
  // with its last sample, the rows below the image are no-data (heights) or
  // 0 (codes).
  HeightGrid heights{257, 257, {}};
  SourceGrid sources{257, 257, {}};
  for (int i = 0; i < 257 * 257; ++i) {
    heights.samples.push_back(static_cast<float>(i) * 0.5f);
    sources.samples.push_back(static_cast<uint8_t>(1 + i % 200));
  }
  MemorySink h, s;
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(CloudOptimizedGeoTiff(heights, GeoReference{}),
                                         deflateBlockCompressor(6, 1), 1, &h));
  ASSERT_TRUE(writeCloudOptimizedGeoTiff(CloudOptimizedGeoTiff(sources, GeoReference{}),
                                         deflateBlockCompressor(6, 1), 1, &s));
  std::vector<std::vector<float>> heightFilling;
  std::vector<std::vector<uint8_t>> sourceFilling;
  readLevel<float>(h.bytes, readTiffDirectories(h.bytes)[0], &heightFilling);
  readLevel<uint8_t>(s.bytes, readTiffDirectories(s.bytes)[0], &sourceFilling);
  ASSERT_EQ(heightFilling.size(), 4u);
  ASSERT_EQ(sourceFilling.size(), 4u);
  // Block (0, 0) is whole; (1, 0): 1 column of 256 rows, then filling of
  // 255 per row; (0, 1): 1 row, 256 rows below; (1, 1) one sample.
  EXPECT_TRUE(heightFilling[0].empty());
  ASSERT_EQ(heightFilling[1].size(), 256u * 255u);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 255; ++c) {
      EXPECT_EQ(heightFilling[1][static_cast<size_t>(r * 255 + c)], heights.at(256, r));
      EXPECT_EQ(sourceFilling[1][static_cast<size_t>(r * 255 + c)], sources.at(256, r));
    }
  ASSERT_EQ(heightFilling[2].size(), 255u * 256u);
  for (size_t i = 0; i < heightFilling[2].size(); ++i) {
    EXPECT_EQ(heightFilling[2][i], kNoHeight);
    EXPECT_EQ(sourceFilling[2][i], 0);
  }
  // The one row of block (1, 1): its sample and 255 copies, then no-data.
  for (size_t i = 0; i < 255; ++i) EXPECT_EQ(heightFilling[3][i], heights.at(256, 256));
  for (size_t i = 255; i < heightFilling[3].size(); ++i) EXPECT_EQ(heightFilling[3][i], kNoHeight);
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

TEST(PredictedHeightBlock, PlanesMostSignificantFirstThenByteDifferences) {
  // 2 x 1 heights: 1.0f is 3f 80 00 00, -2.5f is c0 20 00 00; the row goes
  // on with -2.5f. Planes: 3f c0 c0 ..., 80 20 20 ..., 00 ..., 00 ...; the
  // row's bytes then differenced one after another, across the planes.
  const HeightGrid g{2, 1, {1.0f, -2.5f}};
  std::vector<uint8_t> block(kHeightBlockBytes, 0xaa);
  predictedHeightBlock(g, 0, 0, block.data());
  EXPECT_EQ(block[0], 0x3f);
  EXPECT_EQ(block[1], 0xc0 - 0x3f);
  for (int c = 2; c < 256; ++c) ASSERT_EQ(block[static_cast<size_t>(c)], 0) << c;
  EXPECT_EQ(block[256], static_cast<uint8_t>(0x80 - 0xc0));  // the second plane's first
  EXPECT_EQ(block[257], static_cast<uint8_t>(0x20 - 0x80));
  for (int c = 258; c < 512; ++c) ASSERT_EQ(block[static_cast<size_t>(c)], 0) << c;
  EXPECT_EQ(block[512], static_cast<uint8_t>(0x00 - 0x20));
  for (int c = 513; c < 1024; ++c) ASSERT_EQ(block[static_cast<size_t>(c)], 0) << c;
  // Each row starts afresh: the second row is no-data (c6 1c 3c 00) from its
  // first byte on.
  EXPECT_EQ(bitsOf(kNoHeight), 0xc61c3c00u);
  EXPECT_EQ(block[1024], 0xc6);
  EXPECT_EQ(block[1024 + 256], static_cast<uint8_t>(0x1c - 0xc6));
  EXPECT_EQ(block[1024 + 512], static_cast<uint8_t>(0x3c - 0x1c));
  EXPECT_EQ(block[1024 + 768], static_cast<uint8_t>(0x00 - 0x3c));
}

TEST(PredictedHeightBlock, AnEdgeBlockTakesItsPartOfTheLevel) {
  HeightGrid g{258, 257, {}};
  for (int i = 0; i < 258 * 257; ++i) g.samples.push_back(static_cast<float>(i % 1000) + 0.25f);
  std::vector<uint8_t> block(kHeightBlockBytes);
  predictedHeightBlock(g, 1, 1, block.data());  // the samples at (256, 256) and (257, 256)
  const std::vector<float> row = unpredictedRow(block.data());
  EXPECT_EQ(row[0], g.at(256, 256));
  EXPECT_EQ(row[1], g.at(257, 256));
  EXPECT_EQ(row[255], g.at(257, 256));
}

}  // namespace
