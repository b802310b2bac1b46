/*
 * Turns a grid of height samples into bytes and back through three nested layers: the plain
 * mosaic, a zlib stream with the plain length in front, and a container with a CRC-32. On the way
 * out encodeMosaic, compressMosaicFile and packContainer each take the bytes that the step before
 * produced; decodeAnyLayer picks its entry point by the first four bytes and peels the layers off
 * in reverse. The readers test the magic and the lengths before they use the contents, and report
 * a failure as false with the reason in `error`. Their output arguments may already be partly
 * filled by then.
 */
#include "tmf_format.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace tmf {

namespace {

// These arrays also hold a terminating zero, so the code names the length 4 itself wherever it
// writes or compares a magic.
constexpr char kMosaicMagic[] = "TMF1";
constexpr char kCompressedMagic[] = "TMFZ";
constexpr char kContainerMagic[] = "TBGL";

// Shifting fixes the byte order whatever the host's own is: 1025 (0x401) goes out as 01 04 00 00.
void putU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Copies the bit pattern into an integer, so the value survives exactly and can be shifted out
// like putU32's.
void putF64(Bytes& out, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Goes from the highest byte down, undoing putU32. There is no bounds test: the caller must know
// that at + 4 bytes are present.
uint32_t getU32(const Bytes& in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[at + static_cast<size_t>(i)];
  return v;
}

double getF64(const Bytes& in, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[at + static_cast<size_t>(i)];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// The size is tested first so that memcmp never reads past an input shorter than four bytes, an
// empty one included.
bool hasMagic(const Bytes& in, const char* magic) {
  return in.size() >= 4 && std::memcmp(in.data(), magic, 4) == 0;
}

bool fail(std::string* error, const std::string& reason) {
  *error = reason;
  // The constant false lets a caller store the reason and leave in one return statement.
  return false;
}

}  // namespace

Bytes encodeMosaic(const Mosaic& m) {
  Bytes out(kMosaicMagic, kMosaicMagic + 4);
  out.reserve(kHeaderSize + 2 * m.samples.size());
  putU32(out, static_cast<uint32_t>(m.columns));
  putU32(out, static_cast<uint32_t>(m.rows));
  putU32(out, static_cast<uint32_t>(m.lod));
  // The order is part of the format, since decodeMosaic reads fixed offsets. 4 bytes of magic, 3 x
  // 4 of integers and 6 x 8 of doubles make the 64 of kHeaderSize.
  for (double d : {m.north, m.south, m.west, m.east, m.cellWidthDeg, m.cellHeightDeg})
    putF64(out, d);
  for (int16_t s : m.samples) {
    // Going through the unsigned type keeps the bits of a negative sample: -2 becomes 0xfffe and
    // is written as fe ff.
    uint16_t u = static_cast<uint16_t>(s);
    out.push_back(static_cast<unsigned char>(u & 0xff));
    out.push_back(static_cast<unsigned char>(u >> 8));
  }
  return out;
}

bool decodeMosaic(const Bytes& in, Mosaic* m, std::string* error) {
  if (!hasMagic(in, kMosaicMagic)) return fail(error, "not a mosaic file (no TMF1 magic)");
  if (in.size() < kHeaderSize) return fail(error, "mosaic header is cut short");
  m->columns = static_cast<int32_t>(getU32(in, 4));
  m->rows = static_cast<int32_t>(getU32(in, 8));
  m->lod = static_cast<int32_t>(getU32(in, 12));
  m->north = getF64(in, 16);
  m->south = getF64(in, 24);
  m->west = getF64(in, 32);
  m->east = getF64(in, 40);
  m->cellWidthDeg = getF64(in, 48);
  m->cellHeightDeg = getF64(in, 56);
  // The signs are tested before the casts, which would turn a negative count into a huge one. In
  // 64 bits the product of two int32 counts cannot overflow.
  if (m->columns <= 0 || m->rows <= 0 ||
      static_cast<uint64_t>(m->columns) * static_cast<uint64_t>(m->rows) > kMaxCells)
    return fail(error, "mosaic size " + std::to_string(m->columns) + " x " +
                           std::to_string(m->rows) + " is out of range");
  // Written as !(x > 0) so that NaN is refused as well; x <= 0 would let it through.
  if (!(m->cellWidthDeg > 0) || !(m->cellHeightDeg > 0) || !std::isfinite(m->north) ||
      !std::isfinite(m->west))
    return fail(error, "mosaic has no valid position or cell size");
  const size_t cells = static_cast<size_t>(m->columns) * static_cast<size_t>(m->rows);
  // An exact match refuses trailing bytes as well as missing ones: a 3 x 2 grid needs 64 + 12 =
  // 76. It also comes before the resize, so memory is taken only for samples that are there.
  if (in.size() != kHeaderSize + 2 * cells)
    return fail(error, "mosaic holds " + std::to_string(in.size()) +
                           " bytes, its header asks for " +
                           std::to_string(kHeaderSize + 2 * cells));
  m->samples.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    const unsigned char* p = &in[kHeaderSize + 2 * i];
    m->samples[i] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
  return true;
}

bool compressMosaicFile(const Bytes& mosaicFile, Bytes* out, std::string* error) {
  // compressBound gives the worst case, so the buffer is large enough before the result is known.
  // compress2 then replaces `bound` with the length it used, and the resize below trims to that.
  uLongf bound = compressBound(static_cast<uLong>(mosaicFile.size()));
  out->assign(kCompressedHeaderSize + bound, 0);
  std::memcpy(out->data(), kCompressedMagic, 4);
  for (int i = 0; i < 4; ++i)
    (*out)[4 + static_cast<size_t>(i)] =
        static_cast<unsigned char>(static_cast<uint32_t>(mosaicFile.size()) >> (8 * i));
  if (compress2(out->data() + kCompressedHeaderSize, &bound, mosaicFile.data(),
                static_cast<uLong>(mosaicFile.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return fail(error, "zlib could not compress the mosaic");
  out->resize(kCompressedHeaderSize + bound);
  return true;
}

bool decompressMosaicFile(const Bytes& in, Bytes* mosaicFile, std::string* error) {
  if (!hasMagic(in, kCompressedMagic))
    return fail(error, "not a compressed mosaic (no TMFZ magic)");
  if (in.size() < kCompressedHeaderSize) return fail(error, "compressed header is cut short");
  const uint32_t length = getU32(in, 4);
  // Checked before the buffer is allocated. The lower limit is a bare mosaic header, the upper one
  // 64 + 2 x 2^26 = 134,217,792 bytes.
  if (length < kHeaderSize || length > kHeaderSize + 2 * kMaxCells)
    return fail(error, "compressed mosaic declares an impossible length " + std::to_string(length));
  mosaicFile->assign(length, 0);
  uLongf produced = length;
  int status = uncompress(mosaicFile->data(), &produced, in.data() + kCompressedHeaderSize,
                          static_cast<uLong>(in.size() - kCompressedHeaderSize));
  // A stream longer than declared makes uncompress fail for lack of room; a shorter one ends with
  // Z_OK and shows only in `produced`.
  if (status != Z_OK || produced != length)
    return fail(error, "compressed mosaic is damaged (zlib status " + std::to_string(status) + ")");
  return true;
}

Bytes packContainer(const Bytes& compressed) {
  Bytes out(kContainerMagic, kContainerMagic + 4);
  out.reserve(kContainerHeaderSize + compressed.size());
  putU32(out, static_cast<uint32_t>(compressed.size()));
  // The inner call yields zlib's starting value. The checksum covers the payload alone, not the
  // magic or the length.
  putU32(out, static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), compressed.data(),
                                          static_cast<uInt>(compressed.size()))));
  out.insert(out.end(), compressed.begin(), compressed.end());
  return out;
}

bool unpackContainer(const Bytes& in, Bytes* compressed, std::string* error) {
  if (!hasMagic(in, kContainerMagic)) return fail(error, "not a container (no TBGL magic)");
  if (in.size() < kContainerHeaderSize) return fail(error, "container header is cut short");
  const uint32_t length = getU32(in, 4);
  // The subtraction cannot wrap, because the line above has made sure of the 12 header bytes.
  if (in.size() - kContainerHeaderSize != length)
    return fail(error, "container payload is " + std::to_string(in.size() - kContainerHeaderSize) +
                           " bytes, its header says " + std::to_string(length));
  // Filled before the checksum is compared, so after a mismatch the caller holds bytes it must not
  // use.
  compressed->assign(in.begin() + kContainerHeaderSize, in.end());
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), compressed->data(), static_cast<uInt>(compressed->size())));
  if (crc != getU32(in, 8)) return fail(error, "container checksum does not match its payload");
  return true;
}

bool decodeAnyLayer(const Bytes& file, Mosaic* mosaic, std::string* error) {
  if (hasMagic(file, kContainerMagic)) {
    Bytes compressed;
    Bytes plain;
    // && stops at the first step that fails, so `error` keeps that step's reason and no later step
    // sees unfinished data.
    return unpackContainer(file, &compressed, error) &&
           decompressMosaicFile(compressed, &plain, error) && decodeMosaic(plain, mosaic, error);
  }
  if (hasMagic(file, kCompressedMagic)) {
    Bytes plain;
    return decompressMosaicFile(file, &plain, error) && decodeMosaic(plain, mosaic, error);
  }
  // Anything without the other two magics ends here, so an unknown file is reported as lacking
  // TMF1.
  return decodeMosaic(file, mosaic, error);
}

}  // namespace tmf
