// For the GSI readers' tests and fuzz harness: bytes held in memory, handed
// out at most `piece` at a time as a file or an inflating zip member may hand
// them, so that one text is read in pieces of every size.
#ifndef CONVERTER_GSI_TESTING_MEMORY_BYTE_SOURCE_H_
#define CONVERTER_GSI_TESTING_MEMORY_BYTE_SOURCE_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "gsi/byte_source.h"

class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(std::string data, size_t piece) : data_(std::move(data)), piece_(piece) {}
  size_t read(char* buffer, size_t size) override {
    const size_t n = data_.copy(buffer, std::min(size, piece_), pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string data_;
  size_t piece_;
  size_t pos_ = 0;
};

#endif  // CONVERTER_GSI_TESTING_MEMORY_BYTE_SOURCE_H_
