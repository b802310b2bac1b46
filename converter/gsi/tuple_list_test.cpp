#include "tuple_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cell_kind.h"
#include "dem_messages.h"
#include "gsi/testing/memory_byte_source.h"
#include "platform/cpu_features.h"
#include "tuple_lines.h"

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

// With `exact`, the list read with each tuple's Float32 metres too
// (readTupleListExact, through this processor's fast path), `lines` not
// taken.
TupleRead readTuples(const std::string& text, size_t piece, int cells, UsualLinesReader lines,
                     std::vector<float>* exact = nullptr) {
  MemoryByteSource source(text, piece);
  XmlScanner scan;
  scan.start(source);
  TupleRead r;
  // Heights never written stay as they were: both ways must leave the same.
  r.heights.assign(static_cast<size_t>(cells), 0x5555);
  r.kinds.assign(static_cast<size_t>(cells), 0x55);
  if (exact) {
    exact->assign(static_cast<size_t>(cells), 1.5f);
    r.ok = readTupleListExact(scan, cells, r.heights.data(), exact->data(), r.kinds.data(),
                              &r.counts, &r.reason);
  } else {
    r.ok = readTupleListWith(lines, scan, cells, r.heights.data(), r.kinds.data(), &r.counts,
                             &r.reason);
  }
  r.after.assign(scan.pos, std::min<size_t>(8, static_cast<size_t>(scan.end - scan.pos)));
  return r;
}

// The forms of the fast path this build and processor run.
std::vector<UsualLinesReader> fastPathForms() {
  std::vector<UsualLinesReader> forms = {readUsualLinesPortable};
#if KAVROLT_WIDE_VECTORS
  if (hasWideVectors()) forms.push_back(readUsualLinesWide);
#endif
  return forms;
}

// The wide form is the one a build with it takes on a processor that runs
// it: a build whose wide forms are never chosen reads on, only slower.
TEST(UsualLinesReader, WideWhereTheBuildAndTheProcessorHaveIt) {
#if KAVROLT_WIDE_VECTORS
  EXPECT_EQ(usualLinesReader(), hasWideVectors() ? readUsualLinesWide : readUsualLinesPortable);
#else
  EXPECT_EQ(usualLinesReader(), readUsualLinesPortable);
#endif
}

// The fast path takes only what parseHeight reads as a value, and gives its
// metres: a list of one line many times over, for every form of a VALUE with
// each byte that may follow it, reads as parseHeight reads the VALUE, or is
// refused at its first tuple for the reason the plain reading gives.
TEST(ReadTupleList, RunsOfOneLineReadAsParseHeightReadsTheirValue) {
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
  constexpr int kLines = 20;
  int taken = 0;
  for (UsualLinesReader form : fastPathForms()) {
    for (const std::string type : {"x", "\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2"}) {
      for (const std::string& value : values) {
        for (const char* after : {"\r\n", "\n", " ", "\t", "\r", ",", "x", ""}) {
          std::string text;
          for (int i = 0; i < kLines; ++i) text += type + "," + value + after;
          text += "</gml:tupleList>";
          const TupleRead r = readTuples(text, text.size(), kLines, form);
          int16_t metres = 0x7777;
          const HeightParse parse = parseHeight(value, &metres);
          const bool spaced = isXmlSpace(after[0]);
          const std::string what = type + "," + value + " then \"" + after + "\"";
          if (spaced && (parse == HeightParse::kValue || parse == HeightParse::kNoValue)) {
            ASSERT_TRUE(r.ok) << what << ": " << r.reason;
            EXPECT_EQ(r.counts.count, kLines) << what;
            EXPECT_EQ(r.heights, std::vector<int16_t>(kLines, metres)) << what;
            taken += parse == HeightParse::kValue;
          } else {
            EXPECT_FALSE(r.ok) << what;
            const char* why = spaced && parse == HeightParse::kBeyond16Bits
                                  ? gsi_msg::kDemBeyond16Bits
                                  : gsi_msg::kDemBadValue;
            EXPECT_EQ(r.reason, why + std::string("1")) << what;
          }
        }
      }
    }
  }
  EXPECT_GT(taken, 100);  // the usual forms do take it
}

// A line of its run's length with another byte where its point should be:
// the wide form compares blocks of lines at fixed places, and must leave such
// a line to be read (refused, or read as the number it is) exactly as the
// portable form reads it. Every k, every place in the blocks, digits and the
// bytes whose xor with a point is at most 9.
TEST(ReadTupleList, WideLeavesALineWithoutItsPointAsThePortableFormReadsIt) {
  if (!hasWideVectors()) GTEST_SKIP() << "no wide vector instructions here";
#if KAVROLT_WIDE_VECTORS
  constexpr int kLines = 24;
  int refused = 0, read = 0;
  for (const std::string type : {"x", "\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2"}) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
      for (unsigned k = 1; k <= 4; ++k) {
        for (int place = 0; place < 16; ++place) {
          for (char instead : {'0', '5', '9', ',', '/', '-', '*', '(', '\''}) {
            std::string text;
            for (int line = 0; line < kLines; ++line) {
              std::string value = std::string("3776").substr(0, k) + ".25";
              if (line == place) value[k] = instead;
              text += type + "," + value + lineEnd;
            }
            text += "</gml:tupleList>";
            const TupleRead portable =
                readTuples(text, text.size(), kLines, readUsualLinesPortable);
            EXPECT_TRUE(portable == readTuples(text, text.size(), kLines, readUsualLinesWide))
                << type << ", " << k << " digits, line " << place << " with " << instead;
            if (k == 4 && instead == '5') {  // 3776525
              EXPECT_EQ(portable.reason, gsi_msg::kDemBeyond16Bits + std::to_string(place + 1));
            }
            ++(portable.ok ? read : refused);
          }
        }
      }
    }
  }
  EXPECT_GT(read, 0);  // 3525, 37025, ...
  EXPECT_GT(refused, read);
#endif
}

// The wide instructions take runs of lines several at a time: whatever the
// lines, the window's cuts and the cells, they read exactly as the lines
// one by one. Runs of every k and TYPE length, broken by every other form
// of tuple and line end, the last few lines bad in some texts.
TEST(ReadTupleList, WideReadsAsNarrow) {
  if (!hasWideVectors()) GTEST_SKIP() << "no wide vector instructions here";
#if KAVROLT_WIDE_VECTORS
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
      // Most runs end their lines in CR LF, as the GSI writes them; some in LF.
      const char* runEnd = next(4) == 0 ? "\n" : "\r\n";
      for (int i = 0; i < run; ++i, ++tuples) {
        std::string value;
        for (unsigned d = 0; d < k + 2; ++d) {
          value += static_cast<char>('0' + next(10));
          if (d == k - 1) value += '.';
        }
        text += type + "," + value + (next(50) == 0 ? lineEnds[next(5)] : runEnd);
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
        const TupleRead narrow = readTuples(text, piece, cells, readUsualLinesPortable);
        EXPECT_TRUE(narrow == readTuples(text, piece, cells, readUsualLinesWide))
            << "text " << textNumber << ", pieces of " << piece << ", " << cells << " cells";
        wideRuns += narrow.ok;
      }
    }
  }
  EXPECT_GT(wideRuns, 100);
#endif
}

// Every hundredth a VALUE of up to four whole digits and two decimals holds:
// hundredthsToExactMetres gives the Float32 nearest h / 100. 100 x f is
// exact in double (a 24-bit significand times 100 needs 31 bits), and so is
// its difference from h, so the distances of f and of its neighbours to
// h / 100, times 100, are compared exactly. None is a tie.
TEST(HundredthsToExactMetres, TheNearestFloat32ForEveryHundredth) {
  for (int32_t h = -999999; h <= 999999; ++h) {
    const float f = hundredthsToExactMetres(h);
    const double away = std::fabs(100.0 * f - h);
    for (const float g : {std::nextafter(f, -INFINITY), std::nextafter(f, INFINITY)})
      ASSERT_LT(away, std::fabs(100.0 * g - h)) << h;
  }
  EXPECT_EQ(hundredthsToExactMetres(14530), 145.3f);
  EXPECT_EQ(hundredthsToExactMetres(-1), -0.01f);
}

TEST(ParseHeight, HundredthsOfAValue) {
  const struct {
    const char* text;
    HeightParse parse;
    int16_t metres;
    int32_t hundredths;  // 0x7777: left as it was
  } cases[] = {
      {"145.30", HeightParse::kValue, 145, 14530},
      {"145.3", HeightParse::kValue, 145, 14530},
      {"145.", HeightParse::kValue, 145, 14500},
      {"7", HeightParse::kValue, 7, 700},
      {".05", HeightParse::kValue, 0, 5},
      {"-0.5", HeightParse::kValue, -1, -50},
      {"-3.25", HeightParse::kValue, -3, -325},
      {"3776.249", HeightParse::kValue, 3776, 377624},
      {"0145.30", HeightParse::kValue, 145, 14530},
      {"32767.49", HeightParse::kValue, 32767, 3276749},
      {"-9998.99", HeightParse::kValue, -9999, -999899},
      {"-9999.", HeightParse::kNoValue, 0, 0x7777},
      {"-12345.6", HeightParse::kNoValue, 0, 0x7777},
      {"32767.5", HeightParse::kBeyond16Bits, 0x7777, 0x7777},
      {"1a", HeightParse::kNotANumber, 0x7777, 0x7777},
  };
  for (const auto& c : cases) {
    int16_t metres = 0x7777;
    int32_t hundredths = 0x7777;
    EXPECT_EQ(parseHeight(c.text, &metres, &hundredths), c.parse) << c.text;
    EXPECT_EQ(metres, c.metres) << c.text;
    EXPECT_EQ(hundredths, c.hundredths) << c.text;
  }
}

// Read for exact heights, a list gives the same whole metres, kinds, counts
// and end as the fast path, and each tuple's Float32 the nearest its text:
// random lists of usual runs, other forms and tuples without value, in
// windows of several sizes, for as many cells as tuples and fewer.
TEST(ReadTupleListExact, WholeMetresAsTheFastPathAndTheTextsNearestFloat32) {
  const std::string ground = "\xe5\x9c\xb0\xe8\xa1\xa8\xe9\x9d\xa2";  // 地表面
  const std::string sea = "\xe6\xb5\xb7\xe6\xb0\xb4\xe9\x9d\xa2";     // 海水面
  uint32_t seed = 777;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  for (int textNumber = 0; textNumber < 12; ++textNumber) {
    std::string text;
    std::vector<float> expected;
    while (expected.size() < 2000) {
      const uint32_t form = next(20);
      if (form == 0) {
        text += (next(2) ? sea : ground) + ",-9999.\r\n";
        expected.push_back(-9999.0f);
        continue;
      }
      // Hundredths of every size, a few negative; most as "ddd.dd", some
      // with one decimal or none, some in LF or a space.
      const int32_t magnitude = static_cast<int32_t>(next(form < 10 ? 100000 : 400000));
      const int32_t h = next(10) == 0 ? -(magnitude % 999900) : magnitude;
      const int32_t a = h < 0 ? -h : h;
      std::string value = (h < 0 ? "-" : "") + std::to_string(a / 100) + ".";
      const char digits[] = {static_cast<char>('0' + a / 10 % 10), static_cast<char>('0' + a % 10),
                             0};
      if (form == 1 && a % 10 == 0)
        value += digits[0];
      else if (form != 2 || a % 100 != 0)
        value += digits;
      text += ground + "," + value + (form == 3 ? "\n" : form == 4 ? " " : "\r\n");
      expected.push_back(hundredthsToExactMetres(h));
    }
    text += "</gml:tupleList>";
    const int tuples = static_cast<int>(expected.size());
    for (size_t piece : {size_t{61}, size_t{4096}, text.size()}) {
      for (int cells : {tuples, tuples - 1}) {
        const std::string what =
            "text " + std::to_string(textNumber) + ", pieces of " + std::to_string(piece);
        const TupleRead fast = readTuples(text, piece, cells, usualLinesReader());
        std::vector<float> exact;
        const TupleRead r = readTuples(text, piece, cells, usualLinesReader(), &exact);
        EXPECT_TRUE(r == fast) << what << ": " << r.reason;
        if (cells == tuples) {
          ASSERT_TRUE(r.ok) << what << ": " << r.reason;
          for (int i = 0; i < cells; ++i)
            ASSERT_EQ(exact[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << what << ", tuple " << i + 1;
        } else {
          EXPECT_EQ(r.reason, gsi_msg::kDemMoreTuplesThanCells) << what;
        }
      }
    }
  }
}

}  // namespace
