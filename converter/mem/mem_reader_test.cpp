#include "mem_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ReadFixedField, SignedDigitsAnywhere) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"00123", 123},      {"-0012", -12}, {"00-12", -12}, {"-9999", -9999},
                        {"0354000", 354000}, {"--1-2", -12}, {"00000", 0}};
  for (const Case& c : cases) {
    std::string line = std::string("xx") + c.text;
    EXPECT_EQ(readFixedField(line, 3, static_cast<int>(line.size())), c.value) << c.text;
  }
}

TEST(TenthsToMetres, RoundsHalfUpAndTruncatesBelowMinusFive) {
  const int32_t cases[][2] = {{1234, 123}, {1235, 124},    {14, 1},      {5, 1},    {4, 0},
                              {-5, 0},     {-14, 0},       {-15, -1},    {-24, -1}, {-25, -2},
                              {-9999, 0},  {99999, 10000}, {-9998, -999}};
  for (const auto& c : cases) EXPECT_EQ(tenthsToMetres(c[0]), c[1]) << c[0];
}

TEST(DmsToDegrees, Examples) {
  EXPECT_EQ(dmsToDegrees(354000), 35.666666666666664);
  EXPECT_EQ(dmsToDegrees(1393730), 139.625);
  EXPECT_EQ(dmsToDegrees(354500), 35.75);
  EXPECT_EQ(dmsToDegrees(1394500), 139.75);
  EXPECT_EQ(dmsToDegrees(-354500), -35.75);
}

std::string headerLine(const std::string& corners, const std::string& name) {
  return std::string(29, 'h') + corners + " " + name;
}

TEST(DecodeMemHeader, CornersAndNameWithTrailingBlanks) {
  MemHeader h;
  std::string name = std::string("\x93\x8c\x8b\x9e", 4) + std::string(16, ' ');
  ASSERT_TRUE(decodeMemHeader(headerLine("0354000139373003545001394500", name), &h));
  EXPECT_EQ(h.southLat, 35.666666666666664);
  EXPECT_EQ(h.westLon, 139.625);
  EXPECT_EQ(h.northLat, 35.75);
  EXPECT_EQ(h.eastLon, 139.75);
  EXPECT_EQ(h.mapName, name);
}

TEST(DecodeMemHeader, RejectsShortLinesAndForeignBytes) {
  MemHeader h;
  std::string good = headerLine("0354000139373003545001394500", std::string(20, ' '));
  EXPECT_FALSE(decodeMemHeader(good.substr(0, 77), &h));
  std::string blank = good;
  blank[29] = ' ';
  EXPECT_FALSE(decodeMemHeader(blank, &h));
  std::string cr = good;
  cr[56] = '\r';
  EXPECT_FALSE(decodeMemHeader(cr, &h));
  std::string anyName = good;
  anyName[60] = '\0';  // the name field may hold any byte
  EXPECT_TRUE(decodeMemHeader(anyName, &h));
}

// The row tests run on both forms of the decoder; the wide one only where
// the processor has it.
class DecodeMemRow : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !hasWideVectors()) GTEST_SKIP() << "no wide vectors on this processor";
  }
  static bool decode(std::string_view line, int16_t* row) {
#if HAS_WIDE_VECTOR_BUILD
    if (GetParam()) return decodeMemRowWide(line, row);
#endif
    return decodeMemRowPortable(line, row);
  }
};

INSTANTIATE_TEST_SUITE_P(Forms, DecodeMemRow, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Wide" : "Portable";
                         });

TEST_P(DecodeMemRow, FieldsAndColumnsOneToNineIgnored) {
  std::string line = "%%%%%%%%%";
  for (int k = 0; k < 200; ++k) line += k % 2 ? "-9999" : "00015";
  line.replace(9 + 5 * 7, 5, "-0015");
  line += "trailing junk never read";
  int16_t row[200];
  ASSERT_TRUE(decode(line, row));
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[7], -1);
  EXPECT_FALSE(decode(line.substr(0, 1008), row));
  line[1008] = 'x';
  EXPECT_FALSE(decode(line, row));
}

// The open sea ("-9999") along either end of a row, or over all of it, is
// taken eight fields at a time.
TEST_P(DecodeMemRow, SeaAtEitherEnd) {
  for (int sea : {0, 1, 7, 8, 12, 16, 100, 192, 199, 200}) {
    for (bool west : {true, false}) {
      std::string line = "533945001";
      for (int k = 0; k < 200; ++k) line += (k < sea) == west ? "-9999" : "00015";
      int16_t row[200];
      ASSERT_TRUE(decode(line, row)) << sea << west;
      for (int k = 0; k < 200; ++k)
        ASSERT_EQ(row[k], (k < sea) == west ? 0 : 2) << sea << " " << west << " field " << k;
      line[line.size() - 1 - 5 * ((sea + 1) / 2)] = ' ';  // a blank in the sea or on land
      EXPECT_FALSE(decode(line, row)) << sea << west;
    }
  }
}

TEST_P(DecodeMemRow, SeaRowsAndRowsAlmostSo) {
  std::string sea = "533945001";
  for (int k = 0; k < 200; ++k) sea += "-9999";
  struct Case {
    int field;
    const char* text;
    bool valid;
    int16_t sample;
  };
  const Case cases[] = {
      {-1, "", true, 0},        {199, "-9998", true, -999}, {0, "00015", true, 2},
      {100, "-0015", true, -1}, {199, "-999x", false, 0},   {0, "x9999", false, 0},
  };
  for (const Case& c : cases) {
    std::string line = sea;
    if (c.field >= 0) line.replace(static_cast<size_t>(9 + 5 * c.field), 5, c.text);
    int16_t row[200];
    ASSERT_EQ(decode(line, row), c.valid) << c.text;
    for (int k = 0; c.valid && k < 200; ++k)
      EXPECT_EQ(row[k], k == c.field ? c.sample : 0) << c.text << " field " << k;
  }
}

// The portable form decodes rows four fields at a time, fields of digits
// alone one way, fields holding "-", "." or "/" another, and a "-" after a
// digit a third; the wide one twelve at a time where they hold digits or a
// leading "-" alone. Every kind of field, alone or beside another odd one, at
// every place of four, at both edges of a block of twelve and at both ends of
// the row, must give what the field rule gives, and a foreign byte must still
// make the row invalid.
TEST_P(DecodeMemRow, AgreesWithTheFieldRuleEverywhere) {
  const char* fills[] = {"00000", "-9999", "varied", "negative"};
  const char* odd[] = {"00000", "99999",  "12345", "00004", "00005", "-9999", "-9998", "-9995",
                       "-0999", "-0000",  "-0004", "-0005", "-0014", "-0015", "-0024", "-0025",
                       "00-12", "0-000",  "1-000", "0000-", "--1-2", "-----", "9-999", "0000 ",
                       "0x000", "0000\r", "/////", ".0000", "/1234", "0.000", "-000.", "*0000",
                       "+1234", ",9999",  "0*000", ")0000"};
  const char* neighbours[] = {"-9999", "-0015", "1-000", "00005", ".0000"};
  for (const char* fill : fills) {
    std::string base = "\xff\n-% 0123";  // columns 1-9 are never read
    for (int k = 0; k < 200; ++k) {
      char field[6];
      int value = (k * 7919 + k / 3) % 100000;
      if (std::string(fill) == "varied")
        std::snprintf(field, sizeof field, "%05d", value);
      else if (std::string(fill) == "negative")
        std::snprintf(field, sizeof field, k % 3 ? "-%04d" : "%05d", value % 10000);
      base += std::string(fill).size() == 5 ? fill : field;
    }
    for (const char* f : odd) {
      for (int k : {0, 1, 2, 3, 5, 6, 11, 12, 100, 196, 198, 199}) {
        for (const char* beside : neighbours) {
          std::string line = base;
          line.replace(static_cast<size_t>(9 + 5 * k), 5, f);
          line.replace(static_cast<size_t>(9 + 5 * (k ^ 1)), 5, beside);
          int16_t row[200];
          bool valid = isNumericField(line, 10, 1009);
          ASSERT_EQ(decode(line, row), valid)
              << fill << " " << f << " at " << k << " by " << beside;
          for (int j = 0; valid && j < 200; ++j)
            ASSERT_EQ(row[j], tenthsToMetres(readFixedField(line, 10 + 5 * j, 14 + 5 * j)))
                << fill << " " << f << " at " << k << " by " << beside << ", field " << j;
        }
      }
    }
  }
}

// Every field of five digits and every one of "-" and four digits, beside
// fields of either kind and of both, at each of the four places of a group.
TEST_P(DecodeMemRow, EveryFieldOfDigitsOrLeadingMinus) {
  std::vector<std::string> texts;
  char field[8];
  for (int v = 0; v < 100000; ++v) {
    std::snprintf(field, sizeof field, "%05d", v);
    texts.push_back(field);
    if (v < 10000) {
      std::snprintf(field, sizeof field, "-%04d", v);
      texts.push_back(field);
    }
  }
  for (int v = 0; v < 10000; ++v) {
    std::snprintf(field, sizeof field, "-%04d", 9999 - v);
    texts.push_back(field);
  }
  for (size_t shift = 0; shift < 4; ++shift) {
    for (size_t first = 0; first < texts.size() + shift; first += kGridSize) {
      std::string line = "533945001";
      for (size_t k = first; k < first + kGridSize; ++k)
        line += k >= shift && k - shift < texts.size() ? texts[k - shift] : "00000";
      int16_t row[kGridSize];
      ASSERT_TRUE(decode(line, row)) << line;
      for (int k = 0; k < kGridSize; ++k)
        ASSERT_EQ(row[k], tenthsToMetres(readFixedField(line, 10 + 5 * k, 14 + 5 * k)))
            << line.substr(static_cast<size_t>(9 + 5 * k), 5) << " at " << k;
    }
  }
}

// Rows of every kind the data holds, and of kinds it must not: the wide form
// must decide each as the portable one does, and give the same samples for
// every valid row. Each line stands alone in a buffer of its length.
TEST(DecodeMemRowWide, AgreesWithThePortableFormOnRandomRows) {
  if (!hasWideVectors()) GTEST_SKIP() << "no wide vectors on this processor";
#if HAS_WIDE_VECTOR_BUILD
  std::mt19937 random(20240611);
  auto below = [&random](uint32_t n) { return static_cast<int>(random() % n); };
  const char odd[] = {'*', '+', ',', '-', '.', '/', 'a', 'Z', '\0', '\x80', '\xff', ' ', ':', ')'};
  int validRows = 0;
  for (int r = 0; r < 20000; ++r) {
    std::string line = "533945" + std::to_string(100 + r % 900);
    // Sea at the west end, the east end and somewhere between, of any length.
    int westSea = below(3) ? 0 : below(201);
    int eastSea = below(3) ? 0 : below(201);
    int midSea = below(2) ? 0 : below(40);
    int midStart = below(200);
    int negativeIn = 1 + below(16);  // about one field in this many is "-dddd"
    for (int k = 0; k < kGridSize; ++k) {
      bool sea =
          k < westSea || kGridSize - k <= eastSea || (k >= midStart && k < midStart + midSea);
      char field[8];
      if (sea)
        std::snprintf(field, sizeof field, "-9999");
      else if (below(negativeIn) == 0)
        std::snprintf(field, sizeof field, "-%04d", below(10000));
      else
        std::snprintf(field, sizeof field, "%05d", below(100000));
      line += field;
    }
    // Now and then a "-" in another column, a byte from "*" to "/" or a
    // foreign byte, in a few places.
    for (int n = below(4) ? 0 : 1 + below(3); n > 0; --n) {
      size_t column = 9 + static_cast<size_t>(below(1000));
      line[column] = below(2) ? '-' : odd[below(sizeof odd)];
    }
    line += std::string(static_cast<size_t>(below(3)), '\r');
    if (below(20) == 0) line.resize(static_cast<size_t>(below(1009)));
    std::unique_ptr<char[]> alone(new char[line.size()]);
    std::memcpy(alone.get(), line.data(), line.size());
    std::string_view view(alone.get(), line.size());
    int16_t portable[kGridSize];
    int16_t wide[kGridSize];
    bool valid = decodeMemRowPortable(view, portable);
    ASSERT_EQ(decodeMemRowWide(view, wide), valid) << "row " << r << ": " << line;
    if (!valid) continue;
    ++validRows;
    for (int k = 0; k < kGridSize; ++k)
      ASSERT_EQ(wide[k], portable[k]) << "row " << r << ", field " << k << ": " << line;
  }
  EXPECT_GT(validRows, 10000);
  EXPECT_LT(validRows, 19000);
#endif
}

// Writes `content` to a temporary file and reads its lines back.
std::vector<std::string> linesOf(const std::string& content, size_t keep) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  MemStream stream(f);
  std::vector<std::string> lines;
  std::string_view line;
  while (stream.readLine(keep, &line)) lines.emplace_back(line);
  std::fclose(f);
  return lines;
}

TEST(MemStream, LineEndsAndLimits) {
  using V = std::vector<std::string>;
  EXPECT_EQ(linesOf("ab\r\ncd\nef", 10), (V{"ab", "cd", "ef"}));
  EXPECT_EQ(linesOf("", 10), V{});
  EXPECT_EQ(linesOf("\n\r\n", 10), (V{"", ""}));
  EXPECT_EQ(linesOf("abc\r\r\n", 10), (V{"abc\r"}));  // only the last CR is line end
  EXPECT_EQ(linesOf("abcdef\r\nxy\n", 3), (V{"abc", "xy"}));
  EXPECT_EQ(linesOf("abc\r\n", 3), (V{"abc"}));
  // A line far longer than the read buffer keeps its start only.
  std::string huge = "head" + std::string(1000000, '9') + "\r\nnext\r\n";
  EXPECT_EQ(linesOf(huge, 4), (V{"head", "next"}));
  // Lines crossing the buffer's end, with a CR right at the edge.
  std::string crossing(256 * 1024 - 3, 'a');
  crossing += "\r\nbb\r\n";
  V lines = linesOf(crossing, 300000);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 256u * 1024 - 3);
  EXPECT_EQ(lines[1], "bb");
}

// A source is read from its first byte wherever its file stands (a look
// leaves it anywhere), and a restarted stream reads its next file from the
// start, not from where the last one ended.
TEST(MemStream, ReadsEachFileFromItsStart) {
  std::FILE* first = std::tmpfile();
  std::FILE* second = std::tmpfile();
  std::fputs("ab\r\ncd\r\n", first);
  std::fputs("efgh\r\nij\r\nkl\r\n", second);
  std::fflush(first);
  std::fflush(second);  // both stand at their ends
  MemStream stream(first);
  std::string_view line;
  ASSERT_TRUE(stream.readLine(10, &line));
  EXPECT_EQ(line, "ab");
  stream.restart(second);
  std::vector<std::string> lines;
  while (stream.readLine(10, &line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"efgh", "ij", "kl"}));
  std::fclose(first);
  std::fclose(second);
}

// The result of reading `content` as a source: 0 or the bad line, and the grid.
struct GridRead {
  int badLine;
  std::vector<int16_t> samples;
};

GridRead readSource(const std::string& content, bool lineByLine) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  MemStream stream(f);
  MemHeader header;
  auto grid = std::make_unique<ElevationGrid>();
  int bad = readMemHeader(stream, &header);
  for (int r = 0; !bad && lineByLine && r < kGridSize; ++r) {
    std::string_view line;
    if (!stream.readLine(kDataLineColumns, &line) || !decodeMemRow(line, grid->samples[r]))
      bad = r + 2;
  }
  if (!bad && !lineByLine) bad = readMemGrid(stream, grid.get());
  std::fclose(f);
  const int16_t* first = &grid->samples[0][0];
  return {bad, bad ? std::vector<int16_t>() : std::vector<int16_t>(first, first + 40000)};
}

// Most data lines are taken without a search for their line feed; the grid
// reader must still decide every source exactly as reading line by line does.
TEST(ReadMemGrid, DecidesAsReadingLineByLine) {
  struct Case {
    const char* what;
    size_t headerPadding;  // 258500 puts data line 3 across the read buffer's end
    const char* lineEnd;
    int row;            // the data line changed, 0-based
    size_t column;      // 1-based
    const char* bytes;  // put there (an empty text cuts the line before it, none drops it)
    int badLine;        // what the reader reports: 0, or the 1-based line
  };
  const Case cases[] = {
      {"good, CR LF", 0, "\r\n", 0, 1, "5", 0},
      {"good, LF", 0, "\n", 0, 1, "5", 0},
      {"line feed in columns 1-9", 0, "\r\n", 3, 5, "\n", 5},
      {"line feed in column 9", 0, "\r\n", 3, 9, "\n", 5},
      {"line feed in a field", 0, "\r\n", 3, 500, "\n", 5},
      {"CR in columns 1-9", 0, "\r\n", 3, 1, "\r", 0},
      {"CR as the last column", 0, "\r\n", 3, 1009, "\r", 5},
      {"one column short", 0, "\r\n", 3, 1009, "", 5},
      {"one column long", 0, "\r\n", 3, 1010, "7", 0},
      {"two CRs at the end", 0, "\r\n", 3, 1010, "\r", 0},
      {"good, across the buffer's end", 258500, "\r\n", 0, 1, "5", 0},
      {"line feed in columns 1-9, across the buffer's end", 258500, "\r\n", 3, 2, "\n", 5},
      {"line feed in columns 1-9 after the buffer's end", 258500, "\r\n", 4, 2, "\n", 6},
      {"last line without a line end", 0, "", 199, 1, "5", 0},
      {"last line cut short", 0, "", 199, 1009, "", 201},
      {"a line missing", 0, "\r\n", 199, 0, nullptr, 201},
  };
  for (const Case& c : cases) {
    std::string content = std::string(29, 'h') + "0354000139373003545001394500 " +
                          std::string(20, 'n') + std::string(c.headerPadding, ' ') + "\r\n";
    for (int r = 0; r < kGridSize; ++r) {
      std::string line = "533945" + std::to_string(100 + r);
      for (int k = 0; k < kGridSize; ++k) line += k % 7 ? "01234" : "-9999";
      if (r == c.row && c.bytes == nullptr) break;
      if (r == c.row) {
        if (*c.bytes == '\0')
          line.resize(c.column - 1);
        else
          line.replace(c.column - 1, std::strlen(c.bytes), c.bytes);
      }
      content += line + (r < kGridSize - 1 || *c.lineEnd ? (*c.lineEnd ? c.lineEnd : "\n") : "");
    }
    GridRead expected = readSource(content, true);
    GridRead got = readSource(content, false);
    EXPECT_EQ(got.badLine, c.badLine) << c.what;
    EXPECT_EQ(expected.badLine, c.badLine) << c.what;
    EXPECT_EQ(got.samples, expected.samples) << c.what;
    if (c.badLine == 0) {
      ASSERT_EQ(got.samples.size(), 40000u) << c.what;
      EXPECT_EQ(got.samples[0], 0) << c.what;                // "-9999"
      EXPECT_EQ(got.samples[199 * 200 + 1], 123) << c.what;  // "01234"
    }
  }
}

}  // namespace
