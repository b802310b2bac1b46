// The .mem reader over arbitrary bytes, through the path the converter takes:
// an unbuffered FILE* with a descriptor, one MemStream, readMemHeader and, after a good header
// only, readMemGrid. Every outcome is compared with a plain model of the layout: lines split at
// "\n" with one CR before it dropped, a header of at least 78 columns whose corner fields hold
// digits and "-" only, and 200 data lines of at least 1009 columns whose samples hold digits and
// "-" only.
//
// Input: two bytes n (little endian), then the file. 4 n blanks are put
// before the header's line end, beyond every column that is read, so that
// the data lines cross the reader's 256 KB buffer at any place.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "mem/mem_reader.h"

namespace {

bool numeric(std::string_view line, size_t first, size_t last) {
  if (line.size() < last) return false;
  for (size_t c = first; c <= last; ++c)
    if (!((line[c - 1] >= '0' && line[c - 1] <= '9') || line[c - 1] == '-')) return false;
  return true;
}

// A field of digits and "-": negative when any "-" is there.
int32_t field(std::string_view line, size_t first, size_t last) {
  int32_t value = 0;
  bool negative = false;
  for (size_t c = first; c <= last; ++c) {
    if (line[c - 1] == '-')
      negative = true;
    else
      value = value * 10 + (line[c - 1] - '0');
  }
  return negative ? -value : value;
}

double degrees(int32_t dms) {
  return (dms / 10000 + (dms / 100) % 100 / 60.0) + dms % 100 / 3600.0;
}

std::vector<std::string_view> splitLines(const std::string& file, size_t most) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < file.size() && lines.size() < most) {
    size_t newline = file.find('\n', pos);
    size_t end = newline == std::string::npos ? file.size() : newline;
    std::string_view line(file.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = newline == std::string::npos ? file.size() : newline + 1;
  }
  return lines;
}

// 0 for a good file, else the first bad or missing line.
int expectedOutcome(const std::vector<std::string_view>& lines) {
  if (lines.empty() || lines[0].size() < kHeaderColumns || !numeric(lines[0], 30, 57)) return 1;
  for (int r = 0; r < kGridSize; ++r) {
    size_t i = static_cast<size_t>(r) + 1;
    if (i >= lines.size() || !numeric(lines[i], 10, kDataLineColumns)) return r + 2;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t filler = (data[0] | static_cast<size_t>(data[1]) << 8) * 4;
  size_t headerEnd = file.find('\n');
  if (headerEnd == std::string::npos) headerEnd = file.size();
  if (headerEnd > 0 && file[headerEnd - 1] == '\r') --headerEnd;
  file.insert(headerEnd, filler, ' ');

  // In memory, with a descriptor that the stream reads at its offsets.
  const int fd = memfd_create("mem", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
  std::FILE* stream = fdopen(fd, "rb");
  FUZZ_CHECK(stream != nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  MemStream mem(stream);
  MemHeader header;
  static ElevationGrid grid;
  int outcome = readMemHeader(mem, &header);
  if (outcome == 0) outcome = readMemGrid(mem, &grid);
  std::fclose(stream);

  std::vector<std::string_view> lines = splitLines(file, 1 + kGridSize);
  FUZZ_CHECK(outcome == expectedOutcome(lines));
  if (outcome == 1) return 0;
  std::string_view top = lines[0];
  FUZZ_CHECK(header.southLat == degrees(field(top, 30, 36)));
  FUZZ_CHECK(header.westLon == degrees(field(top, 37, 43)));
  FUZZ_CHECK(header.northLat == degrees(field(top, 44, 50)));
  FUZZ_CHECK(header.eastLon == degrees(field(top, 51, 57)));
  FUZZ_CHECK(header.mapName == top.substr(58, 20));
  if (outcome != 0) return 0;
  for (int r = 0; r < kGridSize; ++r) {
    for (int k = 0; k < kGridSize; ++k) {
      size_t first = 10 + 5 * static_cast<size_t>(k);
      int32_t tenths = field(lines[static_cast<size_t>(r) + 1], first, first + 4);
      int expected = tenths == -9999 ? 0 : (tenths + 5) / 10;
      FUZZ_CHECK(grid.samples[r][k] == expected);
    }
  }
  return 0;
}
