// The wide form of a ".mem" row's decoder: twelve fields a step with
// AVX-512 VBMI, the fields it leaves through the portable four-field step.
#include <immintrin.h>

#include <cstdint>

#include "mem_fields.h"
#include "mem_row.h"
#include "platform/cpu_features.h"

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
