#include "mem_stream.h"

#include <cstring>

#include "platform/files.h"

namespace {

// Large enough for a whole well-formed source (about 200 KB) in one read.
constexpr size_t kBufferSize = 256 * 1024;

}  // namespace

MemStream::MemStream(std::FILE* file) : file_(file), buffer_(new char[kBufferSize]) {}

void MemStream::restart(std::FILE* file) {
  file_ = file;
  begin_ = end_ = 0;
  offset_ = 0;
  atEnd_ = false;
}

bool MemStream::refill() {
  if (atEnd_) return false;
  const size_t n = readFileAt(file_, offset_, buffer_.get(), kBufferSize);
  atEnd_ = n < kBufferSize;
  if (n == 0) return false;
  offset_ += n;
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
    const char* start = buffer_.get() + begin_;
    size_t available = end_ - begin_;
    const void* newline = std::memchr(start, '\n', available);
    size_t segment =
        newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : available;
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
  if (length <= keep + 1 && length > 0 && kept[length - 1] == '\r') --length;
  *line = std::string_view(kept, length < keep ? length : keep);
  return true;
}

bool MemStream::takeLineOfLength(size_t length, std::string_view* line) {
  const char* start = buffer_.get() + begin_;
  size_t available = end_ - begin_;
  size_t taken;
  if (available > length && start[length] == '\n')
    taken = length + 1;
  else if (available > length + 1 && start[length] == '\r' && start[length + 1] == '\n')
    taken = length + 2;
  else
    return false;
  *line = std::string_view(start, length);
  begin_ += taken;
  return true;
}
