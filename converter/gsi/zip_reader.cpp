#include "zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "dem_messages.h"
#include "files.h"

// Record layouts (PKWARE APPNOTE 6.3), all numbers little endian:
//   end of central directory, 22 bytes + comment:
//     0 signature 50 4B 05 06, 4 this disk, 6 directory's disk,
//     8 entries on this disk, 10 entries in all, 12 directory size,
//     16 directory offset, 20 comment length
//   central directory header, 46 bytes + name + extra + comment:
//     0 signature 50 4B 01 02, 8 flags, 10 method, 16 CRC-32,
//     20 compressed size, 24 uncompressed size, 28 name length,
//     30 extra length, 32 comment length, 34 first disk,
//     42 local header offset
//   local header, 30 bytes + name + extra, then the member's data:
//     0 signature 50 4B 03 04, 6 flags, 8 method, 26 name length,
//     28 extra length (an extra field, such as Info-ZIP's "UT" time stamp,
//     may differ from the central directory's)
// Flag bit 0 marks an encrypted member; bit 3 a data descriptor after the
// data, in which case the local header's CRC and sizes may be 0: they are
// taken from the central directory alone.

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kDirectoryHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xffff;

// Compressed bytes read from the file at a time; the output goes straight
// into the caller's buffer.
constexpr size_t kInputSize = 256 * 1024;
// Where finish() inflates what the caller did not read.
constexpr size_t kDrainSize = 64 * 1024;

uint16_t le16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Every read names its offset: the members of one open zip are read on
// several threads at once.
bool readAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
  return readFileAt(file, offset, buffer, size) == size;
}

bool fail(std::string* reason, const char* text) {
  *reason = text;
  return false;
}

}  // namespace

bool ZipArchive::open(std::FILE* file, std::string* reason) {
  file_ = file;
  entries_.clear();
  if (!fileLength(file, &length_)) return fail(reason, gsi_msg::kZipReadError);
  if (length_ < kEndSize) return fail(reason, gsi_msg::kZipNoCentralDirectory);

  // The end record is the last 22 bytes plus a comment of at most 64 KB. The
  // one whose comment reaches exactly to the end of the file wins; a comment
  // that holds the signature itself does not fool that.
  size_t tailSize = static_cast<size_t>(std::min<uint64_t>(length_, kEndSize + kMaxCommentSize));
  uint64_t tailStart = length_ - tailSize;
  std::vector<unsigned char> tail(tailSize);
  if (!readAt(file, tailStart, tail.data(), tailSize)) return fail(reason, gsi_msg::kZipReadError);
  size_t end = SIZE_MAX;
  for (size_t pos = tailSize - kEndSize + 1; pos-- > 0;) {
    if (le32(&tail[pos]) != kEndSignature) continue;
    size_t commentEnd = pos + kEndSize + le16(&tail[pos + 20]);
    if (commentEnd == tailSize) {
      end = pos;
      break;
    }
    if (commentEnd < tailSize && end == SIZE_MAX) end = pos;
  }
  if (end == SIZE_MAX) return fail(reason, gsi_msg::kZipNoCentralDirectory);
  const unsigned char* record = &tail[end];
  uint64_t endOffset = tailStart + end;

  uint16_t thisDisk = le16(record + 4), directoryDisk = le16(record + 6);
  uint16_t diskEntries = le16(record + 8), count = le16(record + 10);
  uint32_t directorySize = le32(record + 12), directoryOffset = le32(record + 16);
  // A ZIP64 archive marks the fields that overflowed; its locator record
  // alone (which some writers add to any archive) changes nothing here.
  if (count == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff)
    return fail(reason, gsi_msg::kZip64Archive);
  if (thisDisk != 0 || directoryDisk != 0 || diskEntries != count)
    return fail(reason, gsi_msg::kZipSplitArchive);
  uint64_t directoryEnd = static_cast<uint64_t>(directoryOffset) + directorySize;
  if (directoryEnd > endOffset) return fail(reason, gsi_msg::kZipBadCentralDirectory);

  entries_.reserve(count);
  uint64_t pos = directoryOffset;
  unsigned char header[kDirectoryHeaderSize];
  for (uint16_t i = 0; i < count; ++i) {
    if (directoryEnd - pos < kDirectoryHeaderSize)
      return fail(reason, gsi_msg::kZipBadCentralDirectory);
    if (!readAt(file, pos, header, sizeof header)) return fail(reason, gsi_msg::kZipReadError);
    if (le32(header) != kDirectorySignature) return fail(reason, gsi_msg::kZipBadCentralDirectory);
    uint16_t nameLength = le16(header + 28);
    uint64_t recordSize = kDirectoryHeaderSize + static_cast<uint64_t>(nameLength) +
                          le16(header + 30) + le16(header + 32);
    if (directoryEnd - pos < recordSize) return fail(reason, gsi_msg::kZipBadCentralDirectory);
    ZipEntry entry;
    entry.name.resize(nameLength);
    if (nameLength > 0 && !readAt(file, pos + kDirectoryHeaderSize, &entry.name[0], nameLength))
      return fail(reason, gsi_msg::kZipReadError);
    entry.encrypted = (le16(header + 8) & 1) != 0;
    entry.method = le16(header + 10);
    entry.crc32 = le32(header + 16);
    entry.compressedSize = le32(header + 20);
    entry.uncompressedSize = le32(header + 24);
    entry.localHeaderOffset = le32(header + 42);
    if (entry.compressedSize == 0xffffffff || entry.uncompressedSize == 0xffffffff ||
        entry.localHeaderOffset == 0xffffffff || le16(header + 34) == 0xffff)
      return fail(reason, gsi_msg::kZip64Archive);
    if (le16(header + 34) != 0) return fail(reason, gsi_msg::kZipSplitArchive);
    entries_.push_back(std::move(entry));
    pos += recordSize;
  }
  return true;
}

struct ZipMemberSource::State {
  std::FILE* file = nullptr;
  z_stream inflater{};
  bool inflaterReady = false;
  std::unique_ptr<unsigned char[]> input{new unsigned char[kInputSize]};
  std::unique_ptr<char[]> drain;
  bool deflated = false;
  uint64_t offset = 0;          // of the member's data not yet read
  uint64_t compressedLeft = 0;  // of the member's data, not yet read from the file
  uint64_t produced = 0;
  uint64_t expectedSize = 0;
  uint32_t expectedCrc = 0;
  uint32_t crc = 0;
  bool ended = false;
  const char* failure = nullptr;
  std::string failureText;  // when the reason carries a number
  std::string localName;
};

ZipMemberSource::ZipMemberSource() : state_(new State) {}

ZipMemberSource::~ZipMemberSource() {
  if (state_->inflaterReady) inflateEnd(&state_->inflater);
}

bool ZipMemberSource::open(const ZipArchive& archive, const ZipEntry& entry, std::string* reason) {
  State& s = *state_;
  s.file = archive.file();
  s.deflated = entry.method == 8;
  s.compressedLeft = entry.compressedSize;
  s.produced = 0;
  s.expectedSize = entry.uncompressedSize;
  s.expectedCrc = entry.crc32;
  s.crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  s.ended = false;
  s.failure = nullptr;
  s.failureText.clear();
  auto refuse = [&](const char* text) {
    s.failure = text;
    return fail(reason, text);
  };

  if (entry.encrypted) return refuse(gsi_msg::kZipEncryptedMember);
  if (entry.method != 0 && entry.method != 8) {
    s.failureText = gsi_msg::kZipUnsupportedMethod + std::to_string(entry.method) + ")";
    s.failure = s.failureText.c_str();
    *reason = s.failureText;
    return false;
  }
  unsigned char header[kLocalHeaderSize];
  if (archive.length() < kLocalHeaderSize ||
      entry.localHeaderOffset > archive.length() - kLocalHeaderSize)
    return refuse(gsi_msg::kZipBadLocalHeader);
  if (!readAt(s.file, entry.localHeaderOffset, header, sizeof header))
    return refuse(gsi_msg::kZipReadError);
  if (le32(header) != kLocalSignature) return refuse(gsi_msg::kZipBadLocalHeader);
  if ((le16(header + 6) & 1) != 0) return refuse(gsi_msg::kZipEncryptedMember);
  // The name is in both headers; two names for one member mean that one of
  // them is damaged, and the member might be taken for another (or skipped).
  const uint16_t nameLength = le16(header + 26);
  if (nameLength != entry.name.size()) return refuse(gsi_msg::kZipBadCentralDirectory);
  s.localName.resize(nameLength);
  if (nameLength > 0 &&
      !readAt(s.file, entry.localHeaderOffset + kLocalHeaderSize, &s.localName[0], nameLength))
    return refuse(gsi_msg::kZipTruncated);
  if (s.localName != entry.name) return refuse(gsi_msg::kZipBadCentralDirectory);
  uint64_t dataOffset = entry.localHeaderOffset + kLocalHeaderSize + nameLength + le16(header + 28);
  if (dataOffset > archive.length() || entry.compressedSize > archive.length() - dataOffset)
    return refuse(gsi_msg::kZipTruncated);
  if (!s.deflated && entry.compressedSize != entry.uncompressedSize)
    return refuse(gsi_msg::kZipBadSize);
  s.offset = dataOffset;

  if (s.deflated) {
    int status =
        s.inflaterReady ? inflateReset(&s.inflater) : inflateInit2(&s.inflater, -MAX_WBITS);
    if (status != Z_OK) return refuse(gsi_msg::kZipBadDeflateData);
    s.inflaterReady = true;
    s.inflater.next_in = Z_NULL;
    s.inflater.avail_in = 0;
  }
  return true;
}

size_t ZipMemberSource::read(char* buffer, size_t size) {
  State& s = *state_;
  if (s.failure || s.ended || size == 0) return 0;
  size_t taken = 0;
  if (!s.deflated) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, s.compressedLeft));
    if (want == 0) {
      s.ended = true;
      return 0;
    }
    taken = readFileAt(s.file, s.offset, buffer, want);
    s.offset += taken;
    s.compressedLeft -= taken;
    if (taken < want) s.failure = gsi_msg::kZipReadError;
  } else {
    z_stream& z = s.inflater;
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    uInt asked = z.avail_out;
    while (z.avail_out > 0) {
      if (z.avail_in == 0 && s.compressedLeft > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kInputSize, s.compressedLeft));
        size_t got = readFileAt(s.file, s.offset, s.input.get(), want);
        s.offset += got;
        if (got == 0) {
          s.failure = gsi_msg::kZipReadError;
          break;
        }
        s.compressedLeft -= got;
        z.next_in = s.input.get();
        z.avail_in = static_cast<uInt>(got);
      }
      int status = inflate(&z, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        s.ended = true;
        // Compressed bytes left over belong to no stream.
        if (z.avail_in > 0 || s.compressedLeft > 0) s.failure = gsi_msg::kZipBadDeflateData;
        break;
      }
      // Z_BUF_ERROR: all the member's data is in and the stream is not done.
      if (status != Z_OK) {
        s.failure = gsi_msg::kZipBadDeflateData;
        break;
      }
    }
    taken = asked - z.avail_out;
  }
  s.crc = static_cast<uint32_t>(crc32_z(s.crc, reinterpret_cast<const Bytef*>(buffer), taken));
  s.produced += taken;
  if (!s.failure && s.produced > s.expectedSize) s.failure = gsi_msg::kZipBadSize;
  return s.failure ? 0 : taken;
}

bool ZipMemberSource::finish(std::string* reason) {
  State& s = *state_;
  if (!s.drain) s.drain.reset(new char[kDrainSize]);
  while (read(s.drain.get(), kDrainSize) > 0) {
  }
  if (s.failure) return fail(reason, s.failure);
  if (s.produced != s.expectedSize) return fail(reason, gsi_msg::kZipBadSize);
  if (s.crc != s.expectedCrc) return fail(reason, gsi_msg::kZipBadCrc);
  return true;
}
