/*
 * Tests the GML elevation reader on documents built in memory and on one file that the project's
 * own generator writes. Doc holds a small valid file as separate strings; a test changes some of
 * them, joins them with text() and hands the result to readDoc, which reads it in pieces of a
 * chosen size with a new reader. What the unchanged Doc must give stands in kHeights and kKinds,
 * so its tuples and these two lists have to change together. Tests of what a reader or a GmlDem
 * carries from one file to the next build both objects themselves, because readDoc starts afresh
 * at each call.
 */
#include "gml_dem_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dem_messages.h"
#include "gsi/testing/memory_byte_source.h"
#include "gsi/testing/temp_file.h"
#include "tools/gsi_dem_file.h"
#include "tools/terrain.h"
#include "tuple_list.h"

namespace {

// The "m" must follow the digits directly, so "10km" gives nothing, and so does " 5m", since
// leading white space is not skipped here. Four digits are the limit: "1000m" passes, "10000m"
// does not.
TEST(SpacingOfType, LeadingDigitsAndM) {
  EXPECT_EQ(spacingOfType("10mメッシュ（標高）"), "10m");
  EXPECT_EQ(spacingOfType("5mメッシュ（数値地形）"), "5m");
  EXPECT_EQ(spacingOfType("1mメッシュ（標高）"), "1m");
  EXPECT_EQ(spacingOfType("1000m"), "1000m");
  for (const char* type : {"", "m", "10", "10km", "メッシュ", " 5m", "10000m"})
    EXPECT_EQ(spacingOfType(type), "") << type;
}

// Edges are given as north, south, west, east, while envelopeMatches takes the lower corner and
// then the upper one, latitude first in each.
TEST(EnvelopeMatches, WithinAMillionthOfADegree) {
  const Edges e{35.25 + 1 / 120.0, 35.25, 138.5, 138.5125};
  // The north edge is 35.25 + 1/120 = 35.2583333..., so a corner cut to nine decimals is off by
  // about 3e-10 degree. An exact comparison would refuse a correct file.
  EXPECT_TRUE(envelopeMatches(e, 35.25, 138.5, 35.258333333, 138.5125));
  // The lower corner is off by 9e-7 degree in both directions and the upper latitude by about
  // 7e-7, all within the limit of 1e-6.
  EXPECT_TRUE(envelopeMatches(e, 35.2500009, 138.4999991, 35.258334, 138.5125));
  // 1.1e-6 degree off in a single number is enough to fail, here in the lower latitude and below
  // in the upper longitude.
  EXPECT_FALSE(envelopeMatches(e, 35.2500011, 138.5, 35.258333333, 138.5125));
  EXPECT_FALSE(envelopeMatches(e, 35.25, 138.5, 35.258333333, 138.5125011));
}

// The bytes of a string in pieces of a fixed size, as a zip member gives
// them, so that every tuple and tag also crosses the reader's refills.
const std::string kInlandUtf8 = "内水面";
// A TYPE that is neither sea nor inland water: without a value its cell becomes kCellNoValue.
const std::string kGround = "地表面";

// A DEM5A file of mesh 5238-74-00 in the layout of the GSI's, with a grid
// of 4 x 3 cells.
struct Doc {
  // A test may replace any of these strings, or empty it, to get a file that differs in that place
  // alone. Whatever a test puts in a field lands in the document unescaped, so it can also carry
  // extra tags.
  std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  // The date the DEM's life began, then its survey's.
  std::string dates =
      "<lfSpanFr gml:id=\"DEM001-1\">\r\n\t\t\t<gml:timePosition>2019-04-01</gml:timePosition>"
      "\r\n\t\t</lfSpanFr>\r\n\t\t<devDate gml:id=\"DEM001-2\">\r\n\t\t\t"
      "<gml:timePosition>2016-10-01</gml:timePosition>\r\n\t\t</devDate>";
  std::string type = "<type>5mメッシュ（標高）</type>";
  // The mesh code fixes the edges that both corners below have to agree with, so a test that
  // changes the mesh changes the corners as well.
  std::string mesh = "<mesh>52387400</mesh>";
  std::string envelope = "<gml:Envelope srsName=\"fguuid:jgd2011.bl\">";
  std::string lower = "35.25 138.5";
  std::string upper = "35.258333333 138.5125";
  // The high corner holds the last column and row, not their number: "3 2" makes 4 columns and 3
  // rows, 12 cells for the 12 tuples below.
  std::string limits = "<gml:low>0 0</gml:low>\r\n<gml:high>3 2</gml:high>";
  std::string tuples;
  std::string rule = "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>";
  std::string start = "<gml:startPoint>0 0</gml:startPoint>";

  // Writes one tuple per cell, each with its line end. The values include halves of both signs
  // (2.50, -0.50), one just below a half (4.49), and numbers with one decimal or none.
  Doc() {
    const char* values[] = {"1.00",   "2.50",   "-9999.", "4.49", "5.00",  "-0.50",
                            "-9999.", "-9999.", "9.00",   "10.0", "11.00", "12"};
    // Cells 6 and 7 are inland water and have no value; cell 2 has none either but is ground, so
    // both kinds of gap occur in one file.
    for (int i = 0; i < 12; ++i)
      tuples += (i == 6 || i == 7 ? kInlandUtf8 : kGround) + "," + values[i] + "\r\n";
  }
  // Joins the fields in the order of a GSI file, with the tuple list before the grid function. The
  // description holds a bare ">" in its text, which XML allows and which must not be taken for the
  // end of a tag.
  std::string text() const {
    return declaration +
           "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
           "xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\r\n"
           "\t<gml:description>基盤地図情報 > 数値標高モデル</gml:description>\r\n"
           "\t<DEM gml:id=\"DEM001\">\r\n\t\t" +
           dates + "\r\n\t\t" + type + "\r\n\t\t" + mesh +
           "\r\n\t\t<coverage gml:id=\"DEM001-3\">\r\n"
           "\t\t\t<gml:boundedBy>\r\n\t\t\t\t" +
           envelope + "\r\n\t\t\t\t\t<gml:lowerCorner>" + lower +
           "</gml:lowerCorner>\r\n\t\t\t\t\t<gml:upperCorner>" + upper +
           "</gml:upperCorner>\r\n\t\t\t\t</gml:Envelope>\r\n\t\t\t</gml:boundedBy>\r\n"
           "\t\t\t<gml:gridDomain><gml:Grid dimension=\"2\" gml:id=\"DEM001-4\"><gml:limits>"
           "<gml:GridEnvelope>" +
           limits +
           "</gml:GridEnvelope></gml:limits><gml:axisLabels>x y</gml:axisLabels></gml:Grid>"
           "</gml:gridDomain>\r\n\t\t\t<gml:rangeSet><gml:DataBlock><gml:rangeParameters>"
           "<gml:QuantityList uom=\"DEM構成点\"></gml:QuantityList></gml:rangeParameters>\r\n"
           "<gml:tupleList>\r\n" +
           tuples +
           "</gml:tupleList>\r\n\t\t\t\t</gml:DataBlock>\r\n\t\t\t</gml:rangeSet>\r\n"
           "\t\t\t<gml:coverageFunction>\r\n\t\t\t\t<gml:GridFunction>\r\n\t\t\t\t\t" +
           rule + "\r\n\t\t\t\t\t" + start +
           "\r\n\t\t\t\t</gml:GridFunction>\r\n\t\t\t</gml:coverageFunction>\r\n"
           "\t\t</coverage>\r\n\t</DEM>\r\n</Dataset>\r\n";
  }
};

// Whole metres, halves rounded away from zero: 2.50 gives 3, -0.50 gives -1, 4.49 gives 4. The
// zeros at 2, 6 and 7 stand for tuples without value, which kKinds tells apart from a height of 0.
const std::vector<int16_t> kHeights = {1, 3, 0, 4, 5, -1, 0, 0, 9, 10, 11, 12};
// 0 marks a tuple with a value. The three other entries are at 2, 6 and 7, the places of "-9999."
// in Doc's values.
const std::vector<uint8_t> kKinds = {
    0, 0, kCellNoValue, 0, 0, 0, kCellInlandNoValue, kCellInlandNoValue, 0, 0, 0, 0};

// What one read gave. It owns its GmlDem, so it stays usable after the reader and the source are
// gone; ok has no default and is set by readDoc.
struct Read {
  bool ok;
  std::string reason;
  GmlDem dem;
};

// Reads the whole document, the reader's default extent, in pieces of `chunk` bytes. Reader and
// GmlDem are new for each call, so a result can't depend on an earlier document.
Read readDoc(const std::string& text, size_t chunk) {
  GmlDemReader reader;
  MemoryByteSource source(text, chunk);
  Read r;
  r.ok = reader.read(source, &r.dem, &r.reason);
  return r;
}

// Takes the first `count` entries, so that memory kept from a larger file doesn't enter the
// comparison. The vector must hold at least that many.
std::vector<int16_t> heightsOf(const GmlDem& dem) {
  return std::vector<int16_t>(dem.heights.begin(), dem.heights.begin() + dem.count);
}
// Called here for documents with at least one tuple without value. The gsigen test below looks at
// kinds under that same condition and takes kCellValue otherwise; a new caller should keep to it.
std::vector<uint8_t> kindsOf(const GmlDem& dem) {
  return std::vector<uint8_t>(dem.kinds.begin(), dem.kinds.begin() + dem.count);
}

TEST(GmlDemReader, ReadsTheLayoutInPiecesOfAnySize) {
  const std::string text = Doc().text();
  // One and two bytes cut inside the three-byte UTF-8 characters, 3 and 13 shift the cuts along
  // the tags, and the last size gives the text in one piece.
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{13}, text.size()}) {
    Read r = readDoc(text, chunk);
    ASSERT_TRUE(r.ok) << chunk << ": " << r.reason;
    EXPECT_EQ(r.dem.meshCode, "52387400");
    EXPECT_EQ(r.dem.spacing, "5m");
    EXPECT_EQ(r.dem.surveyDate, "2016-10-01");
    EXPECT_EQ(r.dem.columns, 4);
    EXPECT_EQ(r.dem.rows, 3);
    EXPECT_EQ(r.dem.start, 0);
    EXPECT_EQ(heightsOf(r.dem), kHeights) << chunk;
    EXPECT_EQ(kindsOf(r.dem), kKinds) << chunk;
    EXPECT_EQ(r.dem.withoutValue, 3);
    // Compared exactly, because the edges come from the mesh code and not from the envelope's
    // decimals. For 5238-74-00 the south edge is 52 / 1.5 + 7 x 5/60 = 35.25; the west edge is 138
    // + 4 x 7.5/60 = 138.5, and the east edge lies 45 seconds (0.0125 degree) further.
    EXPECT_EQ(r.dem.extent.south, 35.25);
    EXPECT_EQ(r.dem.extent.east, 138.5125);
  }
}

TEST(GmlDemReader, LateStartAndEarlyEnd) {
  Doc doc;
  // x is 3 and y is 1, so the first tuple belongs to cell 1 x 4 + 3 = 7. Two tuples fill cells 7
  // and 8; the list may stop before the last cell, and heights holds entries for the tuples alone,
  // not for the cells around them.
  doc.start = "<gml:startPoint>3 1</gml:startPoint>";
  doc.tuples = kGround + ",7.00\r\n" + kGround + ",8.00\r\n";
  Read r = readDoc(doc.text(), 5);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.dem.start, 7);
  EXPECT_EQ(heightsOf(r.dem), (std::vector<int16_t>{7, 8}));
  // The list is still an opening and a closing tag with a line end between them. The self-closing
  // form <gml:tupleList/> is refused, as RefusesWithAReason shows.
  doc.tuples.clear();  // no tuple at all: every cell without value
  r = readDoc(doc.text(), 5);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.dem.count, 0);
}

// Forms of the same file that real files or XML allow.
TEST(GmlDemReader, VariantsReadAlike) {
  // Replaces the first occurrence in a copy of the text. When `from` is missing, the expectation
  // reports it and replace() throws for the position npos, so a variant can't quietly end up the
  // same as the base.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string base = Doc().text();
  std::string lf = base;
  // Drops the carriage returns from the whole text, so lines end in a bare line feed, between
  // tuples as well as between tags.
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  std::string blanks = base;
  size_t list = blanks.find("<gml:tupleList>"), listEnd = blanks.find("</gml:tupleList>");
  // Turns the line feeds inside the tuple list into blanks, which leaves a carriage return and a
  // blank between tuples. The rest of the file keeps its line ends.
  std::replace(blanks.begin() + static_cast<long>(list),
               blanks.begin() + static_cast<long>(listEnd), '\n', ' ');
  // Extra blanks in the tag, blanks around "=", single quotes and the newest accepted datum, all
  // in one tag.
  std::string spaced = replaced(base, "<gml:Envelope srsName=\"fguuid:jgd2011.bl\">",
                                "<gml:Envelope  srsName = 'fguuid:jgd2024.bl' >");
  // A ">" inside an attribute's value ends no tag.
  std::string quotedEnd =
      replaced(base, "<gml:Envelope srsName=", "<gml:Envelope note=\"a>b\" srsName=");
  // White space before a tag's ">" is legal XML, and the line ends around the code inside the
  // element must be trimmed off before its digits are checked.
  spaced = replaced(spaced, "<mesh>52387400</mesh>", "<mesh >\r\n\t52387400\r\n</mesh\t>");
  // The self-closing form replaces an empty pair of tags, and the mesh code inside the comment is
  // no element and must have no effect.
  spaced = replaced(spaced, "<gml:QuantityList uom=\"DEM構成点\"></gml:QuantityList>",
                    "<gml:QuantityList uom=\"DEM構成点\"/><!-- <mesh>12345678</mesh> -->");
  std::string noDeclaration = replaced(base, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "");
  // Inside CDATA the <type> is plain text. Taken as an element it would give the type "x", which
  // has no spacing.
  std::string cdata =
      replaced(base, "<gml:description>", "<gml:description><![CDATA[<type>x</type>]]>");
  // A line end or blanks before the declaration, as an editor may leave.
  for (const std::string& text : {"\xef\xbb\xbf" + base, "\r\n" + base, "\xef\xbb\xbf  \t\n" + base,
                                  lf, blanks, spaced, quotedEnd, noDeclaration, cdata}) {
    // In pieces that cut the byte-order mark and every tag.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}}) {
      Read r = readDoc(text, chunk);
      ASSERT_TRUE(r.ok) << r.reason << "\n" << text.substr(0, 300);
      EXPECT_EQ(heightsOf(r.dem), kHeights);
      EXPECT_EQ(kindsOf(r.dem), kKinds);
    }
  }
}

// Heights in the usual form take a shorter way than the rest: every form,
// cut anywhere by the reads, must come out as parseHeight reads it.
TEST(GmlDemReader, EveryFormOfValueReadsAsParseHeightReadsIt) {
  // Two signs, six lengths of the whole part, four of the decimals and four digit strings make 192
  // values; 12 chosen ones follow.
  std::vector<std::string> values;
  for (const char* sign : {"", "-"})
    for (int whole = 0; whole <= 5; ++whole)
      for (int decimals = 0; decimals <= 3; ++decimals)
        for (const char* digits : {"9876543", "1234567", "0000000", "4999999"}) {
          // Takes the first `whole` characters of the digits: "9876543" with 2 gives "98".
          std::string value = sign + std::string(digits, static_cast<size_t>(whole));
          // With no whole digit and no decimals the value is "." or "-.", a form without digits;
          // parseHeight turns it down and the loop below leaves it out.
          if (decimals > 0 || whole == 0) value += ".";
          // The decimals start at the third digit, so "9876543" with two whole digits and two
          // decimals makes "98.76".
          value += std::string(digits + 2, static_cast<size_t>(decimals));
          values.push_back(value);
        }
  // Forms the loops above don't reach: leading zeros, the marks for no value, and roundings at an
  // edge, such as 32767.4, which still rounds to the largest 16-bit height.
  for (const char* value : {"0045.50", "9999.99", "00.00", "-9999.", "-9999.00", "12.", ".5",
                            "0.49", "0.50", "100.05", "32767.4", "7.255"})
    values.push_back(value);
  Doc doc;
  // 100 x 10 = 1000 cells, more than the 205 tuples the list can have at most. Adding many values
  // means raising this too, or the reader refuses the surplus tuples.
  doc.limits = "<gml:low>0 0</gml:low><gml:high>99 9</gml:high>";
  doc.tuples.clear();
  std::vector<int16_t> heights;
  std::vector<uint8_t> kinds;
  const char* spaces[] = {"\n", " ", "\r\n", "\t", "\n\n  "};
  for (size_t i = 0; i < values.size(); ++i) {
    int16_t metres = 0;
    // parseHeight gives the expected result. Values it refuses, such as 98765 metres, which don't
    // fit 16 bits, are left out, because a single bad tuple makes the reader refuse the whole
    // file.
    const HeightParse parse = parseHeight(values[i], &metres);
    if (parse != HeightParse::kValue && parse != HeightParse::kNoValue) continue;
    // Now and then another TYPE, so that a usual value also follows a new one.
    const bool inland = i % 7 == 3;
    // The TYPE changes with a period of 7 and the white space with one of 5, so the two combine in
    // different ways along the list.
    doc.tuples += (inland ? kInlandUtf8 : kGround) + "," + values[i] + spaces[i % 5];
    heights.push_back(metres);
    // The TYPE matters just for a tuple without value: inland water with a height is an ordinary
    // kCellValue.
    kinds.push_back(parse == HeightParse::kValue ? kCellValue
                    : inland                     ? kCellInlandNoValue
                                                 : kCellNoValue);
  }
  // Without white space after it, the value's end is the "<" of the closing tag.
  doc.tuples += kGround + ",123.45";  // the list's end tag right after it
  heights.push_back(123);
  kinds.push_back(kCellValue);
  const std::string text = doc.text();
  for (size_t chunk : {size_t{1}, size_t{5}, size_t{8}, size_t{61}, text.size()}) {
    Read r = readDoc(text, chunk);
    ASSERT_TRUE(r.ok) << chunk << ": " << r.reason;
    EXPECT_EQ(heightsOf(r.dem), heights) << chunk;
    EXPECT_EQ(kindsOf(r.dem), kinds) << chunk;
    EXPECT_EQ(r.dem.withoutValue,
              std::count_if(kinds.begin(), kinds.end(), [](uint8_t k) { return k != kCellValue; }));
  }
}

// GSI lines come in runs of one TYPE and as many whole-metre digits, which
// the reader takes a run at a time: every such run, broken now and then by
// another form, cut anywhere by the reads, reads as parseHeight reads it.
TEST(GmlDemReader, RunsOfGsiLinesReadAsParseHeightReadsThem) {
  Doc doc;
  // Again 1000 cells, for 24 runs of 30 lines = 720 tuples; the assertion after the loops guards
  // this.
  doc.limits = "<gml:low>0 0</gml:low><gml:high>99 9</gml:high>";
  doc.tuples.clear();
  std::vector<int16_t> heights;
  const char* breaks[] = {"\n", " ", "\r\n\r\n", "\t\r\n"};
  // A fixed seed gives the same lines each time the test runs, so a failure can be repeated.
  uint32_t seed = 7;
  for (int run = 0; run < 24; ++run) {
    // The number of whole-metre digits, 1 to 4, the same within a run and different in the next
    // one.
    const int k = 1 + run % 4;
    for (int i = 0; i < 30; ++i) {
      std::string value;
      // Writes k digits, the point and two decimals: k = 2 gives four digits in the form "47.11".
      // The digits come from the generator's upper bits, since the low bits of such a generator
      // repeat after a few steps.
      for (int d = 0; d < k + 2; ++d) {
        seed = seed * 1103515245 + 12345;
        value += static_cast<char>('0' + (seed >> 16) % 10);
        if (d == k - 1) value += '.';
      }
      // Rounding up adds a digit: for k = 2, "99.99" becomes 100. It opens the run, where the
      // reader meets the new length.
      if (i == 0) value = std::string(static_cast<size_t>(k), '9') + ".99";
      // Leading zeros keep the run's length while the height is small: "00.50" rounds to 1.
      if (i == 1) value = std::string(static_cast<size_t>(k), '0') + ".50";
      // The run's last line ends another way, or its TYPE changes.
      const bool last = i == 29;
      // The TYPE changes on the last line of each third run, and the white space after the last
      // line takes one of four forms. Periods of 3 and 4 meet in 12 combinations, so 24 runs go
      // through each of them twice.
      doc.tuples += (last && run % 3 == 0 ? kInlandUtf8 : kGround) + "," + value +
                    (last ? breaks[run % 4] : "\r\n");
      int16_t metres = 0;
      // The largest value, 9999.99, rounds to 10000 and fits 16 bits, and none is negative, so
      // each line must have a height.
      ASSERT_EQ(parseHeight(value, &metres), HeightParse::kValue) << value;
      heights.push_back(metres);
    }
  }
  ASSERT_LE(heights.size(), 1000u);
  const std::string text = doc.text();
  // A line takes 16 to 19 bytes: 7 bytes are less than one line, 61 hold about three and 1000 more
  // than fifty, so the cuts fall both inside a line and far into a run.
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{61}, size_t{1000}, text.size()}) {
    Read r = readDoc(text, chunk);
    ASSERT_TRUE(r.ok) << chunk << ": " << r.reason;
    EXPECT_EQ(heightsOf(r.dem), heights) << chunk;
    EXPECT_EQ(r.dem.withoutValue, 0);
  }
}

// Sea and inland water without value are known in both encodings whatever
// the declaration says: an editor re-saves a Shift_JIS file as UTF-8 and
// leaves its declaration as it was.
TEST(GmlDemReader, KnowsSeaAndInlandWaterInEitherEncoding) {
  // The Shift_JIS names are spelled out as bytes, two to a character, because the plain literals
  // here are UTF-8.
  const std::string seaUtf8 = "海水面", seaShiftJis = "\x8a\x43\x90\x85\x96\xca";
  const std::string inlandShiftJis = "\x93\xe0\x90\x85\x96\xca";
  // 地表面 in Shift_JIS holds 0x5C, the backslash, as its second trail byte.
  const std::string groundShiftJis = "\x92\x6e\x95\x5c\x96\xca";
  Doc doc;
  // Mixes both encodings in one list, so the reader can't settle on one for the file; each tuple's
  // TYPE has to be recognised by itself.
  doc.tuples = groundShiftJis + ",1.00\r\n" + inlandShiftJis + ",-9999.\r\n" + kInlandUtf8 +
               ",-9999.\r\n" + seaShiftJis + ",-9999.\r\n" + seaUtf8 + ",-9999.\r\n" +
               groundShiftJis + ",-9999.\r\n" + kGround + ",-9999.\r\n" + seaUtf8 + ",0.00\r\n" +
               "データなし,-9999.\r\n";
  // The eighth tuple is sea with the height 0.00, and having a value makes it kCellValue. The
  // ninth has a TYPE the reader doesn't know and counts as a plain gap, so 7 of the 9 are without
  // value.
  const std::vector<uint8_t> kinds = {kCellValue,      kCellInlandNoValue, kCellInlandNoValue,
                                      kCellSeaNoValue, kCellSeaNoValue,    kCellNoValue,
                                      kCellNoValue,    kCellValue,         kCellNoValue};
  for (const char* declaration :
       {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>",
        "<?xml version=\"1.0\" encoding=\"shift_jis\"?>",
        // The other names of Shift_JIS.
        "<?xml version=\"1.0\" encoding=\"MS_Kanji\"?>",
        "<?xml version=\"1.0\" encoding=\"x-sjis\"?>",
        "<?xml version=\"1.0\" encoding=\"X-SJIS\"?>",
        "<?xml version=\"1.0\" encoding=\"windows-31j\"?>",
        "<?xml version=\"1.0\" encoding=\"CP932\"?>", "<?xml version=\"1.0\" encoding=\"SJIS\"?>",
        "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>", ""}) {
    // The tuples keep their bytes while the declaration changes, so the kinds must come out the
    // same for each one, and also when it names no encoding or is missing.
    doc.declaration = declaration;
    for (size_t chunk : {size_t{4}, size_t{1} << 20}) {
      Read r = readDoc(doc.text(), chunk);
      ASSERT_TRUE(r.ok) << declaration << ": " << r.reason;
      EXPECT_EQ(kindsOf(r.dem), kinds) << declaration << ", chunk " << chunk;
      EXPECT_EQ(r.dem.withoutValue, 7) << declaration;
    }
  }
}

// The survey's date is devDate's, never the lfSpanFr's before it; a file
// without one, or with an indeterminate one, has none.
TEST(GmlDemReader, SurveyDate) {
  struct Case {
    std::string dates;
    std::string surveyDate;
  };
  // White space around the date is trimmed. In the fifth case devDate closes with an empty
  // timePosition, and the date after it, outside devDate, must not be taken in its place.
  const Case cases[] = {
      {"<devDate><gml:timePosition>2016-10-01</gml:timePosition></devDate>", "2016-10-01"},
      {"<devDate><gml:timePosition> 2024-02-29\r\n</gml:timePosition></devDate>", "2024-02-29"},
      {"<lfSpanFr><gml:timePosition>2019-04-01</gml:timePosition></lfSpanFr>", ""},
      {"<lfSpanFr><gml:timePosition>2019-04-01</gml:timePosition></lfSpanFr><devDate>"
       "<gml:timePosition indeterminatePosition=\"unknown\"/></devDate>",
       ""},
      {"<devDate><gml:timePosition></gml:timePosition></devDate>"
       "<gml:timePosition>2019-04-01</gml:timePosition>",
       ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.dates = c.dates;
    Read r = readDoc(doc.text(), 3);
    ASSERT_TRUE(r.ok) << c.dates << ": " << r.reason;
    EXPECT_EQ(r.dem.surveyDate, c.surveyDate) << c.dates;
  }
  // A reader keeps no date from the file before.
  GmlDemReader reader;
  // Both reads share this GmlDem and the reader, since either could hold on to the first file's
  // date; a call to readDoc would not show it.
  GmlDem dem;
  std::string reason;
  MemoryByteSource dated(Doc().text(), 1 << 20);
  ASSERT_TRUE(reader.read(dated, &dem, &reason));
  Doc undated;
  undated.dates.clear();
  MemoryByteSource next(undated.text(), 1 << 20);
  ASSERT_TRUE(reader.read(next, &dem, &reason));
  EXPECT_EQ(dem.surveyDate, "");
}

TEST(GmlDemReader, RefusesWithAReason) {
  // One way to spoil a valid file: `field` points to the Doc member that `value` replaces, and
  // `reason` is the complete message expected, not a part of it.
  struct Case {
    const char* what;
    std::string Doc::*field;
    std::string value;
    std::string reason;
  };
  const std::string twelve = Doc().tuples;
  // Messages about a value or a tuple end in the tuple's number, counted from 1. A start at cell 1
  // leaves 11 cells for 12 tuples, and 32767.50 rounds to 32768, one above the 16-bit limit. A
  // startPoint of "4 0" would be cell 4 of 12 if just the sum were checked, so x has to be
  // compared with the columns. The 300-byte date begins with a valid one: if the reader cut the
  // text short, it would accept it.
  const Case cases[] = {
      {"13 tuples", &Doc::tuples, twelve + kGround + ",1.00\r\n", gsi_msg::kDemMoreTuplesThanCells},
      {"12 after a late start", &Doc::start, "<gml:startPoint>1 0</gml:startPoint>",
       gsi_msg::kDemMoreTuplesThanCells},
      {"a word", &Doc::tuples, kGround + ",1.00 " + kGround + ",abc",
       std::string(gsi_msg::kDemBadValue) + "2"},
      {"an exponent", &Doc::tuples, kGround + ",1e3", std::string(gsi_msg::kDemBadValue) + "1"},
      {"a plus", &Doc::tuples, kGround + ",+5", std::string(gsi_msg::kDemBadValue) + "1"},
      {"two points", &Doc::tuples, kGround + ",1.2.3", std::string(gsi_msg::kDemBadValue) + "1"},
      {"no digit", &Doc::tuples, kGround + ",-.", std::string(gsi_msg::kDemBadValue) + "1"},
      {"a NUL", &Doc::tuples, kGround + ",1" + std::string(1, '\0'),
       std::string(gsi_msg::kDemBadValue) + "1"},
      {"a NUL after a usual value", &Doc::tuples, kGround + ",145.30" + std::string(1, '\0'),
       std::string(gsi_msg::kDemBadValue) + "1"},
      {"a letter after a usual value", &Doc::tuples, kGround + ",1.00\n" + kGround + ",145.30a",
       std::string(gsi_msg::kDemBadValue) + "2"},
      {"32768 m", &Doc::tuples, kGround + ",1 " + kGround + ",32767.50",
       std::string(gsi_msg::kDemBeyond16Bits) + "2"},
      {"no comma", &Doc::tuples, kGround + " 1.00", std::string(gsi_msg::kDemBadTuple) + "1"},
      {"a tag in the list", &Doc::tuples, kGround + ",1.00<b/>" + kGround + ",2",
       gsi_msg::kDemBadTupleList},
      {"EPSG", &Doc::envelope, "<gml:Envelope srsName=\"EPSG:4326\">", gsi_msg::kDemUnknownSrs},
      {"no srsName", &Doc::envelope, "<gml:Envelope>", gsi_msg::kDemUnknownSrs},
      {"Tokyo datum", &Doc::envelope, "<gml:Envelope srsName=\"fguuid:tokyo.bl\">",
       gsi_msg::kDemUnknownSrs},
      {"no envelope", &Doc::envelope, "<gml:Box>", gsi_msg::kDemNoEnvelope},
      {"lower corner off", &Doc::lower, "35.2500011 138.5", gsi_msg::kDemEnvelopeOffMesh},
      {"corners swapped", &Doc::lower, "138.5 35.25", gsi_msg::kDemEnvelopeOffMesh},
      {"one number", &Doc::upper, "35.258333333", gsi_msg::kDemBadEnvelope},
      {"+y-x", &Doc::rule, "<gml:sequenceRule order=\"+y-x\">Linear</gml:sequenceRule>",
       gsi_msg::kDemUnsupportedRule},
      {"+x+y", &Doc::rule, "<gml:sequenceRule order=\"+x+y\">Linear</gml:sequenceRule>",
       gsi_msg::kDemUnsupportedRule},
      {"no order", &Doc::rule, "<gml:sequenceRule>Linear</gml:sequenceRule>",
       gsi_msg::kDemUnsupportedRule},
      {"snake", &Doc::rule, "<gml:sequenceRule order=\"+x-y\">Boustrophedonic</gml:sequenceRule>",
       gsi_msg::kDemUnsupportedRule},
      {"no rule", &Doc::rule, "", gsi_msg::kDemNoRule},
      {"no mesh", &Doc::mesh, "", gsi_msg::kDemNoMeshCode},
      {"a date in words", &Doc::dates,
       "<devDate><gml:timePosition>soon</gml:timePosition></devDate>", gsi_msg::kDemBadSurveyDate},
      {"a date and time", &Doc::dates,
       "<devDate><gml:timePosition>2016-10-01T00:00:00</gml:timePosition></devDate>",
       gsi_msg::kDemBadSurveyDate},
      {"month 13", &Doc::dates,
       "<devDate><gml:timePosition>2016-13-01</gml:timePosition></devDate>",
       gsi_msg::kDemBadSurveyDate},
      {"a date 300 bytes long", &Doc::dates,
       "<devDate><gml:timePosition>2016-10-01" + std::string(290, ' ') +
           "x</gml:timePosition></devDate>",
       gsi_msg::kDemBadSurveyDate},
      {"day 0", &Doc::dates, "<devDate><gml:timePosition>2016-10-00</gml:timePosition></devDate>",
       gsi_msg::kDemBadSurveyDate},
      {"column 8", &Doc::mesh, "<mesh>52388400</mesh>", gsi_msg::kDemBadMeshCode},
      {"a blank among the digits", &Doc::mesh, "<mesh>5238 400</mesh>", gsi_msg::kDemBadMeshCode},
      {"7 digits", &Doc::mesh, "<mesh>5238740</mesh>", gsi_msg::kDemBadMeshCode},
      {"no type", &Doc::type, "", gsi_msg::kDemNoType},
      {"a type without spacing", &Doc::type, "<type>メッシュ</type>", gsi_msg::kDemUnknownType},
      {"1126 columns", &Doc::limits, "<gml:high>1125 2</gml:high>", gsi_msg::kDemGridTooLarge},
      {"751 rows", &Doc::limits, "<gml:high>3 750</gml:high>", gsi_msg::kDemGridTooLarge},
      {"no numbers", &Doc::limits, "<gml:high>x 2</gml:high>", gsi_msg::kDemBadGridSize},
      {"low 1 0", &Doc::limits, "<gml:low>1 0</gml:low><gml:high>3 2</gml:high>",
       gsi_msg::kDemBadGridSize},
      {"no grid", &Doc::limits, "", gsi_msg::kDemNoGridBeforeTuples},
      {"start beyond a row", &Doc::start, "<gml:startPoint>4 0</gml:startPoint>",
       gsi_msg::kDemStartOutside},
      {"start below the grid", &Doc::start, "<gml:startPoint>0 3</gml:startPoint>",
       gsi_msg::kDemStartOutside},
      {"start in words", &Doc::start, "<gml:startPoint>a b</gml:startPoint>",
       gsi_msg::kDemBadStartPoint},
      {"no start", &Doc::start, "", gsi_msg::kDemEndsEarly},
      {"no DEM", &Doc::type, "</DEM></Dataset><!--", gsi_msg::kDemNoDem},
      {"EUC-JP", &Doc::declaration, "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>",
       gsi_msg::kDemUnknownEncoding},
      {"MS_Kanji cut short", &Doc::declaration, "<?xml version=\"1.0\" encoding=\"MS_Kanj\"?>",
       gsi_msg::kDemUnknownEncoding},
      {"sjis with a prefix of its own", &Doc::declaration,
       "<?xml version=\"1.0\" encoding=\"y-sjis\"?>", gsi_msg::kDemUnknownEncoding},
      // A DEM has one tuple list, with its tuples, and no DOCTYPE.
      {"a second tuple list", &Doc::tuples,
       twelve + "</gml:tupleList><gml:tupleList>" + kGround + ",1.00\r\n",
       gsi_msg::kDemSecondTupleList},
      {"an empty tuple list before the real one", &Doc::limits,
       "<gml:low>0 0</gml:low><gml:high>3 2</gml:high><gml:tupleList/>",
       gsi_msg::kDemEmptyTupleList},
      {"a DOCTYPE", &Doc::declaration, "<?xml version=\"1.0\"?><!DOCTYPE Dataset>",
       gsi_msg::kDemDoctype},
      {"markup hidden in a DOCTYPE", &Doc::declaration,
       "<!DOCTYPE Dataset [<!-- ]> <gml:high>1 1</gml:high> -->]>", gsi_msg::kDemDoctype},
      // The grid function follows the data in GSI files; the other order
      // is refused rather than read.
      {"the grid function first", &Doc::limits,
       "<gml:low>0 0</gml:low><gml:high>3 2</gml:high>"
       "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>"
       "<gml:startPoint>0 0</gml:startPoint>",
       gsi_msg::kDemGridFunctionFirst},
      {"the startPoint first", &Doc::limits,
       "<gml:low>0 0</gml:low><gml:high>3 2</gml:high><gml:startPoint>0 0</gml:startPoint>",
       gsi_msg::kDemGridFunctionFirst},
      {"a tag 300 KB long", &Doc::type, "<type a=\"" + std::string(300000, 'x') + "\">5m</type>",
       gsi_msg::kDemTagTooLong},
  };
  for (const Case& c : cases) {
    Doc doc;
    // Assigns through the pointer to member; the other fields keep their valid text, so the reason
    // can come from this change alone.
    doc.*c.field = c.value;
    // Small pieces cross every refill; a long tag is read in larger ones,
    // since each piece moves what the buffer holds.
    for (size_t chunk : {c.value.size() < 1000 ? size_t{3} : size_t{4096}, size_t{1} << 20}) {
      Read r = readDoc(doc.text(), chunk);
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_EQ(r.reason, c.reason) << c.what << ", chunk " << chunk;
    }
  }
}

// The expected reason depends on where the cut falls: nothing at all is no XML, a start such as
// "<?xml v" is XML without a DEM, and from the end of the type on the file counts as a DEM that
// stops too soon.
TEST(GmlDemReader, RefusesEveryTruncationBeforeTheStartPoint) {
  const std::string text = Doc().text();
  const size_t startEnd = text.find("</gml:startPoint>");
  // 7 is the length of "</type>". The survey date stands before it in the text, yet a cut between
  // the two is still expected to give kDemNoDem.
  const size_t typeEnd = text.find("</type>") + 7;  // the first DEM element read
  // Goes up to startEnd + 15 at most, where the closing tag, 17 characters long, still lacks its
  // end.
  for (size_t size = 0; size < startEnd + 16; size += 7) {
    Read r = readDoc(text.substr(0, size), 64);
    EXPECT_FALSE(r.ok) << size;
    EXPECT_EQ(r.reason, size == 0        ? gsi_msg::kDemNotXml
                        : size < typeEnd ? gsi_msg::kDemNoDem
                                         : gsi_msg::kDemEndsEarly)
        << size;
  }
  // Cuts right after the ">" of the startPoint's closing tag, the shortest text that reads in
  // full.
  Read whole = readDoc(text.substr(0, startEnd + 17), 64);  // nothing after it is needed
  EXPECT_TRUE(whole.ok) << whole.reason;
}

TEST(GmlDemReader, RefusesWhatIsNoXml) {
  // The mark and the "5" are separate literals because a hex escape takes in all hex digits that
  // follow: "\xbf5" would be read as one number.
  for (const std::string& text : {std::string("5339451"),
                                  std::string("\xef\xbb\xbf"
                                              "5"),
                                  std::string(" \r\n"), std::string(" \r\n5339451")}) {
    for (size_t chunk : {size_t{1}, size_t{64}}) {
      Read r = readDoc(text, chunk);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.reason, gsi_msg::kDemNotXml) << text;
    }
  }
  // White space before the markup is read past: what follows decides.
  EXPECT_EQ(readDoc(" <x/>", 1).reason, gsi_msg::kDemNoDem);
}

// The first read waits for enough bytes to tell a byte-order mark, however
// the source hands them out: a mark with nothing after it, or only white
// space, is no XML; with a tag after it, what follows decides.
TEST(GmlDemReader, AByteOrderMarkAloneIsNoXml) {
  const std::string mark = "\xef\xbb\xbf";
  struct Case {
    std::string text;
    const char* reason;
  };
  // A second mark is neither white space nor markup, and neither are the two bytes of a UTF-16
  // mark after a UTF-8 one, so that case gives kDemNotXml and not kDemUtf16. A lone "<" is already
  // enough to pass for XML.
  const Case cases[] = {
      {mark, gsi_msg::kDemNotXml},
      {mark + " ", gsi_msg::kDemNotXml},
      {mark + "\r\n", gsi_msg::kDemNotXml},
      {mark + mark, gsi_msg::kDemNotXml},
      {"\xef\xbb", gsi_msg::kDemNotXml},
      {mark + "<", gsi_msg::kDemNoDem},
      {mark + "<x/>", gsi_msg::kDemNoDem},
      {mark + " <x/>", gsi_msg::kDemNoDem},
      {mark + "\xff\xfe", gsi_msg::kDemNotXml},
  };
  for (const Case& c : cases) {
    // From single bytes up to a piece larger than the text, so the mark arrives split at each
    // possible place and also whole.
    for (size_t chunk = 1; chunk <= c.text.size() + 1; ++chunk) {
      Read r = readDoc(c.text, chunk);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.reason, c.reason) << c.text.size() << " bytes, chunk " << chunk;
    }
  }
}

// The converter routes a file with a UTF-16 byte-order mark here, so that
// it is told why it is not read.
TEST(GmlDemReader, SaysUtf16IsNotRead) {
  const std::string xml = "<?xml";
  // `unmarked` stays without a mark: the reader must know UTF-16 by the zero byte after "<" as
  // well.
  std::string le = "\xff\xfe", be = "\xfe\xff", unmarked;
  for (char c : xml) {
    // The braces build a string of exactly two characters; a literal passed as a C string would
    // end at the zero byte.
    le += std::string{c, '\0'};
    be += std::string{'\0', c};
    unmarked += std::string{c, '\0'};
  }
  for (const std::string& text : {le, be, unmarked, std::string("\xff\xfe")}) {
    for (size_t chunk : {size_t{1}, size_t{64}}) {
      Read r = readDoc(text, chunk);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.reason, gsi_msg::kDemUtf16);
    }
  }
}

// A large file and then a small one through the same reader and GmlDem: the 3375 tuples of the
// first must leave nothing in the 12 of the second.
TEST(GmlDemReader, OneReaderReadsFileAfterFile) {
  GmlDemReader reader;
  GmlDem dem;
  std::string reason;
  Doc big;
  // The largest grid allowed, 1125 x 750, of which the tuples fill the first three rows.
  big.limits = "<gml:low>0 0</gml:low><gml:high>1124 749</gml:high>";
  big.tuples.clear();
  for (int i = 0; i < 1125 * 3; ++i)
    big.tuples += kGround + "," + std::to_string(i % 3000) + ".25\r\n";
  // Six digits name a secondary mesh, which is 5 minutes high and 7.5 minutes wide, so the upper
  // corner moves to 35.25 + 5/60 and 138.5 + 0.125. With the old corner the envelope would not
  // agree with the mesh.
  big.mesh = "<mesh>523874</mesh>";
  big.lower = "35.25 138.5";
  big.upper = "35.333333333 138.625";
  MemoryByteSource first(big.text(), 1 << 20);
  ASSERT_TRUE(reader.read(first, &dem, &reason)) << reason;
  EXPECT_EQ(dem.count, 1125 * 3);
  // The heights run from 0 to 2999 and start again, and .25 rounds down, so entry 2999 is the last
  // one equal to its own index.
  EXPECT_EQ(dem.heights[2999], 2999);
  EXPECT_EQ(dem.withoutValue, 0);
  MemoryByteSource second(Doc().text(), 1 << 20);
  ASSERT_TRUE(reader.read(second, &dem, &reason)) << reason;
  // Equal lists also mean that `count` went down to 12, since heightsOf takes its length from it.
  EXPECT_EQ(heightsOf(dem), kHeights);
}

// A real DEM5A file, which stands beside the project's checkout where a
// developer has one (it is not the project's to publish).
// A whole file as gsigen writes a download, read from disk: its fields,
// and as many tuples of each kind as the writer wrote.
TEST(GmlDemReader, ReadsAFileAsGsigenWritesIt) {
  Mesh mesh;
  ASSERT_TRUE(parseMesh("52387400", &mesh));
  const GsiProduct& product = *findGsiProduct("DEM5A");
  GsiDemCounts counts;
  // The writer fills `counts` while it makes the text; these are the numbers the reader's kinds
  // are compared with. The file is declared before the byte source that reads it, so it is
  // destroyed after it.
  TempFile file(gsiDemText(mesh, product, GsiDemLayout(), syntheticElevationMetres,
                           inSyntheticCraterLake, &counts));
  FileByteSource bytes(file.file);
  GmlDemReader reader;
  GmlDem dem;
  std::string reason;
  ASSERT_TRUE(reader.read(bytes, &dem, &reason)) << reason;
  EXPECT_EQ(dem.meshCode, "52387400");
  EXPECT_EQ(dem.spacing, "5m");
  EXPECT_EQ(dem.surveyDate, "2016-10-01");
  EXPECT_EQ(dem.columns, 225);
  EXPECT_EQ(dem.rows, 150);
  EXPECT_EQ(dem.start, 0);
  // Stops the test on a wrong count, because the loop below uses it as its bound.
  ASSERT_EQ(dem.count, 225 * 150);
  int64_t ground = 0, sea = 0, inland = 0, seaAtZero = 0;
  for (int i = 0; i < dem.count; ++i) {
    // kinds is looked at just when some tuple is without value; otherwise each cell is taken as
    // kCellValue.
    const uint8_t kind =
        dem.withoutValue > 0 ? dem.kinds[static_cast<size_t>(i)] : uint8_t{kCellValue};
    ground += kind == kCellValue;
    sea += kind == kCellSeaNoValue;
    inland += kind == kCellInlandNoValue;
    seaAtZero += kind == kCellSeaNoValue && dem.heights[static_cast<size_t>(i)] == 0;
  }
  EXPECT_EQ(ground, counts.ground);
  EXPECT_EQ(sea, counts.sea);
  EXPECT_EQ(inland, counts.inlandWater);
  // Each sea cell without value must hold the height 0, not the -9999 of its text.
  EXPECT_EQ(seaAtZero, sea);
  // Keeps the comparisons above from passing on a file without any ground, where 0 would equal 0.
  EXPECT_GT(ground, 0);
}

}  // namespace

namespace {

// What a file is, from its beginning alone: all that stands before its
// tuple list. A file whose mesh code or type comes only after its tuples is
// refused by both reads alike.
TEST(GmlDemReader, HeadEndsAtTheTupleList) {
  const std::string text = Doc().text();
  // "<gml:tupleList>" has 15 characters and the line end 2, so the text stops just before the
  // first tuple.
  const std::string head = text.substr(0, text.find("<gml:tupleList>") + 17);
  for (size_t chunk : {size_t{1}, size_t{7}, head.size()}) {
    GmlDemReader reader;
    MemoryByteSource source(head, chunk);
    GmlDem dem;
    std::string reason;
    ASSERT_TRUE(reader.readHead(source, &dem, &reason)) << reason;
    EXPECT_EQ(dem.meshCode, "52387400");
    EXPECT_EQ(dem.spacing, "5m");
    EXPECT_EQ(dem.surveyDate, "2016-10-01");
    // Checks both sizes at once: 4 columns and 3 rows give 4 x 10 + 3 = 43.
    EXPECT_EQ(dem.columns * 10 + dem.rows, 43);
    EXPECT_EQ(dem.count, 0);
    // A look at thousands of files makes no grid for any of them.
    EXPECT_EQ(dem.heights.capacity() + dem.kinds.capacity(), 0u);
  }
  // The same beginning is not enough for a whole read, which needs the rest of the list and the
  // startPoint.
  EXPECT_EQ(readDoc(head, 5).reason, gsi_msg::kDemEndsEarly);
  Doc late;
  // Moves the mesh code behind the tuples, in front of the sequenceRule. It has to be copied
  // before the field is cleared.
  late.rule = late.mesh + late.rule;
  late.mesh.clear();
  EXPECT_EQ(readDoc(late.text(), 5).reason, gsi_msg::kDemNoMeshCode);
  GmlDemReader reader;
  MemoryByteSource source(late.text(), 5);
  GmlDem dem;
  std::string reason;
  EXPECT_FALSE(reader.readHead(source, &dem, &reason));
  EXPECT_EQ(reason, gsi_msg::kDemNoMeshCode);
}

}  // namespace
