// The zip reader over arbitrary bytes. The first byte picks what the rest is:
//
//   even: a zip file as it comes. Whatever it holds, the reader must not
//     crash or read outside it, and a member whose check passes has given
//     exactly the bytes that its directory entry describes (size and CRC-32,
//     computed here on their own). The reason a member fails is the one of a
//     plain model, zlib's inflate of the member's data in one piece: bad
//     deflate data before a wrong size before a bad CRC; only where the
//     stream gave more than its size before its damage may the reader, which
//     checks the size as it goes, say "bad size" first.
//   odd: a list of members, written by the plain writer of
//     tools/zip_writer and read back, which must give every name and every
//     byte exactly. Each member: a byte of choices (bit 0 deflated, bit 1 data
//     descriptor, bit 2 Info-ZIP's "UT" time stamp as extra field, bits 4-7
//     the deflate level), a name length byte, a two-byte data length, then
//     the name and the data.
//
// Reads go in chunks whose sizes follow the input's bytes, so that members
// end and input blocks run out at every place of a caller's buffer.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "gsi/zip_reader.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

uint32_t le(const std::string& bytes, uint64_t at, int size) {
  uint32_t v = 0;
  for (int i = size; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// What the model says of a member that opened: "" or the reason it fails,
// and whether its stream gave more than its size before its damage.
std::string modelOutcome(const std::string& bytes, const ZipEntry& entry, bool* overran) {
  const uint64_t at = entry.localHeaderOffset + 30 + le(bytes, entry.localHeaderOffset + 26, 2) +
                      le(bytes, entry.localHeaderOffset + 28, 2);
  const std::string packed = bytes.substr(at, entry.compressedSize);
  std::string member;
  *overran = false;
  if (entry.method == 0) {
    member = packed;
  } else {
    z_stream z{};
    FUZZ_CHECK(inflateInit2(&z, -MAX_WBITS) == Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::vector<char> room(1 << 16);
    int status = Z_OK;
    while (status == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(room.data());
      z.avail_out = static_cast<uInt>(room.size());
      status = inflate(&z, Z_NO_FLUSH);
      member.append(room.data(), room.size() - z.avail_out);
    }
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) {
      *overran = member.size() > entry.uncompressedSize;
      return "bad deflate data";
    }
  }
  if (member.size() != entry.uncompressedSize) return "bad size";
  const uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(member.data()), static_cast<uInt>(member.size()));
  return crc == entry.crc32 ? "" : "bad CRC";
}

size_t chunkSize(const uint8_t* data, size_t size, size_t i) {
  if (size == 0) return 4096;
  uint8_t b = data[i % size];
  return b < 128 ? 1 + b : 1u << (b % 18);
}

// The bytes as an unbuffered file in memory with a descriptor of its own, as
// the converter opens its sources: the reader takes a zip's length from the
// descriptor and reads its parts at their offsets.
std::FILE* fileOf(const std::string& bytes) {
  const int fd = memfd_create("zip", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  std::FILE* file = fdopen(fd, "rb");
  FUZZ_CHECK(file != nullptr);
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

void fuzzArchive(const std::string& bytes, const uint8_t* data, size_t size) {
  std::FILE* file = fileOf(bytes);
  ZipArchive archive;
  std::string reason;
  if (archive.open(file, &reason)) {
    std::vector<char> buffer(1 << 17);
    ZipMemberSource source;
    size_t reads = 0;
    for (const ZipEntry& entry : archive.entries()) {
      if (!source.open(archive, entry, &reason)) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(!source.finish(&reason));
        continue;
      }
      uint64_t total = 0;
      uLong crc = crc32(0L, Z_NULL, 0);
      while (true) {
        size_t want = chunkSize(data, size, reads++);
        size_t n = source.read(buffer.data(), want);
        FUZZ_CHECK(n <= want);
        if (n == 0) break;
        total += n;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
      }
      reason.clear();
      if (source.finish(&reason)) {
        FUZZ_CHECK(total == entry.uncompressedSize);
        FUZZ_CHECK(crc == entry.crc32);
      } else {
        FUZZ_CHECK(!reason.empty());
      }
      bool overran = false;
      const std::string model = modelOutcome(bytes, entry, &overran);
      FUZZ_CHECK(reason == model || (overran && reason == "bad size"));
    }
  } else {
    FUZZ_CHECK(!reason.empty());
  }
  std::fclose(file);
}

void fuzzModel(const uint8_t* data, size_t size) {
  std::vector<ZipMember> members;
  size_t i = 0;
  while (i + 4 <= size && members.size() < 16) {
    ZipMember m;
    uint8_t choices = data[i];
    m.deflated = (choices & 1) != 0;
    m.descriptor = (choices & 2) != 0;
    if (choices & 4) m.extra.assign("UT\x05\x00\x01\x80\x3c\xef\x57", 9);
    m.level = (choices >> 4) % 10;
    size_t nameLength = data[i + 1];
    size_t dataLength = data[i + 2] | static_cast<size_t>(data[i + 3]) << 8;
    i += 4;
    nameLength = std::min(nameLength, size - i);
    m.name.assign(reinterpret_cast<const char*>(data + i), nameLength);
    i += nameLength;
    dataLength = std::min(dataLength, size - i);
    m.data.assign(reinterpret_cast<const char*>(data + i), dataLength);
    i += dataLength;
    members.push_back(std::move(m));
  }
  std::string bytes = zipArchiveOf(members);
  std::FILE* file = fileOf(bytes);
  ZipArchive archive;
  std::string reason;
  FUZZ_CHECK(archive.open(file, &reason));
  FUZZ_CHECK(archive.entries().size() == members.size());
  ZipMemberSource source;
  std::vector<char> buffer(1 << 17);
  size_t reads = 0;
  for (size_t k = 0; k < members.size(); ++k) {
    const ZipEntry& entry = archive.entries()[k];
    FUZZ_CHECK(entry.name == members[k].name);
    FUZZ_CHECK(source.open(archive, entry, &reason));
    std::string got;
    while (size_t n = source.read(buffer.data(), chunkSize(data, size, reads++)))
      got.append(buffer.data(), n);
    FUZZ_CHECK(got == members[k].data);
    FUZZ_CHECK(source.finish(&reason));
  }
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    fuzzModel(data + 1, size - 1);
  } else {
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzArchive(bytes, data, size);
  }
  return 0;
}
