/*
 * Builds a zip archive by appending to a string that the caller supplies. Each accepted member
 * puts its local records in that string at once, while its central directory header waits in
 * directory_ until finish appends them all. offset_ tracks the position within the archive
 * separately from the string's length, and places_ records where each member's parts lie. finish
 * comes after the last add, and zipArchiveOf runs the whole sequence in memory.
 */
#include "zip_writer.h"

#include <zlib.h>

namespace {

constexpr uint16_t kVersion = 20;  // 2.0: deflate
// 2016-10-01 00:00, the data's date, as MS-DOS packs it.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (2016 - 1980) << 9 | 10 << 5 | 1;
constexpr uint16_t kFlagDescriptor = 8;
constexpr uint16_t kMethodStored = 0, kMethodDeflated = 8;
constexpr size_t kLocalHeaderSize = 30, kDescriptorSize = 16;
// One below 0xffffffff, the value that zip reserves in 32-bit fields to point to a ZIP64 record.
constexpr uint64_t kLargestOffset = 0xfffffffe;

void put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>(v >> 8 & 0xff));
}

void put32(std::string* out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

bool rawDeflate(const std::string& data, int level, std::string* out) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // Sized for the worst case after deflateInit2 has fixed the settings, so one Z_FINISH call can
  // reach the end of the stream.
  out->resize(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
  z.avail_out = static_cast<uInt>(out->size());
  bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out->resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

}  // namespace

bool ZipWriter::add(const ZipMember& member, std::string* out) {
  const std::string& name = member.name;
  const std::string& data = member.data;
  // These checks, the compression and the offset check below all precede the first append, so a
  // refused member leaves *out and the writer's state unchanged.
  if (data.size() > kLargestOffset || name.size() > 0xffff || member.extra.size() > 0xffff ||
      places_.size() == 0xfffe)
    return false;
  std::string compressed;
  if (member.deflated && !rawDeflate(data, member.level, &compressed)) return false;
  const std::string& body = member.deflated ? compressed : data;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  const uint16_t flags = member.descriptor ? kFlagDescriptor : 0;
  const uint16_t method = member.deflated ? kMethodDeflated : kMethodStored;
  const uint64_t headerOffset = offset_;
  if (headerOffset + kLocalHeaderSize + name.size() + member.extra.size() + body.size() +
          kDescriptorSize >
      kLargestOffset)
    return false;

  // Only the growth since start is measured, so *out need not begin at the archive's first byte;
  // positions come from offset_.
  const size_t start = out->size();
  put32(out, kZipLocalHeaderSignature);
  put16(out, kVersion);
  put16(out, flags);
  put16(out, method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, member.descriptor ? 0 : crc);
  put32(out, member.descriptor ? 0 : static_cast<uint32_t>(body.size()));
  put32(out, member.descriptor ? 0 : static_cast<uint32_t>(data.size()));
  put16(out, static_cast<uint32_t>(name.size()));
  put16(out, static_cast<uint32_t>(member.extra.size()));
  *out += name;
  *out += member.extra;
  // Taken between the extra field and the body: a 5-byte name without extra, in a header at offset
  // 100, gives 100 + 30 + 5 = 135.
  const uint64_t dataOffset = headerOffset + (out->size() - start);
  *out += body;
  if (member.descriptor) {
    put32(out, kZipDescriptorSignature);
    put32(out, crc);
    put32(out, static_cast<uint32_t>(body.size()));
    put32(out, static_cast<uint32_t>(data.size()));
  }
  offset_ += out->size() - start;

  // The directory's own position is unknown until the last member is in, so directoryOffset is
  // relative to the start of directory_ for now. It must be read before this member's header is
  // appended.
  places_.push_back(ZipMemberPlace{static_cast<size_t>(headerOffset),
                                   static_cast<size_t>(dataOffset), directory_.size()});
  put32(&directory_, kZipDirectoryHeaderSignature);
  put16(&directory_, kVersion);
  put16(&directory_, kVersion);
  put16(&directory_, flags);
  put16(&directory_, method);
  put16(&directory_, kDosTime);
  put16(&directory_, kDosDate);
  put32(&directory_, crc);
  put32(&directory_, static_cast<uint32_t>(body.size()));
  put32(&directory_, static_cast<uint32_t>(data.size()));
  put16(&directory_, static_cast<uint32_t>(name.size()));
  put16(&directory_, static_cast<uint32_t>(member.extra.size()));
  put16(&directory_, 0);  // comment length
  put16(&directory_, 0);  // disk
  put16(&directory_, 0);  // internal attributes
  put32(&directory_, 0);  // external attributes
  // Readers find the member through this offset, which points to the local header and not to the
  // data.
  put32(&directory_, static_cast<uint32_t>(headerOffset));
  directory_ += name;
  directory_ += member.extra;
  return true;
}

bool ZipWriter::finish(std::string* out, const std::string& comment) {
  const uint64_t directoryOffset = offset_;
  if (directoryOffset + directory_.size() > kLargestOffset || comment.size() > 0xffff) return false;
  // Turns the relative offsets into archive offsets: with the directory at 1000, a header 60 bytes
  // into it ends up at 1060. Until finish succeeds, directoryOffset in places() stays relative.
  for (ZipMemberPlace& place : places_) place.directoryOffset += directoryOffset;
  *out += directory_;
  const uint32_t count = static_cast<uint32_t>(places_.size());
  put32(out, kZipEndRecordSignature);
  put16(out, 0);  // this disk
  put16(out, 0);  // the directory's disk
  put16(out, count);
  put16(out, count);
  // The size has to be taken before directory_ is cleared below.
  put32(out, static_cast<uint32_t>(directory_.size()));
  put32(out, static_cast<uint32_t>(directoryOffset));
  put16(out, static_cast<uint32_t>(comment.size()));
  *out += comment;
  offset_ += directory_.size();
  directory_.clear();
  return true;
}

std::string zipArchiveOf(const std::vector<ZipMember>& members, std::vector<ZipMemberPlace>* places,
                         const std::string& comment) {
  ZipWriter writer;
  std::string zip;
  for (const ZipMember& member : members) writer.add(member, &zip);
  writer.finish(&zip, comment);
  // Copied only after finish, which makes the directory offsets absolute.
  if (places) *places = writer.places();
  return zip;
}
