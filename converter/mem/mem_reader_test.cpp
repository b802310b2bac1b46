#include "mem_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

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
