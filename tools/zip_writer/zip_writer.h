// Writes zip files as the GSI's downloads are made, for gsigen and for the
// tests and the fuzz harness of the zip reader: each member's local header
// and data (deflated, or stored), then the central directory and its end
// record. Members are whole strings; the archive is at most 4 GB (no ZIP64).
// The plainest writer of the layout, one record field after another, so
// that a test can build an archive and then damage any byte of it.
//
// Local header: signature 50 4B 03 04, version needed, flags (bit 3: CRC and
// sizes in a data descriptor 50 4B 07 08 after the data, zeros here), method
// (0 stored, 8 deflated), DOS time and date, CRC-32, compressed and
// uncompressed size, name length, extra length, name, extra.
// Central directory header: signature 50 4B 01 02, version made by and
// needed, then the local header's fields with the real CRC and sizes,
// comment length, disk, internal and external attributes, the local header's
// offset, name, extra.
// End record: signature 50 4B 05 06, disk numbers, entries on this disk and
// in all, directory size and offset, comment length, comment.
#ifndef TOOLS_ZIP_WRITER_ZIP_WRITER_H_
#define TOOLS_ZIP_WRITER_ZIP_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kZipLocalHeaderSignature = 0x04034b50;      // "PK\3\4"
inline constexpr uint32_t kZipDescriptorSignature = 0x08074b50;       // "PK\7\8"
inline constexpr uint32_t kZipDirectoryHeaderSignature = 0x02014b50;  // "PK\1\2"
inline constexpr uint32_t kZipEndRecordSignature = 0x06054b50;        // "PK\5\6"

struct ZipMember {
  std::string name;
  std::string data;
  bool deflated = true;     // else stored
  bool descriptor = false;  // CRC and sizes after the data, zeros in the local header
  int level = 6;            // of deflate, 0 to 9
  // The extra field of both headers, such as Info-ZIP's "UT" time stamp.
  std::string extra = {};
};

// Where a member's records lie in the archive.
struct ZipMemberPlace {
  size_t localHeaderOffset;
  size_t dataOffset;
  size_t directoryOffset;  // of its central directory header
};

class ZipWriter {
 public:
  // Appends the member's local header, data and descriptor to *out, which
  // continues the archive's bytes so far. False when it would not fit.
  bool add(const ZipMember& member, std::string* out);
  // Appends the central directory and the end record.
  bool finish(std::string* out, const std::string& comment = "");
  const std::vector<ZipMemberPlace>& places() const { return places_; }

 private:
  uint64_t offset_ = 0;
  std::string directory_;
  std::vector<ZipMemberPlace> places_;
};

// A whole archive in memory, and where each member's records lie in it.
std::string zipArchiveOf(const std::vector<ZipMember>& members,
                         std::vector<ZipMemberPlace>* places = nullptr,
                         const std::string& comment = "");

#endif  // TOOLS_ZIP_WRITER_ZIP_WRITER_H_
