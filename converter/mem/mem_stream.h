// Line-by-line reading of a source file through one fixed buffer.
#ifndef CONVERTER_MEM_MEM_STREAM_H_
#define CONVERTER_MEM_MEM_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Whatever a line's length, only its first bytes are kept, so a huge or endless line or file
// never grows memory. The file is read from its first byte at offsets of the
// stream's own (readFileAt), whatever the FILE's position: it must be an
// unbuffered file with a descriptor (openSourceFile's). A well-formed source
// comes whole in one read, which, being short of the buffer, also tells its
// end.
class MemStream {
 public:
  explicit MemStream(std::FILE* file);
  // Goes on with another file from its first line, keeping the buffer, so
  // that one stream serves every source of a run.
  void restart(std::FILE* file);
  // The next line without its line end ("\n", or "\r\n"), cut to at most
  // `keep` bytes. False at the end of the file.
  bool readLine(size_t keep, std::string_view* line);
  // The next line when the buffer holds `length` bytes and a line end right
  // after them, without searching those bytes for a line feed: what readLine
  // gives for it provided the caller finds none among them. False, with
  // nothing taken, when the buffer does not hold such a line.
  bool takeLineOfLength(size_t length, std::string_view* line);

 private:
  bool refill();
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t offset_ = 0;  // of the byte after the buffer's
  bool atEnd_ = false;   // the last read came short: nothing follows the buffer
  std::string spill_;    // the kept start of a line that crossed the buffer's end
};

#endif  // CONVERTER_MEM_MEM_STREAM_H_
