#include "xml_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dem_messages.h"
#include "gsi/testing/memory_byte_source.h"

namespace {

struct Found {
  Markup::Kind kind;
  std::string name;
  std::string attributes;
  bool declaration;
  bool doctype;
};

const char kEnded[] = "(the document ended)";

// Every piece of markup of `text`, read in pieces of `piece` bytes, and the
// reason where the scan stopped ("" at the end, kEnded where the document
// ends inside a markup).
std::vector<Found> markupOf(const std::string& text, size_t piece, std::string* reason) {
  XmlScanner scan;
  MemoryByteSource source(text, piece);
  scan.start(source);
  std::vector<Found> found;
  reason->clear();
  for (;;) {
    while (scan.pos == scan.end || *scan.pos != '<') {
      if (scan.pos == scan.end) {
        if (scan.more(scan.end) != XmlScanner::kMore) return found;
      } else {
        ++scan.pos;
      }
    }
    Markup m;
    const char* after = nullptr;
    const char* why = nullptr;
    switch (scan.readMarkup(&m, &after, &why)) {
      case XmlScanner::MarkupRead::kRead:
        break;
      case XmlScanner::MarkupRead::kDocumentEnded:
        *reason = kEnded;
        return found;
      case XmlScanner::MarkupRead::kRefused:
        *reason = why;
        return found;
    }
    found.push_back(
        {m.kind, std::string(m.name), std::string(m.attributes), m.declaration, m.doctype});
    scan.pos = after;
  }
}

TEST(XmlScanner, TellsMarkupApartInPiecesOfAnySize) {
  const std::string text =
      "<?xml version=\"1.0\"?><a:b x=\"1>2\" y='<'>t<!-- <c/> --><![CDATA[<d/>]]></a:b><e/>"
      "<!DOCTYPE f>";
  // One byte at a time splits every opener, tag and terminator across refills; text.size() lets
  // one read bring it all.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, text.size()}) {
    std::string reason;
    std::vector<Found> found = markupOf(text, piece, &reason);
    EXPECT_EQ(reason, "") << piece;
    ASSERT_EQ(found.size(), 7u) << piece;
    EXPECT_TRUE(found[0].declaration);
    EXPECT_EQ(found[1].kind, Markup::kStart);
    EXPECT_EQ(found[1].name, "b");  // the local name
    EXPECT_EQ(found[1].attributes, " x=\"1>2\" y='<'");
    EXPECT_EQ(found[2].kind, Markup::kOther);  // the comment, whole
    EXPECT_EQ(found[3].kind, Markup::kOther);  // the character data, whole
    EXPECT_EQ(found[4].kind, Markup::kEnd);
    EXPECT_EQ(found[5].kind, Markup::kEmpty);
    EXPECT_EQ(found[5].name, "e");
    EXPECT_TRUE(found[6].doctype);
  }
}

TEST(XmlScanner, StopsWithAReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"<a b=\"c>", kEnded},
      {"<!-- -- >", kEnded},
      {"<![CDATA[ ]]", kEnded},
      {"< b>", gsi_msg::kDemBadMarkup},
      {"</>", gsi_msg::kDemBadMarkup},
      {"<a" + std::string(XmlScanner::kBufferSize, ' ') + ">", gsi_msg::kDemTagTooLong},
  };
  for (const Case& c : cases) {
    std::string reason;
    markupOf(c.text, 5, &reason);
    EXPECT_EQ(reason, c.reason) << c.text.substr(0, 20);
  }
}

// The tuple list reads whole words up to the window's end: what lies after
// it is zeroed, also where the window shrank over older data.
TEST(XmlScanner, ZeroedBytesAfterTheWindow) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  XmlScanner scan;
  MemoryByteSource source(text, text.size());
  scan.start(source);
  for (size_t i = 0; i < XmlScanner::kSlack; ++i) ASSERT_EQ(scan.end[i], '\0') << i;
  ASSERT_EQ(scan.more(scan.pos), XmlScanner::kMore);
  ASSERT_EQ(std::string(scan.pos, scan.end), text);
  // The source is used up, so the window shrinks from 36 bytes to 3. Offsets 3 to 18 still held
  // "d" to "s" and must now be zero.
  scan.more(scan.end - 3);  // keeps "789" at the start, over the older bytes
  ASSERT_EQ(std::string(scan.pos, scan.end), "789");
  for (size_t i = 0; i < XmlScanner::kSlack; ++i) EXPECT_EQ(scan.end[i], '\0') << i;
}

TEST(FindAttribute, ByLocalNameWhateverItsQuotesHold) {
  std::string_view value;
  const std::string_view tag = " note=\"a>b\" gml:srsName = 'fguuid:jgd2011.bl' order=\"+x-y\"";
  ASSERT_TRUE(findAttribute(tag, "srsName", &value));
  EXPECT_EQ(value, "fguuid:jgd2011.bl");
  ASSERT_TRUE(findAttribute(tag, "order", &value));
  EXPECT_EQ(value, "+x-y");
  // A prefix alone is no match: "gml:srsName" is compared as "srsName".
  EXPECT_FALSE(findAttribute(tag, "gml", &value));
  EXPECT_FALSE(findAttribute(" a=b srsName=\"x\"", "srsName", &value));  // unquoted: no more
}

}  // namespace
