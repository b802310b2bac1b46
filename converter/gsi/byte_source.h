// A source of bytes read from start to end in blocks: a file, or one member
// of a zip file as it is inflated. The readers of the converter's sources
// take their input through it, so that one reader serves both.
#ifndef CONVERTER_GSI_BYTE_SOURCE_H_
#define CONVERTER_GSI_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdio>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`; 0 at the end of the data, and after a
  // failure, which each kind of source reports in its own way.
  virtual size_t read(char* buffer, size_t size) = 0;
};

// The bytes of an open file, from where it stands.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(std::FILE* file) : file_(file) {}
  size_t read(char* buffer, size_t size) override { return std::fread(buffer, 1, size, file_); }

 private:
  std::FILE* file_;
};

#endif  // CONVERTER_GSI_BYTE_SOURCE_H_
