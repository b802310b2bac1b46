// Writes a zip file as the GSI's downloads are made: each member's local
// header and data (deflated, or stored), then the central directory and its
// end record. Members are whole strings; the archive is at most 4 GB (no
// ZIP64).
//
// Local header: signature 50 4B 03 04, version 20, flags (bit 3: CRC and
// sizes in a data descriptor 50 4B 07 08 after the data, zeros here),
// method (0 stored, 8 deflated), DOS time and date, CRC-32, compressed and
// uncompressed size, name length, extra length 0, name.
#ifndef TOOLS_ZIP_WRITER_H_
#define TOOLS_ZIP_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>

class ZipWriter {
 public:
  ~ZipWriter();
  bool open(const std::string& path);
  bool add(const std::string& name, const std::string& data, bool deflated, bool descriptor);
  // Writes the central directory and closes the file.
  bool close();

 private:
  bool write(const std::string& bytes);
  std::FILE* file_ = nullptr;
  uint64_t offset_ = 0;
  std::string directory_;
  uint32_t count_ = 0;
};

#endif  // TOOLS_ZIP_WRITER_H_
