#include "line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  std::vector<std::string> lines;
  std::string line;
  while (readLine(file, &line)) lines.push_back(line);
  std::fclose(file);
  return lines;
}

TEST(ReadLine, LineEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\n", {"a", "b"}},
      {"a\nlast", {"a", "last"}},      // a last line without its line end counts
      {"a\nlast\r", {"a", "last\r"}},  // a CR is part of the line end only before LF
      {"a\r\r\n", {"a\r"}},
      {"\n\r\n", {"", ""}},  // empty lines are lines
      {"", {}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.bytes;
}

}  // namespace
