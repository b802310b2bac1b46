#include "mem_reader.h"

#include <cstring>

// Rows are decoded eight fields at a time: with AVX2 where the processor has
// it (chosen at run time; GCC and Clang, not on Windows, where GCC cannot
// align the stack for it), else with SSE2 (every x86-64), else with words of
// eight bytes. MEM_READER_NO_AVX2 and MEM_READER_PORTABLE build the narrower
// ways on any x86-64, for their tests.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(MEM_READER_PORTABLE)
#define MEM_READER_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && !defined(MEM_READER_NO_AVX2)
#define MEM_READER_AVX2 1
#include <immintrin.h>
#endif
#endif

int32_t readFixedField(std::string_view line, int first, int last) {
  uint32_t value = 0;  // unsigned, so that a wide field of junk wraps instead of overflowing
  bool negative = false;
  for (int column = first; column <= last; ++column) {
    signed char c = static_cast<signed char>(line[static_cast<size_t>(column - 1)]);
    if (c == '-')
      negative = true;
    else
      value = value * 10u + static_cast<uint32_t>(c - 48);
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string copyColumns(std::string_view line, int first, int last) {
  return std::string(line.substr(static_cast<size_t>(first - 1),
                                 static_cast<size_t>(last - first + 1)));
}

double dmsToDegrees(int32_t value) {
  int32_t degrees = value / 10000;
  int32_t minutes = (value / 100) % 100;
  int32_t seconds = value % 100;
  return (degrees + minutes / 60.0) + seconds / 3600.0;
}

int16_t tenthsToMetres(int32_t tenths) {
  if (tenths == kNoData) return 0;
  return static_cast<int16_t>((tenths + 5) / 10);
}

bool isNumericField(std::string_view line, int first, int last) {
  if (static_cast<size_t>(last) > line.size()) return false;
  for (int column = first; column <= last; ++column) {
    char c = line[static_cast<size_t>(column - 1)];
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

bool decodeMemHeader(std::string_view line, MemHeader* header) {
  if (line.size() < kHeaderColumns || !isNumericField(line, 30, 57)) return false;
  header->southLat = dmsToDegrees(readFixedField(line, 30, 36));
  header->westLon = dmsToDegrees(readFixedField(line, 37, 43));
  header->northLat = dmsToDegrees(readFixedField(line, 44, 50));
  header->eastLon = dmsToDegrees(readFixedField(line, 51, 57));
  header->mapName = copyColumns(line, 59, 78);
  return true;
}

namespace {

// Loads that put the first byte lowest whatever the host's byte order.
uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

uint32_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
constexpr uint64_t kZeros = 0x3030303030303030u;  // "00000000"

// Zero exactly when all eight bytes are ASCII digits (0x30-0x39): every high
// nibble 3, and still 3 after adding 6. Adding 6 can carry into the next byte
// only from a byte whose high nibble is not 3, which the first test catches.
uint64_t nonDigits(uint64_t word) {
  return ((word & kHighNibbles) ^ kZeros) |
         (((word + 0x0606060606060606u) & kHighNibbles) ^ kZeros);
}

// A field of five digits rounded to whole metres: (u + 5) / 10 of
// u = 10 q + r is q plus one when the last digit r is 5 or more. The first
// four digits are paired (10 a + b in every other byte) and the pairs joined.
int16_t fiveDigitsToMetres(const char* field) {
  uint32_t digits = load32(field) & 0x0F0F0F0Fu;
  digits = digits * 10 + (digits >> 8);
  uint32_t q = (digits & 0xFF) * 100 + ((digits >> 16) & 0xFF);
  return static_cast<int16_t>(q + (field[4] >= '5'));
}

constexpr uint64_t kFieldBytes = 0xFFFFFFFFFF000000u;  // the top five of eight
constexpr uint64_t kNoDataField = 0x393939392D000000u;  // "-9999" there

// A field that holds a "-" or a foreign byte, one byte at a time; false for
// a foreign byte.
bool decodeFieldSlowly(const char* field, int16_t* sample) {
  int32_t value = 0;
  bool negative = false;
  for (int i = 0; i < 5; ++i) {
    unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit <= 9)
      value = value * 10 + static_cast<int32_t>(digit);
    else if (field[i] == '-')
      negative = true;
    else
      return false;
  }
  *sample = tenthsToMetres(negative ? -value : value);
  return true;
}

// One field, read as the top five bytes of the eight that end with it; the
// three before it (columns 7-9 or the previous field) stand in as "0" digits.
bool decodeField(const char* field, int16_t* sample) {
  uint64_t word = load64(field - 3) & kFieldBytes;
  if (nonDigits(word | 0x303030u) == 0)
    *sample = fiveDigitsToMetres(field);
  else if (word == kNoDataField)
    *sample = 0;
  else
    return decodeFieldSlowly(field, sample);
  return true;
}

// A row is 25 blocks of eight fields (40 bytes). A block of digits alone (with
// SSE2 and AVX2 also one of "-9999" alone) is decoded whole; any other goes
// field by field. Each way below decodes the 200 fields of a row.
constexpr int kBlockFields = 8;

// The blocks whose bits are set in `blocks`, field by field (done after the
// others, so that the loop over blocks calls nothing).
bool decodeBlocksFieldByField(uint32_t blocks, const char* fields, int16_t* row) {
  for (int k = 0; blocks != 0; k += kBlockFields, blocks >>= 1) {
    if ((blocks & 1) == 0) continue;
    for (int i = k; i < k + kBlockFields; ++i)
      if (!decodeField(fields + 5 * i, row + i)) return false;
  }
  return true;
}

#ifdef MEM_READER_SSE2

bool decodeFields(const char* fields, int16_t* row) {
  // Two fields to a register, each in bytes 3-7 of a 64-bit lane (as in
  // decodeField); as 16-bit lanes L0-L3 the digit values are
  // L0 = (-, -), L1 = (-, d0), L2 = (d1, d2), L3 = (d3, d4), low byte first.
  // Low bytes (-, -, d1, d3) weighted (0, 0, 100, 1) and high bytes
  // (-, d0, d2, d4) weighted (0, 1000, 10, 0), summed in pairs: 1000 d0 in
  // one 32-bit lane, 100 d1 + 10 d2 + d3 plus one when d4 > 4 in the next.
  // Both fit 16 bits, so packing and summing in pairs again joins them.
  const int kFieldMask = 0xF8F8;  // bytes 3-7 and 11-15
  const __m128i zeros = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i noData = _mm_set1_epi64x(static_cast<long long>(kNoDataField));
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i lowWeights = _mm_set_epi16(1, 100, 0, 0, 1, 100, 0, 0);
  const __m128i highWeights = _mm_set_epi16(0, 10, 1000, 0, 0, 10, 1000, 0);
  const __m128i roundUpAbove = _mm_set_epi16(4, 0x7FFF, 0x7FFF, 0x7FFF, 4, 0x7FFF, 0x7FFF, 0x7FFF);
  const __m128i ones = _mm_set1_epi16(1);
  uint32_t fieldByField = 0;
  for (int k = 0; k < kGridSize; k += kBlockFields) {
    const char* block = fields + 5 * k;
    __m128i values[4];
    __m128i digits = _mm_set1_epi8(-1);
    __m128i sea = _mm_set1_epi8(-1);
    for (int i = 0; i < 4; ++i) {
      const char* field = block + 10 * i;
      __m128i bytes = _mm_set_epi64x(static_cast<long long>(load64(field + 2)),
                                     static_cast<long long>(load64(field - 3)));
      values[i] = _mm_sub_epi8(bytes, zeros);
      digits = _mm_and_si128(digits, _mm_cmpeq_epi8(_mm_min_epu8(values[i], nine), values[i]));
      sea = _mm_and_si128(sea, _mm_cmpeq_epi8(bytes, noData));
    }
    if ((_mm_movemask_epi8(digits) & kFieldMask) != kFieldMask) {
      if ((_mm_movemask_epi8(sea) & kFieldMask) == kFieldMask)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), _mm_setzero_si128());
      else
        fieldByField |= 1u << (k / kBlockFields);
      continue;
    }
    __m128i parts[4];
    for (int i = 0; i < 4; ++i) {
      __m128i low = _mm_and_si128(values[i], lowBytes);
      __m128i high = _mm_srli_epi16(values[i], 8);
      __m128i sum =
          _mm_add_epi32(_mm_madd_epi16(low, lowWeights), _mm_madd_epi16(high, highWeights));
      parts[i] = _mm_sub_epi32(sum, _mm_srai_epi32(_mm_cmpgt_epi16(high, roundUpAbove), 16));
    }
    __m128i first4 = _mm_madd_epi16(_mm_packs_epi32(parts[0], parts[1]), ones);
    __m128i last4 = _mm_madd_epi16(_mm_packs_epi32(parts[2], parts[3]), ones);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), _mm_packs_epi32(first4, last4));
  }
  return decodeBlocksFieldByField(fieldByField, fields, row);
}

#ifdef MEM_READER_AVX2

// The same with four fields to a register.
__attribute__((target("avx2"))) bool decodeFieldsAvx2(const char* fields, int16_t* row) {
  const unsigned kFieldMask = 0xF8F8F8F8u;
  const __m256i zeros = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m256i noData = _mm256_set1_epi64x(static_cast<long long>(kNoDataField));
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i lowWeights = _mm256_set1_epi64x(0x0001006400000000);    // 0, 0, 100, 1
  const __m256i highWeights = _mm256_set1_epi64x(0x0000000A03E80000);   // 0, 1000, 10, 0
  const __m256i roundUpAbove = _mm256_set1_epi64x(0x00047FFF7FFF7FFF);  // d4 > 4
  uint32_t fieldByField = 0;
  for (int k = 0; k < kGridSize; k += kBlockFields) {
    const char* block = fields + 5 * k;
    __m256i bytes[2];
    __m256i values[2];
    for (int i = 0; i < 2; ++i) {
      const char* f = block + 20 * i;
      bytes[i] = _mm256_set_epi64x(
          static_cast<long long>(load64(f + 12)), static_cast<long long>(load64(f + 7)),
          static_cast<long long>(load64(f + 2)), static_cast<long long>(load64(f - 3)));
      values[i] = _mm256_sub_epi8(bytes[i], zeros);
    }
    __m256i digits =
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(values[0], nine), values[0]),
                         _mm256_cmpeq_epi8(_mm256_min_epu8(values[1], nine), values[1]));
    if ((static_cast<unsigned>(_mm256_movemask_epi8(digits)) & kFieldMask) != kFieldMask) {
      __m256i sea = _mm256_and_si256(_mm256_cmpeq_epi8(bytes[0], noData),
                                     _mm256_cmpeq_epi8(bytes[1], noData));
      if ((static_cast<unsigned>(_mm256_movemask_epi8(sea)) & kFieldMask) == kFieldMask)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), _mm_setzero_si128());
      else
        fieldByField |= 1u << (k / kBlockFields);
      continue;
    }
    __m256i parts[2];
    for (int i = 0; i < 2; ++i) {
      __m256i low = _mm256_and_si256(values[i], lowBytes);
      __m256i high = _mm256_srli_epi16(values[i], 8);
      __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(low, lowWeights),
                                     _mm256_madd_epi16(high, highWeights));
      parts[i] =
          _mm256_sub_epi32(sum, _mm256_srai_epi32(_mm256_cmpgt_epi16(high, roundUpAbove), 16));
    }
    // Packing works within each half: fields 0 1 4 5 | 2 3 6 7, put in order.
    __m256i joined =
        _mm256_madd_epi16(_mm256_packs_epi32(parts[0], parts[1]), _mm256_set1_epi16(1));
    joined = _mm256_permute4x64_epi64(joined, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k),
                     _mm_packs_epi32(_mm256_castsi256_si128(joined),
                                     _mm256_extracti128_si256(joined, 1)));
  }
  return decodeBlocksFieldByField(fieldByField, fields, row);
}

#endif

#else

// Two neighbouring fields of five digits at once: the first four digits of
// each in one half of a word, paired and joined as above in 16-bit lanes.
void twoFieldsToMetres(const char* fields, int16_t* samples) {
  uint64_t digits = (load32(fields) | uint64_t{load32(fields + 5)} << 32) & 0x0F0F0F0F0F0F0F0Fu;
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  digits *= (100u << 16) + 1;  // lanes 1 and 3: 100 a + b of lanes 0 and 2
  samples[0] = static_cast<int16_t>(((digits >> 16) & 0xFFFF) + (fields[4] >= '5'));
  samples[1] = static_cast<int16_t>((digits >> 48) + (fields[9] >= '5'));
}

bool decodeFields(const char* fields, int16_t* row) {
  uint32_t fieldByField = 0;
  for (int k = 0; k < kGridSize; k += kBlockFields) {
    const char* block = fields + 5 * k;
    uint64_t foreign = 0;
    for (int i = 0; i < 5; ++i) foreign |= nonDigits(load64(block + 8 * i));
    if (foreign != 0) {
      fieldByField |= 1u << (k / kBlockFields);
      continue;
    }
    for (int i = 0; i < kBlockFields; i += 2) twoFieldsToMetres(block + 5 * i, row + k + i);
  }
  return decodeBlocksFieldByField(fieldByField, fields, row);
}

#endif

}  // namespace

bool decodeMemRow(std::string_view line, int16_t* row) {
  if (line.size() < kDataLineColumns) return false;
  const char* fields = line.data() + 9;
#ifdef MEM_READER_AVX2
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2) return decodeFieldsAvx2(fields, row);
#endif
  return decodeFields(fields, row);
}

int readMemHeader(MemStream& stream, MemHeader* header) {
  std::string_view line;
  if (!stream.readLine(kHeaderColumns, &line) || !decodeMemHeader(line, header)) return 1;
  return 0;
}

int readMemGrid(MemStream& stream, ElevationGrid* grid) {
  for (int r = 0; r < kGridSize; ++r) {
    std::string_view line;
    if (stream.takeLineOfLength(kDataLineColumns, &line)) {
      // A line feed among the bytes taken would have made the line short,
      // so invalid; columns 10-1009 can hold none when they decode.
      if (std::memchr(line.data(), '\n', 9) || !decodeMemRow(line, grid->samples[r]))
        return r + 2;
    } else if (!stream.readLine(kDataLineColumns, &line) ||
               !decodeMemRow(line, grid->samples[r])) {
      return r + 2;
    }
  }
  return 0;
}
