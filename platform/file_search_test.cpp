#include "file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"

namespace {

void writeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fclose(file);
}

// A source folder with a little of everything that a pattern may match.
void fill(const ScratchFolder& scratch) {
  writeFile(scratch / "523866.mem");
  writeFile(scratch / "A.MEM");
  writeFile(scratch / "notes.txt");
  ASSERT_EQ(mkdir((scratch / "sub.mem").c_str(), 0777), 0);
  ASSERT_EQ(symlink((scratch / "sub.mem").c_str(), (scratch / "to-folder.mem").c_str()), 0);
  ASSERT_EQ(symlink((scratch / "523866.mem").c_str(), (scratch / "to-file.mem").c_str()), 0);
  ASSERT_EQ(symlink((scratch / "gone").c_str(), (scratch / "nowhere.mem").c_str()), 0);
  ASSERT_EQ(mkfifo((scratch / "pipe.mem").c_str(), 0666), 0);
}

// "name" for a file, "name/" for a folder, sorted: the system's order is
// its own.
std::vector<std::string> describe(const std::vector<FoundEntry>& found) {
  std::vector<std::string> names;
  for (const FoundEntry& entry : found) names.push_back(entry.name + (entry.isFolder ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

struct SearchCase {
  std::string lastComponent;  // after the scratch folder and a separator
  bool backslash;             // the separator
  std::vector<std::string> expected;
};

// Both searches, the one of a pattern alone and the one that keeps each
// folder's listing, find the same entries with the same kinds.
TEST(FileSearch, FindsTheMatchesOfAPatternWithTheirKinds) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  fill(scratch);
  using V = std::vector<std::string>;
  const SearchCase cases[] = {
      {"523866.mem", false, V{"523866.mem"}},
      {"523866.MEM", false, V{"523866.mem"}},  // letter case aside, the name as stored
      {"523866.mem", true, V{"523866.mem"}},
      {"a.mem", true, V{"A.MEM"}},
      {"*.mem", false,
       V{"523866.mem", "A.MEM", "nowhere.mem", "pipe.mem", "sub.mem/", "to-file.mem",
         "to-folder.mem/"}},
      {"?.mem", false, V{"A.MEM"}},
      {"sub.mem", false, V{"sub.mem/"}},
      {"523867.mem", false, V{}},
      {"", false, V{}},
  };
  FolderListings listings;
  for (const SearchCase& c : cases) {
    const std::string pattern = scratch.path() + (c.backslash ? "\\" : "/") + c.lastComponent;
    SCOPED_TRACE(pattern);
    std::vector<FoundEntry> alone, kept;
    EXPECT_EQ(findEntries(pattern, &alone), !c.expected.empty());
    EXPECT_EQ(describe(alone), c.expected);
    EXPECT_EQ(listings.findEntries(pattern, &kept), !c.expected.empty());
    EXPECT_EQ(describe(kept), c.expected);
  }
  std::vector<FoundEntry> found{FoundEntry{"left over", false}};
  for (const std::string& missing : {scratch / "none/*.mem", scratch / "none/523866.mem"}) {
    EXPECT_FALSE(findEntries(missing, &found)) << missing;
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(listings.findEntries(missing, &found)) << missing;
    EXPECT_TRUE(found.empty());
  }
}

// A folder is listed once: a file that comes after its first search is not
// among the matches of the listings kept, only of a new search.
TEST(FolderListings, ListEachFolderOnce) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  writeFile(scratch / "523866.mem");
  FolderListings listings;
  std::vector<FoundEntry> found;
  ASSERT_TRUE(listings.findEntries(scratch / "523866.mem", &found));
  writeFile(scratch / "523867.mem");
  EXPECT_FALSE(listings.findEntries(scratch / "523867.mem", &found));
  EXPECT_EQ(describe(found), std::vector<std::string>{});
  EXPECT_TRUE(findEntries(scratch / "523867.mem", &found));
  FolderListings later;
  EXPECT_TRUE(later.findEntries(scratch / "523867.mem", &found));
}

}  // namespace
