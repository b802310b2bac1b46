// For the tests: a plain reader of classic little-endian TIFF directories,
// written from the TIFF 6.0 layout (not from the writer), so that a mistake
// of the writer's cannot hide in it.
#ifndef CONVERTER_GEOTIFF_TIFF_TEST_READER_H_
#define CONVERTER_GEOTIFF_TIFF_TEST_READER_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A double holds each type read here exactly, since the integers have at most 32 bits.
struct TiffField {
  uint16_t type = 0;
  std::vector<double> values;  // every type read as numbers, ASCII's bytes too
};

// The map finds a field by its tag, while tagOrder keeps the order in the file; a repeated tag
// appears twice there, but only its last field stays in the map.
struct TiffDirectory {
  uint32_t offset = 0;
  std::map<uint16_t, TiffField> fields;
  std::vector<uint16_t> tagOrder;

  // An absent tag gives an empty vector, so a caller must check the size before indexing.
  std::vector<double> operator[](uint16_t tag) const {
    auto it = fields.find(tag);
    return it == fields.end() ? std::vector<double>{} : it->second.values;
  }
  // An ASCII field's text, without its NUL.
  std::string text(uint16_t tag) const {
    std::string s;
    for (double v : (*this)[tag])
      if (v != 0) s += static_cast<char>(v);
    return s;
  }
};

// Starts from the last byte, the highest in little-endian order: 2A 00 gives 0 x 256 + 42 = 42.
// Reading past the end throws, and size may be 8 at most.
inline uint64_t tiffUnsigned(const std::vector<uint8_t>& bytes, size_t at, int size) {
  if (at + static_cast<size_t>(size) > bytes.size()) throw std::out_of_range("past the end");
  uint64_t v = 0;
  for (int i = size; i-- > 0;) v = v << 8 | bytes[at + static_cast<size_t>(i)];
  return v;
}

inline std::vector<TiffDirectory> readTiffDirectories(const std::vector<uint8_t>& bytes) {
  if (tiffUnsigned(bytes, 0, 2) != 0x4949 || tiffUnsigned(bytes, 2, 2) != 42)
    throw std::runtime_error("not a little-endian classic TIFF");
  std::vector<TiffDirectory> directories;
  uint64_t next = tiffUnsigned(bytes, 4, 4);
  while (next != 0) {
    TiffDirectory d;
    d.offset = static_cast<uint32_t>(next);
    const size_t count = static_cast<size_t>(tiffUnsigned(bytes, next, 2));
    for (size_t i = 0; i < count; ++i) {
      // An entry takes 12 bytes after the 2 of the count: tag (2), type (2), number of values (4),
      // then the values or their offset (4).
      const size_t entry = static_cast<size_t>(next) + 2 + 12 * i;
      const uint16_t tag = static_cast<uint16_t>(tiffUnsigned(bytes, entry, 2));
      TiffField field;
      field.type = static_cast<uint16_t>(tiffUnsigned(bytes, entry + 2, 2));
      const uint64_t n = tiffUnsigned(bytes, entry + 4, 4);
      const int size = field.type == 1 || field.type == 2 ? 1
                       : field.type == 3                  ? 2
                       : field.type == 4                  ? 4
                       : field.type == 12                 ? 8
                                                          : 0;
      if (size == 0) throw std::runtime_error("unexpected field type");
      size_t at = entry + 8;
      // Values that fit in 4 bytes stand in the entry itself: two of type 3 do, while three need 6
      // bytes and lie at the offset given there.
      if (n * static_cast<uint64_t>(size) > 4) at = static_cast<size_t>(tiffUnsigned(bytes, at, 4));
      for (uint64_t k = 0; k < n; ++k) {
        const uint64_t raw = tiffUnsigned(bytes, at + static_cast<size_t>(k) * size, size);
        if (field.type == 12) {
          double v;
          // The raw integer already has the double's bits, so they are copied, not converted as a
          // number.
          std::memcpy(&v, &raw, sizeof v);
          field.values.push_back(v);
        } else {
          field.values.push_back(static_cast<double>(raw));
        }
      }
      d.fields[tag] = field;
      d.tagOrder.push_back(tag);
    }
    // The next directory's offset follows the last entry: 122 bytes on for 10 entries. Zero ends
    // the chain.
    next = tiffUnsigned(bytes, static_cast<size_t>(next) + 2 + 12 * count, 4);
    directories.push_back(d);
    // A chain that leads back to itself never reaches zero, so the 65th directory throws.
    if (directories.size() > 64) throw std::runtime_error("directory loop");
  }
  return directories;
}

#endif  // CONVERTER_GEOTIFF_TIFF_TEST_READER_H_
