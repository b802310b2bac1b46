#include "mem_reader.h"

#include <cstring>

namespace {

// Large enough for a whole well-formed source (about 200 KB) in one read.
constexpr size_t kBufferSize = 256 * 1024;

}  // namespace

int32_t readFixedField(std::string_view line, int first, int last) {
  uint32_t value = 0;  // unsigned, so that a wide field of junk wraps instead of overflowing
  bool negative = false;
  for (int column = first; column <= last; ++column) {
    signed char c = static_cast<signed char>(line[static_cast<size_t>(column - 1)]);
    if (c == '-')
      negative = true;
    else
      value = value * 10u + static_cast<uint32_t>(c - 48);
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string copyColumns(std::string_view line, int first, int last) {
  return std::string(line.substr(static_cast<size_t>(first - 1),
                                 static_cast<size_t>(last - first + 1)));
}

double dmsToDegrees(int32_t value) {
  int32_t degrees = value / 10000;
  int32_t minutes = (value / 100) % 100;
  int32_t seconds = value % 100;
  return (degrees + minutes / 60.0) + seconds / 3600.0;
}

int16_t tenthsToMetres(int32_t tenths) {
  if (tenths == kNoData) return 0;
  return static_cast<int16_t>((tenths + 5) / 10);
}

bool isNumericField(std::string_view line, int first, int last) {
  if (static_cast<size_t>(last) > line.size()) return false;
  for (int column = first; column <= last; ++column) {
    char c = line[static_cast<size_t>(column - 1)];
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

bool decodeMemHeader(std::string_view line, MemHeader* header) {
  if (line.size() < kHeaderColumns || !isNumericField(line, 30, 57)) return false;
  header->southLat = dmsToDegrees(readFixedField(line, 30, 36));
  header->westLon = dmsToDegrees(readFixedField(line, 37, 43));
  header->northLat = dmsToDegrees(readFixedField(line, 44, 50));
  header->eastLon = dmsToDegrees(readFixedField(line, 51, 57));
  header->mapName = copyColumns(line, 59, 78);
  return true;
}

bool decodeMemRow(std::string_view line, int16_t* row) {
  if (line.size() < kDataLineColumns) return false;
  const char* field = line.data() + 9;
  for (int k = 0; k < kGridSize; ++k, field += 5) {
    int32_t value = 0;
    bool negative = false;
    for (int i = 0; i < 5; ++i) {
      unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
      if (digit <= 9)
        value = value * 10 + static_cast<int32_t>(digit);
      else if (field[i] == '-')
        negative = true;
      else
        return false;
    }
    row[k] = tenthsToMetres(negative ? -value : value);
  }
  return true;
}

MemStream::MemStream(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

bool MemStream::refill() {
  if (atEnd_) return false;
  size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  begin_ = 0;
  end_ = n;
  return true;
}

bool MemStream::readLine(size_t keep, std::string_view* line) {
  spill_.clear();
  size_t length = 0;  // of the whole line, line feed excluded
  bool any = false;
  const char* kept = nullptr;
  while (true) {
    if (begin_ == end_ && !refill()) break;
    any = true;
    const char* start = buffer_.data() + begin_;
    size_t available = end_ - begin_;
    const void* newline = std::memchr(start, '\n', available);
    size_t segment = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start)
                             : available;
    if (length == 0 && newline) {
      kept = start;  // the common case: the whole line lies in the buffer
    } else {
      // Keep one byte past `keep`, enough to see a CR that ends the line.
      size_t room = keep + 1 > spill_.size() ? keep + 1 - spill_.size() : 0;
      spill_.append(start, segment < room ? segment : room);
      kept = spill_.data();
    }
    length += segment;
    begin_ += segment;
    if (newline) {
      ++begin_;
      break;
    }
  }
  if (!any) return false;
  ++linesRead_;
  if (length <= keep + 1 && length > 0 && kept[length - 1] == '\r') --length;
  *line = std::string_view(kept, length < keep ? length : keep);
  return true;
}

int readMemHeader(MemStream& stream, MemHeader* header) {
  std::string_view line;
  if (!stream.readLine(kHeaderColumns, &line) || !decodeMemHeader(line, header)) return 1;
  return 0;
}

int readMemGrid(MemStream& stream, ElevationGrid* grid) {
  for (int r = 0; r < kGridSize; ++r) {
    std::string_view line;
    if (!stream.readLine(kDataLineColumns, &line) || !decodeMemRow(line, grid->samples[r]))
      return r + 2;
  }
  return 0;
}
