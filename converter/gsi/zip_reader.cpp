#include "zip_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "deflate/deflate.h"
#include "dem_messages.h"
#include "platform/files.h"
#include "platform/large_memory.h"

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

// A member is read whole, compressed and inflated bytes each in a buffer
// kept from member to member, and checked before its first byte is handed
// out: libdeflate inflates only whole buffers, at some three times zlib's
// speed. The directory's sizes size the buffers, up to this limit: a GSI
// member is at most some 17 MB of text (1125 x 750 tuples). A member above
// it, or one that does not pass its check, is inflated piece by piece as it
// is read, where the bytes it gives and the reason it fails are those of its
// damage, and memory stays that of one input block.
constexpr uint64_t kMaxWholeMember = 32 << 20;
// What a reader takes of a member's start alone: a group reads the head of
// every member of a zip (some kilobytes each) before it reads any whole.
constexpr uint64_t kStreamedHead = 16 * 1024;
// Compressed bytes read from the file at a time when a member is inflated
// piece by piece; the output goes straight into the caller's buffer.
constexpr size_t kInputSize = 256 * 1024;
// Where finish() inflates what the caller did not read.
constexpr size_t kDrainSize = 64 * 1024;

// A buffer that grows to the largest member read, uninitialised: every
// byte handed out was written by a read or an inflate first.
class GrowingBuffer {
 public:
  GrowingBuffer() = default;
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;
  ~GrowingBuffer() { release(); }

  size_t capacity() const { return capacity_; }
  void release() {
    if (bytes_) releaseLarge(bytes_, capacity_);
    bytes_ = nullptr;
    capacity_ = 0;
  }

  char* of(size_t size) {
    if (size > capacity_ || !bytes_) {
      release();
      bytes_ = static_cast<char*>(allocateLarge(std::max<size_t>(size, 1)));
      if (!bytes_) throw std::bad_alloc();
      capacity_ = std::max<size_t>(size, 1);
    }
    return bytes_;
  }

 private:
  char* bytes_ = nullptr;
  size_t capacity_ = 0;
};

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
  StreamInflater inflater;
  WholeInflater wholeInflater;
  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<char[]> drain;
  GrowingBuffer packed;         // a deflated member's data, whole
  GrowingBuffer member;         // the member's bytes, whole
  const char* bytes = nullptr;  // into member, when the member was read whole
  bool triedWhole = false;
  bool wholeAllowed = true;
  bool deflated = false;
  uint64_t dataOffset = 0;
  uint64_t compressedSize = 0;
  uint64_t compressedLeft = 0;  // of the member's data, not yet read from the file
  uint64_t produced = 0;
  uint64_t expectedSize = 0;
  uint32_t expectedCrc = 0;
  uint32_t crc = 0;
  bool ended = false;
  const char* failure = nullptr;
  std::string failureText;  // when the reason carries a number
  std::string localName;

  bool readWhole();
  size_t readPieces(char* buffer, size_t size);
};

ZipMemberSource::ZipMemberSource() : state_(new State) {}

ZipMemberSource::~ZipMemberSource() = default;

void ZipMemberSource::readWhole(bool whole) {
  state_->wholeAllowed = whole;
}

void ZipMemberSource::giveBackBuffersOver(size_t bytes) {
  State& s = *state_;
  if (s.member.capacity() > bytes) {
    s.member.release();
    s.bytes = nullptr;
  }
  if (s.packed.capacity() > bytes) s.packed.release();
}

bool ZipMemberSource::open(const ZipArchive& archive, const ZipEntry& entry, std::string* reason) {
  State& s = *state_;
  s.file = archive.file();
  s.deflated = entry.method == 8;
  s.compressedSize = entry.compressedSize;
  s.compressedLeft = entry.compressedSize;
  s.produced = 0;
  s.expectedSize = entry.uncompressedSize;
  s.expectedCrc = entry.crc32;
  s.crc = 0;
  s.bytes = nullptr;
  s.triedWhole = !s.wholeAllowed;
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
  s.dataOffset = dataOffset;
  if (s.deflated) s.inflater.reset();
  return true;
}

// The member read and checked whole into `member`, or false; reading in
// pieces goes on from where it stood, since every read names its offset.
bool ZipMemberSource::State::readWhole() {
  triedWhole = true;
  if (compressedSize > kMaxWholeMember || expectedSize > kMaxWholeMember) return false;
  const size_t size = static_cast<size_t>(expectedSize);
  const size_t packedSize = static_cast<size_t>(compressedSize);
  char* out = member.of(size);
  char* in = deflated ? packed.of(packedSize) : out;
  bool whole = readAt(file, dataOffset, in, packedSize);
  if (whole && deflated) {
    size_t given = 0;
    whole = wholeInflater.inflate(in, packedSize, out, size, &given) == InflateOutcome::kWhole;
  }
  if (whole && crc32Of(out, size) == expectedCrc) {
    bytes = out;
    return true;
  }
  return false;
}

size_t ZipMemberSource::read(char* buffer, size_t size) {
  State& s = *state_;
  if (s.failure || s.ended || size == 0) return 0;
  if (!s.triedWhole && !s.bytes && size > kStreamedHead - std::min(s.produced, kStreamedHead))
    s.readWhole();
  if (s.bytes) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, s.expectedSize - s.produced));
    std::memcpy(buffer, s.bytes + s.produced, n);
    s.produced += n;
    s.ended = n == 0;
    return n;
  }
  return s.readPieces(buffer, size);
}

size_t ZipMemberSource::State::readPieces(char* buffer, size_t size) {
  if (failure || ended) return 0;
  size_t taken = 0;
  if (!deflated) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, compressedLeft));
    if (want == 0) {
      ended = true;
      return 0;
    }
    taken = readFileAt(file, dataOffset + (compressedSize - compressedLeft), buffer, want);
    compressedLeft -= taken;
    if (taken < want) failure = gsi_msg::kZipReadError;
  } else {
    if (!input) input.reset(new unsigned char[kInputSize]);
    while (taken < size) {
      if (inflater.inputLeft() == 0 && compressedLeft > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kInputSize, compressedLeft));
        size_t got =
            readFileAt(file, dataOffset + (compressedSize - compressedLeft), input.get(), want);
        if (got == 0) {
          failure = gsi_msg::kZipReadError;
          break;
        }
        compressedLeft -= got;
        inflater.give(input.get(), got);
      }
      const StreamInflater::Status status = inflater.inflate(buffer + taken, size - taken, &taken);
      if (status == StreamInflater::kEnd) {
        ended = true;
        // Compressed bytes left over belong to no stream.
        if (inflater.inputLeft() > 0 || compressedLeft > 0) failure = gsi_msg::kZipBadDeflateData;
        break;
      }
      // kStalled: all the member's data is in and the stream is not done.
      if (status != StreamInflater::kMore) {
        failure = gsi_msg::kZipBadDeflateData;
        break;
      }
    }
  }
  crc = crc32Of(buffer, taken, crc);
  produced += taken;
  if (!failure && produced > expectedSize) failure = gsi_msg::kZipBadSize;
  return failure ? 0 : taken;
}

bool ZipMemberSource::finish(std::string* reason) {
  State& s = *state_;
  if (!s.failure && !s.ended && !s.triedWhole && !s.bytes) s.readWhole();
  if (s.bytes) {
    s.produced = s.expectedSize;
    s.ended = true;
    return true;
  }
  if (!s.drain) s.drain.reset(new char[kDrainSize]);
  while (s.readPieces(s.drain.get(), kDrainSize) > 0) {
  }
  if (s.failure) return fail(reason, s.failure);
  if (s.produced != s.expectedSize) return fail(reason, gsi_msg::kZipBadSize);
  if (s.crc != s.expectedCrc) return fail(reason, gsi_msg::kZipBadCrc);
  return true;
}
