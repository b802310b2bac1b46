#include "tuple_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cell_kind.h"
#include "gsi/testing/memory_byte_source.h"
#include "platform/cpu_features.h"

namespace {

TEST(ParseHeight, NearestMetreHalvesAwayFromZero) {
  struct Case {
    const char* text;
    int metres;
  };
  const Case cases[] = {
      {"145.30", 145},
      {"145.50", 146},
      {"145.49", 145},
      {"145.", 145},
      {"0", 0},
      {".5", 1},
      {"-0.5", -1},
      {"-0.4", 0},
      {"-12.51", -13},
      {"3776.24", 3776},
      {"32767.49", 32767},
      {"000145.50", 146},
      {"-9998.99", -9999},
      {"-9998.4", -9998},
  };
  for (const Case& c : cases) {
    int16_t metres = 1234;
    EXPECT_EQ(parseHeight(c.text, &metres), HeightParse::kValue) << c.text;
    EXPECT_EQ(metres, c.metres) << c.text;
  }
}

TEST(ParseHeight, NoValueBeyondAndNoNumber) {
  for (const char* text :
       {"-9999.", "-9999", "-9999.00", "-10000.5", "-00009999", "-99999999999"}) {
    int16_t metres = 1;
    EXPECT_EQ(parseHeight(text, &metres), HeightParse::kNoValue) << text;
    EXPECT_EQ(metres, 0) << text;
  }
  for (const char* text : {"32767.5", "40000", "99999999999.0"})
    EXPECT_EQ(parseHeight(text, nullptr), HeightParse::kBeyond16Bits) << text;
  for (const char* text : {"", "-", ".", "-.", "+5", "1e3", "1.2.3", "12a", " 1", "1 ", "--1"})
    EXPECT_EQ(parseHeight(text, nullptr), HeightParse::kNotANumber) << text;
}

// The fast path takes only what parseHeight reads as a value, and gives its
// metres: every form of a VALUE, with each byte that may follow it, the NUL
// at the window's end among them.
TEST(ReadUsualHeight, TakesOnlyWhatParseHeightReadsAlike) {
  std::vector<std::string> values;
  for (const char* sign : {"", "-"})
    for (int whole = 0; whole <= 5; ++whole)
      for (int decimals = 0; decimals <= 3; ++decimals)
        for (const char* digits : {"9876543", "1234567", "0000000", "4999999", "5000000"}) {
          std::string value = sign + std::string(digits, static_cast<size_t>(whole));
          if (decimals > 0 || whole == 0) value += ".";
          value += std::string(digits + 2, static_cast<size_t>(decimals));
          values.push_back(value);
        }
  for (const char* value : {"9999.99", "0.49", "0.50", "1a.00", "1.0a", "12:45", "1/.00"})
    values.push_back(value);
  int taken = 0;
  for (const std::string& value : values) {
    for (const char* after : {"\r\n", "\n", " ", "\t", "\r", "<", ",", "x", ""}) {
      // Zeros after the text, as the window's slack has them.
      std::string text = value + after;
      const size_t length = text.size();
      text.append(kUsualHeightBytes, '\0');
      int16_t fast = 0x7777;
      const char* next = readUsualHeight(text.data(), &fast);
      if (!next) continue;
      ++taken;
      int16_t plain = 0x7777;
      EXPECT_EQ(parseHeight(value, &plain), HeightParse::kValue) << value;
      EXPECT_EQ(fast, plain) << value;
      // The white space after it taken, CR LF whole.
      EXPECT_TRUE(isXmlSpace(after[0])) << value << " then " << after;
      EXPECT_EQ(next,
                text.data() + (after[0] == '\r' && after[1] == '\n' ? length : value.size() + 1))
          << value;
    }
  }
  EXPECT_GT(taken, 100);  // the usual forms do take it
}

// What readTupleList made of a text: everything it tells and writes.
struct TupleRead {
  bool ok = false;
  std::string reason;
  TupleCounts counts;
  std::vector<int16_t> heights;
  std::vector<uint8_t> kinds;
  std::string after;  // the bytes from where the scan then stands

  bool operator==(const TupleRead& o) const {
    return ok == o.ok && reason == o.reason && counts.count == o.counts.count &&
           counts.withoutValue == o.counts.withoutValue && heights == o.heights &&
           kinds == o.kinds && after == o.after;
  }
};

TupleRead readTuples(const std::string& text, size_t piece, int cells, bool wide) {
  MemoryByteSource source(text, piece);
  XmlScanner scan;
  scan.start(source);
  TupleRead r;
  // Heights never written stay as they were: both ways must leave the same.
  r.heights.assign(static_cast<size_t>(cells), 0x5555);
  r.kinds.assign(static_cast<size_t>(cells), 0x55);
  r.ok = readTupleList(scan, cells, r.heights.data(), r.kinds.data(), &r.counts, &r.reason, wide);
  r.after.assign(scan.pos, std::min<size_t>(8, static_cast<size_t>(scan.end - scan.pos)));
  return r;
}

// The wide instructions take runs of lines several at a time: whatever the
// lines, the window's cuts and the cells, they read exactly as the lines
// one by one. Runs of every k and TYPE length, broken by every other form
// of tuple and line end, the last few lines bad in some texts.
TEST(ReadTupleList, WideReadsAsNarrow) {
  if (!hasWideVectors()) GTEST_SKIP() << "no wide vector instructions here";
  const std::vector<std::string> types = {
      "\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2",  // 地表面 in UTF-8
      "\x92\x6e\x95\x5c\x96\xca",              // 地表面 in Shift_JIS
      "\xe6\xb5\xb7\xe6\xb0\xb4\xe9\x9d\xa2",  // 海水面
      "x",
      "fifteen-bytes..",
      "sixteen-bytes...",
      "seventeen-bytes..",
  };
  const char* oddValues[] = {"-9999.",   "-9999.00", "145.3", "0145.30", "-3.25",
                             "12345.67", "7",        "1.234", "99.",     ".5"};
  const char* badValues[] = {"1e3", "12a.00", "40000.00", ""};
  const char* lineEnds[] = {"\n", " ", "\r\n\r\n", "\t", "\r"};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  int wideRuns = 0;
  for (int textNumber = 0; textNumber < 40; ++textNumber) {
    std::string text;
    int tuples = 0;
    while (tuples < 3000) {
      const std::string& type = types[next(static_cast<uint32_t>(types.size()))];
      const unsigned k = 1 + next(4);
      const int run = static_cast<int>(next(4) == 0 ? next(8) : next(200));
      for (int i = 0; i < run; ++i, ++tuples) {
        std::string value;
        for (unsigned d = 0; d < k + 2; ++d) {
          value += static_cast<char>('0' + next(10));
          if (d == k - 1) value += '.';
        }
        text += type + "," + value + (next(50) == 0 ? lineEnds[next(5)] : "\r\n");
      }
      text += type + "," + oddValues[next(10)] + lineEnds[next(5)];
      ++tuples;
    }
    if (textNumber % 4 == 1)  // the list ends in a run: its last block the last tuples
      for (int i = 0; i < 64; ++i, ++tuples) text += types[0] + ",123.45\r\n";
    if (textNumber % 4 == 3) text += types[0] + "," + badValues[next(4)] + "\r\n";
    text += "</gml:tupleList>";
    for (size_t piece : {size_t{61}, size_t{4096}, text.size()}) {
      for (int cells : {tuples, tuples + 1, tuples - 1, tuples / 2}) {
        const TupleRead narrow = readTuples(text, piece, cells, false);
        EXPECT_TRUE(narrow == readTuples(text, piece, cells, true))
            << "text " << textNumber << ", pieces of " << piece << ", " << cells << " cells";
        wideRuns += narrow.ok;
      }
    }
  }
  EXPECT_GT(wideRuns, 100);
}

}  // namespace
