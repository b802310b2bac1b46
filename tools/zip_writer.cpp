/*
 * Writes a zip archive to a file, one member at a time, while the central directory grows in
 * memory. open resets the state, a successful add writes a member's local records and appends its
 * directory record, and close writes the collected directory and the end record. The calls must
 * come in that order, because add and close use the file that open sets. offset_ counts the bytes
 * passed to write and supplies the positions stored in the records.
 */
#include "zip_writer.h"

#include <zlib.h>

namespace {

// 2016-10-01 00:00, the data's date, as MS-DOS packs it.
constexpr uint16_t kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 36 << 9 | 10 << 5 | 1
// is 0x4941.
constexpr uint16_t kDosDate = (2016 - 1980) << 9 | 10 << 5 | 1;

// Low byte first whatever the host's byte order, so 0x04034b50 through put32 comes out as 50 4B 03
// 04.
void put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>(v >> 8 & 0xff));
}

void put32(std::string* out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

bool rawDeflate(const std::string& data, std::string* out) {
  z_stream z{};
  // Negative window bits give bare deflate data without zlib's own header and checksum, as a zip
  // member needs.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return false;
  // The bound covers the worst case for this stream, so a single deflate call with Z_FINISH can
  // complete; the string is cut to the real length afterwards.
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

ZipWriter::~ZipWriter() {
  if (file_) std::fclose(file_);
}

bool ZipWriter::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  offset_ = 0;
  directory_.clear();
  count_ = 0;
  return file_ != nullptr;
}

bool ZipWriter::write(const std::string& bytes) {
  offset_ += bytes.size();
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool ZipWriter::add(const std::string& name, const std::string& data, bool deflated,
                    bool descriptor) {
  if (data.size() > 0xfffffffe || name.size() > 0xffff || count_ == 0xfffe) return false;
  std::string compressed;
  if (deflated && !rawDeflate(data, &compressed)) return false;
  const std::string& body = deflated ? compressed : data;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  const uint16_t flags = descriptor ? 8 : 0, method = deflated ? 8 : 0;
  const uint64_t headerOffset = offset_;
  // Summed in 64 bits so that it cannot wrap. The 16 bytes of a descriptor are reserved even when
  // none is written.
  if (headerOffset + 30 + name.size() + body.size() + 16 > 0xfffffffe) return false;

  std::string header;
  put32(&header, 0x04034b50);
  put16(&header, 20);
  put16(&header, flags);
  put16(&header, method);
  put16(&header, kDosTime);
  put16(&header, kDosDate);
  put32(&header, descriptor ? 0 : crc);
  put32(&header, descriptor ? 0 : static_cast<uint32_t>(body.size()));
  put32(&header, descriptor ? 0 : static_cast<uint32_t>(data.size()));
  put16(&header, static_cast<uint32_t>(name.size()));
  put16(&header, 0);
  header += name;
  if (!write(header) || !write(body)) return false;
  if (descriptor) {
    std::string trailer;
    put32(&trailer, 0x08074b50);
    put32(&trailer, crc);
    put32(&trailer, static_cast<uint32_t>(body.size()));
    put32(&trailer, static_cast<uint32_t>(data.size()));
    if (!write(trailer)) return false;
  }

  // Central directory header: signature 50 4B 01 02, version made by and
  // needed, then the local header's fields with the real CRC and sizes,
  // comment length, disk, internal and external attributes, the local
  // header's offset, the name.
  put32(&directory_, 0x02014b50);
  put16(&directory_, 20);
  put16(&directory_, 20);
  put16(&directory_, flags);
  put16(&directory_, method);
  put16(&directory_, kDosTime);
  put16(&directory_, kDosDate);
  put32(&directory_, crc);
  put32(&directory_, static_cast<uint32_t>(body.size()));
  put32(&directory_, static_cast<uint32_t>(data.size()));
  put16(&directory_, static_cast<uint32_t>(name.size()));
  // One 32-bit zero fills two adjacent 16-bit fields.
  put32(&directory_, 0);  // extra and comment lengths
  put32(&directory_, 0);  // disk, internal attributes
  put32(&directory_, 0);  // external attributes
  put32(&directory_, static_cast<uint32_t>(headerOffset));
  directory_ += name;
  ++count_;
  return true;
}

bool ZipWriter::close() {
  // End record: signature 50 4B 05 06, disk numbers, entries on this disk and
  // in all, directory size and offset, comment length.
  const uint64_t directoryOffset = offset_;
  std::string end;
  put32(&end, 0x06054b50);
  put32(&end, 0);
  put16(&end, count_);
  put16(&end, count_);
  put32(&end, static_cast<uint32_t>(directory_.size()));
  put32(&end, static_cast<uint32_t>(directoryOffset));
  put16(&end, 0);
  bool ok = directoryOffset + directory_.size() <= 0xfffffffe && write(directory_) && write(end);
  // fclose stands first so that the file is closed even after a failed write, and its result
  // counts because it flushes buffered bytes.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}
