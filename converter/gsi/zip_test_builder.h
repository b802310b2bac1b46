// Zip files built in memory for the zip reader's tests and its fuzz harness:
// the plainest writer of the layout, one record field after another, so that
// a test can build an archive and then damage any byte of it.
#ifndef CONVERTER_GSI_ZIP_TEST_BUILDER_H_
#define CONVERTER_GSI_ZIP_TEST_BUILDER_H_

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestZipMember {
  std::string name;
  std::string data;
  uint16_t method = 8;      // 0 stored, 8 deflated
  bool descriptor = false;  // CRC and sizes after the data, zeros in the local header
  int level = 6;            // of deflate, 0 to 9
};

struct TestZipLayout {
  size_t localHeaderOffset;  // of each member, in order
  size_t dataOffset;
  size_t directoryOffset;  // of each member's central directory header
};

inline void putLe16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xff));
  out->push_back(static_cast<char>(v >> 8 & 0xff));
}

inline void putLe32(std::string* out, uint32_t v) {
  putLe16(out, v & 0xffff);
  putLe16(out, v >> 16);
}

inline std::string rawDeflate(const std::string& data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The archive, and where each member's records lie in it.
inline std::string buildTestZip(const std::vector<TestZipMember>& members,
                                std::vector<TestZipLayout>* layout = nullptr,
                                const std::string& comment = "") {
  std::string zip, directory;
  std::vector<TestZipLayout> places;
  for (const TestZipMember& m : members) {
    std::string body = m.method == 8 ? rawDeflate(m.data, m.level) : m.data;
    uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    uint16_t flags = m.descriptor ? 8 : 0;
    TestZipLayout place{zip.size(), 0, 0};
    putLe32(&zip, 0x04034b50);
    putLe16(&zip, 20);
    putLe16(&zip, flags);
    putLe16(&zip, m.method);
    putLe32(&zip, 0);  // time and date
    putLe32(&zip, m.descriptor ? 0 : crc);
    putLe32(&zip, m.descriptor ? 0 : static_cast<uint32_t>(body.size()));
    putLe32(&zip, m.descriptor ? 0 : static_cast<uint32_t>(m.data.size()));
    putLe16(&zip, static_cast<uint32_t>(m.name.size()));
    putLe16(&zip, 0);
    zip += m.name;
    place.dataOffset = zip.size();
    zip += body;
    if (m.descriptor) {
      putLe32(&zip, 0x08074b50);
      putLe32(&zip, crc);
      putLe32(&zip, static_cast<uint32_t>(body.size()));
      putLe32(&zip, static_cast<uint32_t>(m.data.size()));
    }
    place.directoryOffset = directory.size();
    putLe32(&directory, 0x02014b50);
    putLe16(&directory, 20);
    putLe16(&directory, 20);
    putLe16(&directory, flags);
    putLe16(&directory, m.method);
    putLe32(&directory, 0);
    putLe32(&directory, crc);
    putLe32(&directory, static_cast<uint32_t>(body.size()));
    putLe32(&directory, static_cast<uint32_t>(m.data.size()));
    putLe16(&directory, static_cast<uint32_t>(m.name.size()));
    putLe16(&directory, 0);  // extra
    putLe16(&directory, 0);  // comment
    putLe16(&directory, 0);  // disk
    putLe16(&directory, 0);  // internal attributes
    putLe32(&directory, 0);  // external attributes
    putLe32(&directory, static_cast<uint32_t>(place.localHeaderOffset));
    directory += m.name;
    places.push_back(place);
  }
  size_t directoryStart = zip.size();
  for (TestZipLayout& place : places) place.directoryOffset += directoryStart;
  zip += directory;
  putLe32(&zip, 0x06054b50);
  putLe16(&zip, 0);
  putLe16(&zip, 0);
  putLe16(&zip, static_cast<uint32_t>(members.size()));
  putLe16(&zip, static_cast<uint32_t>(members.size()));
  putLe32(&zip, static_cast<uint32_t>(directory.size()));
  putLe32(&zip, static_cast<uint32_t>(directoryStart));
  putLe16(&zip, static_cast<uint32_t>(comment.size()));
  zip += comment;
  if (layout) *layout = places;
  return zip;
}

#endif  // CONVERTER_GSI_ZIP_TEST_BUILDER_H_
