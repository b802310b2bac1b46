#include "mem_reader.h"

#include <cstring>

#include "words/words.h"

#if HAS_WIDE_VECTOR_BUILD
#include <immintrin.h>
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
  return std::string(
      line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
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

constexpr uint64_t eachLane(uint64_t value) {
  return 0x0001000100010001u * value;
}

// Lane k of a word (bits 16 k to 16 k + 15) belongs to field k of four.
void storeLanes(uint64_t lanes, int16_t* samples) {
  for (int k = 0; k < 4; ++k) samples[k] = static_cast<int16_t>(lanes >> (16 * k));
}

// Whether every byte from `begin` to `end` lies between "*" (0x2A) and "9"
// (0x39), which a byte plus 0x46 maps onto 0x70-0x7F: bit 7 clear, bits 4-6
// set. A carry into the next byte comes only from a byte that is out of
// range itself.
bool inFieldRange(const char* begin, const char* end) {
  uint64_t any = 0;
  uint64_t all = ~uint64_t{0};
  for (const char* p = begin; p < end; p += 8) {
    uint64_t word = load64(p) + eachByte(0x46);
    any |= word;
    all &= word;
  }
  return ((any & eachByte(0x80)) | (~all & eachByte(0x70))) == 0;
}

// The open sea, "-9999" in every field, lies along one end of many a row of
// a coast, or fills it: eight fields of it are five words.
constexpr int kSeaBlockFields = 8;
constexpr char kSeaBlock[] = "-9999-9999-9999-9999-9999-9999-9999-9999";

bool isSeaBlock(const char* fields) {
  for (int j = 0; j < 40; j += 8)
    if (load64(fields + j) != load64(kSeaBlock + j)) return false;
  return true;
}

// Four neighbouring fields A, B, C, D of a row, 20 bytes, as three words.
struct FourFields {
  uint64_t frontsAC;  // columns 1-4 of A, then of C
  uint64_t frontsBD;  // columns 1-4 of B, then of D
  uint64_t ends;      // columns 4-5 of A, B, C, D, one 16-bit lane each
};

FourFields loadFourFields(const char* f) {
  return {load32(f) | load32(f + 10) << 32, load32(f + 5) | load32(f + 15) << 32,
          load16(f + 3) | load16(f + 8) << 16 | load16(f + 13) << 32 | load16(f + 18) << 48};
}

// The numbers of columns 1-4 of the two fields in `fronts`, in lanes 1 and
// 3, from their low nibbles. A byte from "*" to "/" counts as a digit 10 to
// 15, which keeps every lane below 2^16.
uint64_t frontNumbers(uint64_t fronts) {
  return foldPairsOfPairs(foldDigitPairs(fronts & eachByte(0x0F)));
}

// Columns 1-4 of A, B, C, D as numbers, one lane each.
uint64_t frontLanes(const FourFields& f) {
  return ((frontNumbers(f.frontsAC) >> 16) & 0x0000FFFF0000FFFFu) |
         (frontNumbers(f.frontsBD) & 0xFFFF0000FFFF0000u);
}

// One in the lanes whose fifth column is "5" or above: the byte plus 3
// reaches bit 3 from "5" (0x35) to "9".
uint64_t roundingLanes(const FourFields& f) {
  return ((f.ends + eachLane(0x0300)) >> 11) & eachLane(1);
}

// The bytes from "*" to "/" ("-" among them) are the ones of the range that
// lack bit 4.
bool holdsDigitsOnly(const FourFields& f) {
  return (f.frontsAC & f.frontsBD & f.ends & eachByte(0x10)) == eachByte(0x10);
}

bool holdsOddBytesInFirstColumnsOnly(const FourFields& f) {
  const uint64_t firstColumns = 0x0000001000000010u;
  return (((f.frontsAC & f.frontsBD) | firstColumns) & f.ends & eachByte(0x10)) == eachByte(0x10);
}

int16_t decodeFieldExactly(const char* field, bool* valid) {
  std::string_view text(field, 5);
  *valid &= isNumericField(text, 1, 5);
  return tenthsToMetres(readFixedField(text, 1, 5));
}

// Four fields of which some hold a byte from "*" to "/" in their first
// column, digits elsewhere. In a lane, n is the number of columns 1-4 with
// that byte counted as 10 to 15, and c the rounding; only "-" (13) is valid.
// For "-dddd", q = n - 13000 and (-(10 q + d) + 5) / 10 truncated toward zero
// is -max(0, q + c - 1), which "-9995" to "-9998" make -999; "-9999", no
// data, is the one field with n = 13999 and a fifth column of 9, and has its
// q + c taken to 0. Digits alone give n + c. Every step keeps each lane within
// 0 to 2^16 - 1, so that no carry or borrow crosses into the next one.
uint64_t signedLanes(const FourFields& f, uint64_t numbers, uint64_t rounding, bool* valid) {
  auto atLeast = [](uint64_t lanes, uint64_t bound) {
    return ((lanes + eachLane(0x8000 - bound)) >> 15) & eachLane(1);
  };
  uint64_t minus = atLeast(numbers, 13000);
  *valid &= ((atLeast(numbers, 10000) ^ minus) | atLeast(numbers, 14000)) == 0;
  // A lane of `ends` is column 4 plus 256 times column 5.
  uint64_t noData = minus & atLeast(numbers, 13999) & atLeast(f.ends, 0x3900);
  uint64_t tenths = numbers + rounding - 13000 * minus - 1000 * noData;  // q + c where minus
  uint64_t magnitude = tenths - (minus & atLeast(tenths, 1));
  uint64_t negate = minus & atLeast(tenths, 2);  // the lanes where magnitude >= 1
  return (magnitude ^ (negate * 0xFFFF)) + negate;
}

bool decodeOddFields(const char* fields, const FourFields& f, uint64_t numbers, uint64_t rounding,
                     int16_t* samples) {
  bool valid = true;
  if (holdsOddBytesInFirstColumnsOnly(f)) {
    storeLanes(signedLanes(f, numbers, rounding, &valid), samples);
  } else {
    // A "-" after the first column drops out of the number and shifts the
    // digits after it ("00-12" is -12), and any other byte there is invalid:
    // such fields are read byte by byte.
    for (int k = 0; k < 4; ++k) samples[k] = decodeFieldExactly(fields + 5 * k, &valid);
  }
  return valid;
}

// Four fields of the row from `fields`, every byte from "*" to "9".
bool decodeFourFields(const char* fields, int16_t* samples) {
  FourFields four = loadFourFields(fields);
  uint64_t numbers = frontLanes(four);
  uint64_t rounding = roundingLanes(four);
  storeLanes(numbers + rounding, samples);
  return holdsDigitsOnly(four) || decodeOddFields(fields, four, numbers, rounding, samples);
}

// The fields of `line` not yet decoded, [*begin, *end), after the sea at
// either end of the row; the sea's samples are set.
void decodeSeaAtEnds(const char* fields, int16_t* row, int* begin, int* end) {
  *begin = 0;
  *end = kGridSize;
  while (*begin < *end && isSeaBlock(fields + 5 * *begin)) *begin += kSeaBlockFields;
  while (*begin < *end && isSeaBlock(fields + 5 * (*end - kSeaBlockFields)))
    *end -= kSeaBlockFields;
  std::memset(row, 0, *begin * sizeof *row);
  std::memset(row + *end, 0, (kGridSize - *end) * sizeof *row);
}

}  // namespace

// The sea at either end of the row is taken eight fields at a time, the rest
// four: four of digits alone at once, four with a "-" in a first column (a
// low coast, polders) in a few more steps; only a "-" or an invalid byte
// elsewhere has its field read byte by byte.
bool decodeMemRowPortable(std::string_view line, int16_t* row) {
  if (line.size() < kDataLineColumns) return false;
  const char* fields = line.data() + 9;
  int begin, end;
  decodeSeaAtEnds(fields, row, &begin, &end);
  if (!inFieldRange(fields + 5 * begin, fields + 5 * end)) return false;
  bool valid = true;
  for (int k = begin; k < end; k += 4) valid &= decodeFourFields(fields + 5 * k, row + k);
  return valid;
}

#if HAS_WIDE_VECTOR_BUILD
namespace {

// The helpers of the wide loop are inlined always: a 512-bit value passed to
// a function goes through the stack on Win64, which GCC does not align to
// 64 bytes there.
// A block of the wide form: twelve fields, 60 bytes of a 64-byte register.
constexpr int kWideBlockFields = 12;

// Bits 5 i of a block, the first column of each field.
constexpr uint64_t kFirstColumns = [] {
  uint64_t bits = 0;
  for (int i = 0; i < kWideBlockFields; ++i) bits |= uint64_t{1} << (5 * i);
  return bits;
}();

// Lane i (bytes 4 i to 4 i + 3) of the shuffled block holds columns 1-4 of
// field i, or (with the other three bytes cleared) column 5.
struct WideIndices {
  alignas(64) uint8_t fronts[64];
  alignas(64) uint8_t fifths[64];
};

constexpr WideIndices kWideIndices = [] {
  WideIndices w{};
  for (int i = 0; i < kWideBlockFields; ++i) {
    for (int j = 0; j < 4; ++j) w.fronts[4 * i + j] = static_cast<uint8_t>(5 * i + j);
    w.fifths[4 * i] = static_cast<uint8_t>(5 * i + 4);
  }
  return w;
}();

// The samples of `count` fields (up to twelve) of digits alone or of "-"
// and four digits, from `digits`, their bytes less "0" ("-" is 0xFD). The
// numbers are made as the four-field step makes them: n of columns 1-4, c
// the rounding, n + c for digits; for "-dddd" q = n - 253000 (the 253 of
// 0xFD in the thousands) and -max(0, q + c - 1), "-9999" (q + c = 1000 and
// a fifth column of 9) taken to 0.
WIDE_VECTOR_TARGET inline __attribute__((always_inline)) void storeWideBlock(__m512i digits,
                                                                             int count,
                                                                             int16_t* samples) {
  // The masks clear the lanes past the twelfth too (and spare GCC 12 its
  // false warning about the forms without a mask).
  const __m512i fronts = _mm512_maskz_permutexvar_epi8(
      0x0000FFFFFFFFFFFFu, _mm512_load_si512(reinterpret_cast<const void*>(kWideIndices.fronts)),
      digits);
  const __m512i fifths = _mm512_maskz_permutexvar_epi8(
      0x1111111111111111u, _mm512_load_si512(reinterpret_cast<const void*>(kWideIndices.fifths)),
      digits);
  const __m512i one = _mm512_set1_epi32(1);
  const __mmask16 minus = _mm512_test_epi32_mask(fronts, _mm512_set1_epi32(0x80));
  __m512i numbers = _mm512_madd_epi16(_mm512_maddubs_epi16(fronts, _mm512_set1_epi16(0x010A)),
                                      _mm512_set1_epi32(0x00010064));
  const __mmask16 rounding = _mm512_cmpge_epu32_mask(fifths, _mm512_set1_epi32(5));
  numbers = _mm512_mask_add_epi32(numbers, rounding, numbers, one);
  if (minus) {
    numbers = _mm512_mask_sub_epi32(numbers, minus, numbers, _mm512_set1_epi32(253000));
    const __mmask16 noData = _mm512_mask_cmpeq_epi32_mask(minus, numbers, _mm512_set1_epi32(1000)) &
                             _mm512_cmpeq_epi32_mask(fifths, _mm512_set1_epi32(9));
    numbers = _mm512_mask_min_epi32(numbers, minus, _mm512_sub_epi32(one, numbers),
                                    _mm512_setzero_si512());
    numbers = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~noData), numbers);
  }
  _mm512_mask_cvtepi32_storeu_epi16(samples, static_cast<__mmask16>((1u << count) - 1), numbers);
}

enum class WideBlock { kStored, kOdd, kInvalid };

// `count` fields from `fields`: stored when they hold digits alone or "-"
// and four digits, else left for the four-field step or, with a byte
// outside "*" to "9", invalid. The load takes the block's bytes alone, so
// that the last block of a row reads nothing past the line.
WIDE_VECTOR_TARGET inline __attribute__((always_inline)) WideBlock decodeWideBlock(
    const char* fields, int count, int16_t* samples) {
  const __mmask64 bytes = (uint64_t{1} << (5 * count)) - 1;
  const __m512i text = _mm512_maskz_loadu_epi8(bytes, fields);
  const __m512i digits = _mm512_sub_epi8(text, _mm512_set1_epi8('0'));
  const __mmask64 plain =
      _mm512_mask_cmple_epu8_mask(bytes, digits, _mm512_set1_epi8(9)) |
      _mm512_mask_cmpeq_epi8_mask(bytes & kFirstColumns, text, _mm512_set1_epi8('-'));
  if (plain == bytes) {
    storeWideBlock(digits, count, samples);
    return WideBlock::kStored;
  }
  const __m512i offset = _mm512_sub_epi8(text, _mm512_set1_epi8('*'));
  return _mm512_mask_cmple_epu8_mask(bytes, offset, _mm512_set1_epi8('9' - '*')) == bytes
             ? WideBlock::kOdd
             : WideBlock::kInvalid;
}

}  // namespace

// Twelve fields at a time where they hold digits alone or "-" and four
// digits (no data among them), and the last four or eight of the row; the
// blocks with any other byte go through the four-field step after the
// others, so that the loop over the blocks calls nothing. A byte outside
// "*" to "9" makes the row invalid at once, leaving the samples before it
// written.
WIDE_VECTOR_TARGET bool decodeMemRowWide(std::string_view line, int16_t* row) {
  if (line.size() < kDataLineColumns) return false;
  const char* fields = line.data() + 9;
  int begin, end;
  decodeSeaAtEnds(fields, row, &begin, &end);
  uint32_t oddBlocks = 0;  // bit b for the block of fields from begin + 12 b
  for (int k = begin, b = 0; k < end; k += kWideBlockFields, ++b) {
    WideBlock kind = end - k >= kWideBlockFields
                         ? decodeWideBlock(fields + 5 * k, kWideBlockFields, row + k)
                         : decodeWideBlock(fields + 5 * k, end - k, row + k);
    if (kind == WideBlock::kInvalid) return false;
    if (kind == WideBlock::kOdd) oddBlocks |= uint32_t{1} << b;
  }
  bool valid = true;
  for (; oddBlocks != 0; oddBlocks &= oddBlocks - 1) {
    const int first = begin + kWideBlockFields * __builtin_ctz(oddBlocks);
    const int last = first + kWideBlockFields < end ? first + kWideBlockFields : end;
    for (int j = first; j < last; j += 4) valid &= decodeFourFields(fields + 5 * j, row + j);
  }
  return valid;
}
#endif

bool decodeMemRow(std::string_view line, int16_t* row) {
#if HAS_WIDE_VECTOR_BUILD
  if (hasWideVectors()) return decodeMemRowWide(line, row);
#endif
  return decodeMemRowPortable(line, row);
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
      if (std::memchr(line.data(), '\n', 9) || !decodeMemRow(line, grid->samples[r])) return r + 2;
    } else if (!stream.readLine(kDataLineColumns, &line) || !decodeMemRow(line, grid->samples[r])) {
      return r + 2;
    }
  }
  return 0;
}
