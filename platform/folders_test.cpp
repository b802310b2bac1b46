#include "folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/testing/scratch_folder.h"

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

void writeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fputs("kept", file);
  std::fclose(file);
}

// A mesh's work folder holding links to a folder and a file of the user's
// (a tool may leave such links): the links go, what they point to stays.
TEST(RemoveFolderTree, RemovesLinksNotWhatTheyPointTo) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string users = scratch / "users", tree = scratch / "5339.sildowe";
  ASSERT_EQ(mkdir(users.c_str(), 0777), 0);
  writeFile(users + "/5339.bgl");
  ASSERT_EQ(mkdir(tree.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((tree + "/inner").c_str(), 0777), 0);
  writeFile(tree + "/kavrolt.log");
  writeFile(tree + "/inner/dm50.inf");
  ASSERT_EQ(symlink(users.c_str(), (tree + "/to-folder").c_str()), 0);
  ASSERT_EQ(symlink((users + "/5339.bgl").c_str(), (tree + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink(users.c_str(), (tree + "/inner/deeper").c_str()), 0);

  removeFolderTree(tree);

  EXPECT_FALSE(exists(tree));
  EXPECT_TRUE(exists(users + "/5339.bgl"));
}

}  // namespace
