/*
 * Checks the deflate wrappers by round trips: blocks made from fixed formulas are compressed to
 * zlib streams, stripped to their raw deflate data and inflated again, whole or in pieces, and the
 * result is compared with the block. The zlib header and Adler-32 are checked against values
 * worked out here, not by the library under test. Damaged, cut and wrongly sized streams must give
 * the outcome that deflate.h names for them. The inputs are the same on each run, so a failure can
 * be repeated.
 */
#include "deflate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A block as the GeoTIFF writer gives one: 256 x 256 heights, differenced
// along each row, little endian.
std::string terrainBlock(unsigned seed) {
  std::string block(256 * 256 * 2, '\0');
  for (int row = 0; row < 256; ++row) {
    // Starting from 0 in each row makes the row's first difference the height itself, so a row
    // does not depend on the one above.
    int before = 0;
    for (int column = 0; column < 256; ++column) {
      // The modulo gives 0 to 96 and the top three bits of the unsigned product 0 to 7, so heights
      // run from 300 to 403: a slope with a little roughness.
      const int height = 300 + (row * 7 + column * 3 + static_cast<int>(seed)) % 97 +
                         static_cast<int>((row * column * 2654435761u + seed) >> 29);
      const int delta = height - before;
      before = height;
      const size_t at = 2 * (static_cast<size_t>(row) * 256 + column);
      // Low byte first: with seed 1 the first height is 301, or 0x012d, stored as 2d 01. A
      // difference of -1 becomes ff ff.
      block[at] = static_cast<char>(delta & 0xff);
      block[at + 1] = static_cast<char>(delta >> 8 & 0xff);
    }
  }
  return block;
}

// A xorshift generator, of which the low byte of each state is kept. The starting state must not
// be 0, since shifts and xors would then give 0 for ever. A shorter noise is the beginning of a
// longer one.
std::string noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// RFC 1950's check value, written here from its definition.
uint32_t adler32Of(const std::string& data) {
  // a starts at 1, so an empty block gives 1, not 0. For "a" (97) both sums become 98, and the
  // result is 0x00620062.
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// Gives the compressor the full bound as room, so that 0 for "did not fit" cannot occur, then
// trims the string to the size written.
std::string compressed(ZlibCompressor& compressor, const std::string& block) {
  std::string out(compressor.bound(block.size()), '\0');
  out.resize(compressor.compress(block.data(), block.size(), &out[0], out.size()));
  return out;
}

// The raw deflate data of a zlib stream: between its 2-byte header and its
// 4-byte Adler-32.
std::string rawOf(const std::string& zlibStream) {
  return zlibStream.substr(2, zlibStream.size() - 6);
}

// Refills the whole room with zeros first, so bytes left from an earlier call cannot pass for
// output. With no room it hands over a null pointer, which the inflater has to accept.
InflateOutcome inflated(WholeInflater& inflater, const std::string& raw, size_t room,
                        std::string* out, size_t* produced) {
  out->assign(room, '\0');
  return inflater.inflate(raw.data(), raw.size(), room > 0 ? &(*out)[0] : nullptr, room, produced);
}

TEST(Deflate, NamesItsLibrary) {
  const std::string name = deflateLibraryName();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_TRUE(name.rfind("libdeflate ", 0) == 0 || name.rfind("zlib ", 0) == 0) << name;
}

TEST(Deflate, Crc32OfKnownTextsAndInPieces) {
  EXPECT_EQ(crc32Of("", 0), 0u);
  EXPECT_EQ(crc32Of("123456789", 9), 0xcbf43926u);
  EXPECT_EQ(crc32Of("56789", 5, crc32Of("1234", 4)), 0xcbf43926u);
  // An empty piece (a member read in pieces may give one) changes nothing.
  EXPECT_EQ(crc32Of("56789", 5, crc32Of(nullptr, 0, crc32Of("1234", 4))), 0xcbf43926u);
  EXPECT_EQ(crc32Of("", 0, 0xcbf43926u), 0xcbf43926u);
}

TEST(Deflate, ZlibStreamsOfBlocksInflateToTheBlock) {
  // The noise is longer than the 65535 bytes that one stored block can hold, and the zeros run far
  // past the 32 KB window.
  const std::string blocks[] = {
      "", "a", terrainBlock(1), terrainBlock(2), noise(70000), std::string(200000, '\0')};
  ZlibCompressor compressor(6);
  WholeInflater inflater;
  for (const std::string& block : blocks) {
    const std::string stream = compressed(compressor, block);
    // Stops the test here if the stream lacks room for header and checksum, because the indexing
    // and the cuts below rely on those 6 bytes.
    ASSERT_GE(stream.size(), 6u) << block.size();
    const unsigned char cmf = static_cast<unsigned char>(stream[0]);
    const unsigned char flg = static_cast<unsigned char>(stream[1]);
    EXPECT_EQ(cmf & 0x0f, 8) << "method deflate";
    EXPECT_LE(cmf >> 4, 7) << "window of at most 32 KB";
    // The two bytes read as one big-endian number must divide by 31: 0x78 0x9c is 30876, which is
    // 31 x 996.
    EXPECT_EQ((cmf * 256 + flg) % 31, 0) << "header check";
    EXPECT_EQ(flg & 0x20, 0) << "no preset dictionary";
    const uint32_t adler = adler32Of(block);
    const std::string tail = stream.substr(stream.size() - 4);
    // The checksum is stored most significant byte first, unlike the little-endian heights.
    EXPECT_EQ(tail, std::string({static_cast<char>(adler >> 24), static_cast<char>(adler >> 16),
                                 static_cast<char>(adler >> 8), static_cast<char>(adler)}));
    std::string out;
    size_t produced = 0;
    EXPECT_EQ(inflated(inflater, rawOf(stream), block.size(), &out, &produced),
              InflateOutcome::kWhole);
    EXPECT_EQ(produced, block.size());
    EXPECT_TRUE(out == block) << block.size();
  }
  // A terrain block compresses well; noise grows by little.
  EXPECT_LT(compressed(compressor, terrainBlock(3)).size(), terrainBlock(3).size() / 2);
  EXPECT_LE(compressed(compressor, noise(70000)).size(), compressor.bound(70000));
}

TEST(Deflate, CompressionThatDoesNotFitGivesNothing) {
  ZlibCompressor compressor(6);
  const std::string block = noise(5000);
  std::string out(4000, '\0');
  EXPECT_EQ(compressor.compress(block.data(), block.size(), &out[0], out.size()), 0u);
  // The compressor serves the next block as if nothing had happened.
  EXPECT_EQ(compressed(compressor, terrainBlock(4)), compressed(compressor, terrainBlock(4)));
}

TEST(Deflate, WholeInflateTellsDamageAndWrongSizes) {
  ZlibCompressor compressor(6);
  const std::string text = terrainBlock(5);
  const std::string raw = rawOf(compressed(compressor, text));
  struct Case {
    const char* what;
    std::string raw;
    size_t room;
    InflateOutcome outcome;
    size_t produced;
  };
  const Case cases[] = {
      {"exact", raw, text.size(), InflateOutcome::kWhole, text.size()},
      {"room for a byte more", raw, text.size() + 1, InflateOutcome::kShort, text.size()},
      {"room for a byte less", raw, text.size() - 1, InflateOutcome::kTooLong, text.size() - 1},
      {"no room", raw, 0, InflateOutcome::kTooLong, 0},
      {"cut short", raw.substr(0, raw.size() - 3), text.size(), InflateOutcome::kBadData, 0},
      {"a byte after the end", raw + "x", text.size(), InflateOutcome::kBadData, 0},
      {"a block of the reserved type 3", "\x07" + raw.substr(1), text.size(),
       InflateOutcome::kBadData, 0},
      {"no input", "", text.size(), InflateOutcome::kBadData, 0},
      // One final stored block of no bytes.
      {"empty stream", std::string("\x01\x00\x00\xff\xff", 5), 0, InflateOutcome::kWhole, 0},
      {"empty stream, room left", std::string("\x01\x00\x00\xff\xff", 5), 10,
       InflateOutcome::kShort, 0},
  };
  WholeInflater inflater;
  for (const Case& c : cases) {
    std::string out;
    // A value that no case expects, so the inflater must set the count itself, even to 0.
    size_t produced = 99;
    EXPECT_EQ(inflated(inflater, c.raw, c.room, &out, &produced), c.outcome) << c.what;
    // For bad data the count is not compared, so the 0 in those cases is only a filler.
    if (c.outcome != InflateOutcome::kBadData) {
      EXPECT_EQ(produced, c.produced) << c.what;
    }
    // The room of a stream too long holds undefined bytes.
    if (c.outcome == InflateOutcome::kWhole || c.outcome == InflateOutcome::kShort) {
      EXPECT_TRUE(out.substr(0, produced) == text.substr(0, produced)) << c.what;
    }
  }
}

TEST(Deflate, StreamInflatesInPiecesAndStallsOnACutStream) {
  ZlibCompressor compressor(6);
  const std::string text = terrainBlock(6) + noise(3000);
  const std::string raw = rawOf(compressed(compressor, text));
  StreamInflater stream;
  for (size_t piece : {size_t{1}, size_t{777}, raw.size()}) {
    for (bool cut : {false, true}) {
      const std::string input = cut ? raw.substr(0, raw.size() / 2) : raw;
      // The one object is used for all six runs, so a new stream must start properly after one
      // that ended and after one that stalled.
      stream.reset();
      std::string out;
      std::vector<char> room(1000);
      size_t at = 0;
      StreamInflater::Status status = StreamInflater::kMore;
      while (status == StreamInflater::kMore) {
        // New input is given only once the last piece is used up, since give() replaces the input
        // and would drop what was left.
        if (stream.inputLeft() == 0 && at < input.size()) {
          const size_t n = std::min(piece, input.size() - at);
          stream.give(input.data() + at, n);
          at += n;
        }
        size_t produced = 0;
        status = stream.inflate(room.data(), room.size(), &produced);
        out.append(room.data(), produced);
      }
      EXPECT_EQ(status, cut ? StreamInflater::kStalled : StreamInflater::kEnd) << piece;
      // Compares only as far as the output goes, because a cut stream yields just the beginning of
      // the text.
      EXPECT_TRUE(out == text.substr(0, out.size())) << piece;
      if (!cut) {
        EXPECT_EQ(out.size(), text.size());
        EXPECT_EQ(stream.inputLeft(), 0u);
      }
    }
  }
  stream.reset();
  // The three low bits of 0x07 are all set: the final-block flag and block type 3.
  const std::string bad = "\x07" + raw.substr(1);
  stream.give(bad.data(), bad.size());
  std::vector<char> room(1000);
  size_t produced = 0;
  EXPECT_EQ(stream.inflate(room.data(), room.size(), &produced), StreamInflater::kBadData);
}

// The count of bytes given goes on from call to call: a reader that inflates
// into one buffer in several calls adds each call's bytes to the last.
TEST(Deflate, StreamInflatedInPiecesCountsEveryPiece) {
  ZlibCompressor compressor(6);
  const std::string text = terrainBlock(6) + noise(3000);
  const std::string raw = rawOf(compressed(compressor, text));
  for (size_t piece : {size_t{1}, size_t{777}, raw.size()}) {
    for (size_t room : {size_t{1}, size_t{1000}, text.size()}) {
      StreamInflater stream;
      // Needed even on a new object: until the first reset, inflate() reports bad data. It also
      // clears the input, so it must come before give().
      stream.reset();
      // The spare byte keeps some room open after the whole text is out, so a further call can
      // still reach the stream's end.
      std::string out(text.size() + 1, '\0');
      size_t at = 0, produced = 0;
      StreamInflater::Status status = StreamInflater::kMore;
      while (status == StreamInflater::kMore) {
        if (stream.inputLeft() == 0 && at < raw.size()) {
          const size_t n = std::min(piece, raw.size() - at);
          stream.give(raw.data() + at, n);
          at += n;
        }
        // produced is both the place to write and the running total. Were it set instead of added
        // to, later pieces would overwrite earlier ones.
        status = stream.inflate(&out[produced], std::min(room, out.size() - produced), &produced);
      }
      EXPECT_EQ(status, StreamInflater::kEnd) << piece << " " << room;
      EXPECT_EQ(produced, text.size()) << piece << " " << room;
      EXPECT_TRUE(out.compare(0, text.size(), text) == 0) << piece << " " << room;
    }
  }
}

TEST(Deflate, OneObjectPerThreadGivesWhatOneThreadGives) {
  std::vector<std::string> blocks;
  for (unsigned i = 0; i < 8; ++i) blocks.push_back(terrainBlock(10 + i));
  std::vector<std::string> alone;
  ZlibCompressor compressor(6);
  for (const std::string& block : blocks) alone.push_back(compressed(compressor, block));

  std::vector<std::string> side(blocks.size());
  std::vector<bool> back(blocks.size());
  auto work = [&](size_t first) {
    // Each thread makes its own compressor and inflater, as these hold state that two threads must
    // not use at once.
    ZlibCompressor mine(6);
    WholeInflater inflater;
    // Start 0 takes blocks 0, 2, 4 and 6, start 1 takes 1, 3, 5 and 7.
    for (size_t i = first; i < blocks.size(); i += 2) {
      side[i] = compressed(mine, blocks[i]);
      std::string out;
      size_t produced = 0;
      back[i] = inflated(inflater, rawOf(side[i]), blocks[i].size(), &out, &produced) ==
                    InflateOutcome::kWhole &&
                out == blocks[i];
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  for (size_t i = 0; i < blocks.size(); ++i) {
    // The streams must match byte for byte, although the single compressor had worked through all
    // eight blocks and each thread's only through four.
    EXPECT_EQ(side[i], alone[i]) << i;
    EXPECT_TRUE(back[i]) << i;
  }
}

}  // namespace
