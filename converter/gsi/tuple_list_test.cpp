#include "tuple_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
