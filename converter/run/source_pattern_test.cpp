#include "source_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

TEST(SourceKindOf, FirstBytesNotNames) {
  struct Case {
    std::string head;
    SourceKind kind;
  };
  const std::string zipEnd("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  const Case cases[] = {
      {"<?xm", SourceKind::kGml},
      {"\xef\xbb\xbf<", SourceKind::kGml},
      {"<", SourceKind::kGml},
      {std::string("PK\x03\x04", 4), SourceKind::kZip},
      {"5339", SourceKind::kMem},
      {"\xef\xbb\xbf"
       "5",
       SourceKind::kMem},
      // Every file that begins with "PK" is a zip: an empty one is its end
      // record alone.
      {zipEnd, SourceKind::kZip},
      {"PK", SourceKind::kZip},
      // White space before the markup is still GML.
      {" <?x", SourceKind::kGml},
      {"\r\n<?xml", SourceKind::kGml},
      {"\xef\xbb\xbf\t \r\n<", SourceKind::kGml},
      {std::string(200, ' ') + "<", SourceKind::kGml},
      {" 5339", SourceKind::kMem},
      {"\r\n", SourceKind::kMem},
      // UTF-16, either byte order: the GML reader says why it is not read.
      {std::string("\xff\xfe<\0?\0", 6), SourceKind::kGml},
      {std::string("\xfe\xff\0<\0?", 6), SourceKind::kGml},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        sourceKindOf(c.head, c.head.substr(c.head.size() > 22 ? c.head.size() - 22 : 0), "a.mem"),
        c.kind)
        << c.head;
  // A zip with bytes in front of it (a self-extracting archive) ends as a
  // zip does; a .mem file never does.
  EXPECT_EQ(sourceKindOf("MZ\x90\0", zipEnd, "a.exe"), SourceKind::kZip);
  EXPECT_EQ(sourceKindOf("533945250001995", "  \r\n", "a.zip"), SourceKind::kMem);
}

TEST(SourceKindOf, AnEmptyFileByItsNamesEnding) {
  struct Case {
    const char* name;
    SourceKind kind;
  };
  const Case cases[] = {
      {"FG-GML-5339-45-DEM10B.zip", SourceKind::kZip},
      {"D:\\dl\\A.ZIP", SourceKind::kZip},
      {"FG-GML-5339-45-DEM10B.xml", SourceKind::kGml},
      {"a.Xml", SourceKind::kGml},
      {"533945.mem", SourceKind::kMem},
      {"zip", SourceKind::kMem},
      {"a.zip.txt", SourceKind::kMem},
      {"", SourceKind::kMem},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceKindOf("", "", c.name), c.kind) << c.name;
}

}  // namespace

// Whatever the process's limit and -j, the sources held, the look's open
// candidates or the conversion's, and the run's own files fit within the
// limit; a generous limit holds the most and keeps every thread.
TEST(SourceFileBudget, FitsWithinTheOpenFilesOfTheProcess) {
  const uint64_t limits[] = {20, 24, 40, 64, 100, 262, 300, 512, 1024, 1 << 20, UINT64_MAX};
  for (uint64_t limit : limits) {
    for (int jobs : {1, 2, 8, 64}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + ", -j " + std::to_string(jobs));
      const SourceFileBudget budget = sourceFileBudget(limit, jobs);
      EXPECT_GE(budget.threads, 1);
      EXPECT_LE(budget.threads, jobs);
      EXPECT_GE(budget.looking, 1u);
      EXPECT_LE(budget.looking, 8u * static_cast<unsigned>(budget.threads));
      EXPECT_LE(budget.held, kMostSourcesHeld);
      const uint64_t inFlight =
          std::max<uint64_t>(budget.looking, static_cast<uint64_t>(budget.threads) + 3);
      EXPECT_LE(budget.held + inFlight + 16, std::max<uint64_t>(limit, 20));
      if (limit >= 1024) {
        EXPECT_EQ(budget.threads, jobs);
        EXPECT_EQ(budget.held, kMostSourcesHeld);
      }
      if (limit >= (1 << 20)) {
        EXPECT_EQ(budget.looking, 8u * static_cast<unsigned>(jobs));
      }
      if (limit >= 100) {
        EXPECT_EQ(budget.threads, jobs);
      }
    }
  }
}
