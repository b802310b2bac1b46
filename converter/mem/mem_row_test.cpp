#include "mem_row.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mem_fields.h"
#include "platform/cpu_features.h"

namespace {

// The wide form is the one a build with it takes on a processor that runs
// it: a build whose wide forms are never chosen reads on, only slower.
TEST(MemRowDecoder, WideWhereTheBuildAndTheProcessorHaveIt) {
#if KAVROLT_WIDE_VECTORS
  EXPECT_EQ(memRowDecoder(), hasWideVectors() ? decodeMemRowWide : decodeMemRowPortable);
#else
  EXPECT_EQ(memRowDecoder(), decodeMemRowPortable);
#endif
}

// The row tests run on both forms of the decoder; the wide one only where
// the processor has it.
class DecodeMemRow : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !hasWideVectors()) GTEST_SKIP() << "no wide vectors on this processor";
  }
  static bool decode(std::string_view line, int16_t* row) {
#if KAVROLT_WIDE_VECTORS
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
#if KAVROLT_WIDE_VECTORS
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

}  // namespace
