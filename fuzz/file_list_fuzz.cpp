// The "-f" file list over arbitrary bytes, read through readLine from a
// FILE* as the converter reads it, compared with the list split by hand:
// every "\n" ends a line and takes one CR before it along; a last line
// without "\n" counts whole, CR included; nothing else is trimmed, NUL bytes
// and all.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "platform/line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> expected;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t newline = bytes.find('\n', pos);
    if (newline == std::string::npos) {
      expected.push_back(bytes.substr(pos));
      break;
    }
    std::string line = bytes.substr(pos, newline - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    expected.push_back(line);
    pos = newline + 1;
  }

  std::FILE* list = fmemopen(bytes.data(), bytes.size(), "r");
  FUZZ_CHECK(list != nullptr);
  std::vector<std::string> got;
  std::string line;
  while (got.size() <= expected.size() && readLine(list, &line)) got.push_back(line);
  FUZZ_CHECK(!readLine(list, &line));  // stays at the end
  std::fclose(list);
  FUZZ_CHECK(got == expected);
  return 0;
}
