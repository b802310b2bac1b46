/*
 * Checks the output writers and the source readers against real files, links, folders and a pipe
 * in scratch folders. The output tests put something under the target name, run a writer over it,
 * then look at both the name and whatever it led to. The helpers read and write through plain
 * stdio rather than the functions under test, so a fault in those cannot hide itself. The reading
 * tests compare what an opened file reports, and the bytes read at an offset, with contents the
 * test wrote itself.
 */
#include "files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/testing/scratch_folder.h"

namespace {

// A failed ASSERT returns from this helper alone; the calling test runs on with the failure
// recorded.
void writeText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A missing file gives "(none)", which keeps it apart from an empty one, whose text is "".
std::string textOf(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "(none)";
  std::string text;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// lstat looks at the name itself, so a symbolic link left in place counts as not regular even when
// it leads to a regular file.
bool isRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What may stand under an output's name before the run writes it.
enum class Before { kNothing, kFile, kHardLink, kSymbolicLink, kDanglingLink };

struct OutputCase {
  const char* what;
  Before before;
};

const OutputCase kOutputCases[] = {
    {"a new name", Before::kNothing},
    {"a file of the user's", Before::kFile},
    {"a hard link to a file elsewhere", Before::kHardLink},
    {"a symbolic link to a file elsewhere", Before::kSymbolicLink},
    {"a symbolic link that leads nowhere", Before::kDanglingLink},
};

// Puts `before` under `name`; what a link leads to is `elsewhere`, which
// holds "kept".
void prepare(Before before, const std::string& name, const std::string& elsewhere) {
  // Written before the switch because link() needs an existing file to share.
  writeText(elsewhere, "kept");
  switch (before) {
    case Before::kNothing:
      break;
    case Before::kFile:
      // Longer than the six new bytes, so writing over the old file without cutting it would leave
      // a tail that the comparison catches.
      writeText(name, "old tile bytes, more of them than the new");
      break;
    case Before::kHardLink:
      ASSERT_EQ(link(elsewhere.c_str(), name.c_str()), 0);
      break;
    case Before::kSymbolicLink:
      ASSERT_EQ(symlink(elsewhere.c_str(), name.c_str()), 0);
      break;
    case Before::kDanglingLink:
      // Nothing creates the ".gone" name, so a writer that followed the link would make a file
      // there and leave the link standing, which isRegularFile then reports.
      ASSERT_EQ(symlink((elsewhere + ".gone").c_str(), name.c_str()), 0);
      break;
  }
}

// Both writers replace the name: the new file holds the new bytes alone, and
// whatever a link of that name led to keeps its own.
TEST(OutputFiles, ReplaceTheNameNeverWriteThroughIt) {
  for (const OutputCase& c : kOutputCases) {
    for (bool whole : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", written whole" : ", created as a stream"));
      // A fresh folder for each pairing of case and writer, so no output of an earlier round
      // stands under the name.
      const ScratchFolder scratch;
      ASSERT_FALSE(scratch.path().empty());
      const std::string name = scratch / "523866.raw", elsewhere = scratch / "users.raw";
      prepare(c.before, name, elsewhere);
      // The length is given because the first byte is a NUL: without it the string would end up
      // empty. The six bytes are 0, 1 and "tile".
      const std::string bytes("\0\x01tile", 6);
      if (whole) {
        EXPECT_EQ(writeOutputFile(name, bytes.data(), bytes.size()), OutputWrite::kWritten);
      } else {
        std::FILE* file = createOutputFile(name, false);
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        EXPECT_EQ(std::fclose(file), 0);
      }
      EXPECT_TRUE(isRegularFile(name));
      EXPECT_EQ(textOf(name), bytes);
      EXPECT_EQ(textOf(elsewhere), "kept");
    }
  }
}

// Neither writer may remove a folder: the rename onto it fails in one, and the other unlinks only
// what is not a folder, so its second exclusive create fails too.
TEST(OutputFiles, AFolderOfThatNameIsNotCreatedAndStays) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string name = scratch / "523866.raw";
  ASSERT_EQ(mkdir(name.c_str(), 0777), 0);
  writeText(name + "/inside", "kept");
  EXPECT_EQ(writeOutputFile(name, "x", 1), OutputWrite::kNotCreated);
  EXPECT_EQ(createOutputFile(name, false), nullptr);
  EXPECT_EQ(textOf(name + "/inside"), "kept");
}

TEST(OpenRegularFileForReading, TellsIdentityAndLengthOfWhatItOpens) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string path = scratch / "523866.mem", other = scratch / "523867.mem";
  writeText(path, "52386610200");
  writeText(other, "");
  // The two lengths are 11 and 0: an empty file still opens.
  for (const std::string& name : {path, other}) {
    SCOPED_TRACE(name);
    OpenedFile opened;
    ScopedFile file = openSourceFile(name, &opened);
    ASSERT_TRUE(file);
    FileIdentity named;
    ASSERT_TRUE(identifyPath(name, &named));
    EXPECT_EQ(opened.identity, named);
    EXPECT_EQ(opened.length, textOf(name).size());
  }
  OpenedFile folder;
  EXPECT_FALSE(openSourceFile(scratch.path(), &folder));
  const std::string pipe = scratch / "pipe.mem";
  // The pipe has no writer, so an opener that waited for one would hang here instead of failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  EXPECT_FALSE(openSourceFile(pipe));
}

// A read that reaches the end gives what is there, however it is asked for.
TEST(ReadFileAt, GivesTheBytesUpToTheEnd) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string path = scratch / "source.mem";
  writeText(path, "0123456789");
  struct Case {
    uint64_t offset;
    size_t size;
    const char* expected;
  };
  // From offset 8 only "89" is left of the five bytes asked for; offsets 10 and 20, at and past
  // the end, give a count of 0.
  const Case cases[] = {
      {0, 4, "0123"},          {3, 4, "3456"}, {0, 10, "0123456789"}, {0, 11, "0123456789"},
      {0, 4096, "0123456789"}, {8, 5, "89"},   {10, 1, ""},           {20, 4, ""},
  };
  ScopedFile file = openSourceFile(path);
  ASSERT_TRUE(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.size));
    std::string buffer(c.size, '?');
    const size_t got = readFileAt(file.get(), c.offset, &buffer[0], c.size);
    // Cutting at the returned count tests it along with the bytes: a count too large would let the
    // '?' filler show.
    EXPECT_EQ(buffer.substr(0, got), c.expected);
  }
}

}  // namespace
