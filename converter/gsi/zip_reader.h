// Reading the members of a zip file, as the GSI delivers its elevation data:
// stored and deflated members, with or without data descriptors. The central
// directory at the end of the file names the members and gives each one's
// sizes and CRC-32; every member's bytes are checked against them.
#ifndef CONVERTER_GSI_ZIP_READER_H_
#define CONVERTER_GSI_ZIP_READER_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"

struct ZipEntry {
  std::string name;     // as stored in the archive
  uint16_t method = 0;  // 0 stored, 8 deflated; others are refused when read
  bool encrypted = false;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint64_t localHeaderOffset = 0;
};

class ZipArchive {
 public:
  // Reads the end of central directory record and the central directory of
  // an open, seekable file. False, with a reason of a few words ("truncated",
  // "no central directory", "ZIP64 archive" ...), when they cannot be read.
  bool open(std::FILE* file, std::string* reason);
  const std::vector<ZipEntry>& entries() const { return entries_; }
  std::FILE* file() const { return file_; }
  // The file's length in bytes: no member's data may reach beyond it.
  uint64_t length() const { return length_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<ZipEntry> entries_;
  uint64_t length_ = 0;
};

// The uncompressed bytes of one member, inflated as they are read.
class ZipMemberSource : public ByteSource {
 public:
  ZipMemberSource();
  ~ZipMemberSource() override;
  // Positions at the member's data. False, with a reason ("encrypted member",
  // "unsupported method", "bad local header" ...), when it cannot be read.
  bool open(const ZipArchive& archive, const ZipEntry& entry, std::string* reason);
  // Up to `size` uncompressed bytes; 0 at the end of the member or on a
  // failure (damaged deflate data, a truncated file).
  size_t read(char* buffer, size_t size) override;
  // Reads whatever of the member is left and checks it whole: true when the
  // data inflated cleanly, has the size the directory gives and matches its
  // CRC-32; otherwise false with the reason ("bad CRC", "bad size",
  // "bad deflate data", "truncated").
  bool finish(std::string* reason);
  // Whether the members opened from now on are read whole where they fit
  // (the default), or only piece by piece: some three times slower to
  // inflate, but a member then holds one block of its packed bytes, not its
  // whole text. The bytes given and every reason are the same.
  void readWhole(bool whole);
  // Gives back the member's whole bytes (packed and inflated) where they
  // take more than `bytes`, between members: the next member read whole
  // asks for memory again.
  void giveBackBuffersOver(size_t bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif  // CONVERTER_GSI_ZIP_READER_H_
