#include "mem_row.h"

#include <cstring>

#include "mem_fields.h"
#include "platform/cpu_features.h"
#include "words/words.h"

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

}  // namespace

bool decodeFourFields(const char* fields, int16_t* samples) {
  FourFields four = loadFourFields(fields);
  uint64_t numbers = frontLanes(four);
  uint64_t rounding = roundingLanes(four);
  storeLanes(numbers + rounding, samples);
  return holdsDigitsOnly(four) || decodeOddFields(fields, four, numbers, rounding, samples);
}

void decodeSeaAtEnds(const char* fields, int16_t* row, int* begin, int* end) {
  *begin = 0;
  *end = kGridSize;
  while (*begin < *end && isSeaBlock(fields + 5 * *begin)) *begin += kSeaBlockFields;
  while (*begin < *end && isSeaBlock(fields + 5 * (*end - kSeaBlockFields)))
    *end -= kSeaBlockFields;
  std::memset(row, 0, *begin * sizeof *row);
  std::memset(row + *end, 0, (kGridSize - *end) * sizeof *row);
}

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

MemRowDecoder memRowDecoder() {
#if KAVROLT_WIDE_VECTORS
  if (hasWideVectors()) return decodeMemRowWide;
#endif
  return decodeMemRowPortable;
}
