/*
 * Checks the PNG writer by a round trip: generated pixels are placed behind the filter room,
 * written to a temporary file and decoded by a small reader that uses zlib but no stb code. The
 * writer filters rows in the memory that holds the pixels, so a row overwritten too early would
 * come back as different pixels. A second test makes the write itself fail and expects false.
 */
#include "png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

uint32_t bigEndian(const unsigned char* p) {
  // Each byte is widened before the shift, since a byte of 128 or more would not fit a signed int
  // when shifted by 24.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int paeth(int a, int b, int c) {
  // Picks the neighbour nearest to a + b - c, ties going to a, then b. For 10, 20, 10 the estimate
  // is 20, so b wins.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A plain reader of 8-bit RGB PNG files: every chunk's CRC checked, the IDAT
// data inflated and unfiltered by any of the five filters.
bool readRgbPng(const std::vector<unsigned char>& png, int* width, int* height,
                std::vector<unsigned char>* pixels) {
  const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) return false;
  std::vector<unsigned char> data;
  bool ended = false;
  // A chunk has 12 bytes besides its data: length, type and CRC, 4 each.
  for (size_t at = 8; at + 12 <= png.size() && !ended;) {
    const uint32_t length = bigEndian(&png[at]);
    if (at + 12 + length > png.size()) return false;
    const unsigned char* type = &png[at + 4];
    // The CRC covers the type and the data but not the length field, hence length + 4.
    if (crc32(0, type, length + 4) != bigEndian(&png[at + 8 + length])) return false;
    const std::string name(type, type + 4);
    if (name == "IHDR") {
      *width = static_cast<int>(bigEndian(type + 4));
      *height = static_cast<int>(bigEndian(type + 8));
      if (type[12] != 8 || type[13] != 2) return false;
    } else if (name == "IDAT") {
      // The IDAT chunks together form one zlib stream, so they are joined before inflating.
      data.insert(data.end(), type + 4, type + 4 + length);
    }
    ended = name == "IEND";
    at += 12 + length;
  }
  if (!ended) return false;
  const size_t stride = static_cast<size_t>(*width) * 3;
  std::vector<unsigned char> raw((stride + 1) * static_cast<size_t>(*height));
  uLongf rawSize = raw.size();
  // rawSize goes in as the capacity and comes back as the bytes produced; a 7 x 3 image must give
  // exactly 3 * (21 + 1) = 66.
  if (uncompress(raw.data(), &rawSize, data.data(), data.size()) != Z_OK || rawSize != raw.size())
    return false;
  pixels->assign(stride * static_cast<size_t>(*height), 0);
  for (size_t y = 0; y < static_cast<size_t>(*height); ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = &raw[y * (stride + 1) + 1];
    unsigned char* out = &(*pixels)[y * stride];
    const unsigned char* up = y ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // Neighbours are taken from pixels already decoded, 3 bytes back for the same channel; those
      // outside the image count as 0.
      int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
      int predicted = filter == 0   ? 0
                      : filter == 1 ? a
                      : filter == 2 ? b
                      : filter == 3 ? (a + b) / 2
                                    : paeth(a, b, c);
      if (filter > 4) return false;
      // The sum wraps modulo 256, as PNG filters require: 250 + 10 gives 4.
      out[i] = static_cast<unsigned char>(in[i] + predicted);
    }
  }
  return true;
}

std::vector<unsigned char> writeToMemory(const std::vector<unsigned char>& pixels, int width,
                                         int height) {
  std::vector<unsigned char> memory(pngFilterRoom(width, height));
  memory.insert(memory.end(), pixels.begin(), pixels.end());
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(writeRgbPng(file, memory.data(), width, height));
  std::vector<unsigned char> png(static_cast<size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(png.data(), 1, png.size(), file), png.size());
  std::fclose(file);
  return png;
}

TEST(WriteRgbPng, ReadsBackPixelForPixel) {
  struct Size {
    int width, height;
  };
  // Tall and wide, so that the filtered rows come close to the pixels in
  // either direction.
  for (Size size : {Size{1, 1}, Size{7, 3}, Size{1, 500}, Size{300, 200}, Size{2048, 40}}) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size.width * size.height * 3));
    uint32_t state = 12345;
    for (unsigned char& p : pixels) {
      state = state * 1103515245 + 12345;
      p = static_cast<unsigned char>(state >> 16);
    }
    int width = 0, height = 0;
    std::vector<unsigned char> back;
    ASSERT_TRUE(readRgbPng(writeToMemory(pixels, size.width, size.height), &width, &height, &back));
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    EXPECT_EQ(back, pixels);
  }
}

TEST(WriteRgbPng, ReportsAFailedWrite) {
  std::FILE* file = std::fopen("/dev/full", "wb");
  if (!file) GTEST_SKIP() << "no /dev/full";
  // Without a buffer the error reaches fwrite; otherwise it could stay hidden until fclose.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::vector<unsigned char> memory(pngFilterRoom(64, 64) + 64 * 64 * 3, 7);
  EXPECT_FALSE(writeRgbPng(file, memory.data(), 64, 64));
  std::fclose(file);
}

}  // namespace
