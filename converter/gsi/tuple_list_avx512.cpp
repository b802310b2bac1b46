// The wide form of the tuple list's runs of usual lines: blocks of up to 8
// lines checked by one compare and turned into metres by a byte permute and
// two multiply-adds, with AVX-512 F, BW and VBMI; the lines after the last
// whole block go to the portable form.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/cpu_features.h"
#include "tuple_lines.h"

const WideLineForm& WideLineForms::form(const LastType& type, unsigned k, unsigned endBytes) {
  if (type.length != length_ || type.words[0] != words_[0] || type.words[1] != words_[1]) {
    length_ = type.length;
    words_[0] = type.words[0];
    words_[1] = type.words[1];
    std::memset(made_, 0, sizeof made_);
  }
  bool& made = made_[endBytes - 1][k];
  WideLineForm& f = forms_[endBytes - 1][k];
  if (!made) {
    make(k, endBytes, &f);
    made = true;
  }
  return f;
}

void WideLineForms::make(unsigned k, unsigned endBytes, WideLineForm* f) const {
  const unsigned valueBytes = k + 3 + endBytes;
  f->length = static_cast<unsigned>(length_) + valueBytes;
  f->lines = std::min(64 / f->length, 8u);
  std::memset(f->pattern, 0, sizeof f->pattern);
  std::memset(f->limit, 0xff, sizeof f->limit);
  std::memset(f->gather, 0, sizeof f->gather);
  f->gathered = 0;
  for (unsigned j = 0; j < f->lines; ++j) {
    const unsigned line = j * f->length, value = line + static_cast<unsigned>(length_);
    for (unsigned i = 0; i < length_; ++i) {
      f->pattern[line + i] = static_cast<uint8_t>(words_[i / 8] >> 8 * (i % 8));
      f->limit[line + i] = 0;
    }
    // After the whole metres: the point, two decimals, the line end.
    const char crLf[] = {'.', '0', '0', '\r', '\n'}, lf[] = {'.', '0', '0', '\n'};
    const char* fixed = endBytes == 2 ? crLf : lf;
    for (unsigned i = 0; i < valueBytes; ++i) {
      const bool digit = i < k || i == k + 1 || i == k + 2;
      f->pattern[value + i] = static_cast<uint8_t>(i < k ? '0' : fixed[i - k]);
      f->limit[value + i] = digit ? 9 : 0;
    }
    for (unsigned i = 4 - k; i < 4; ++i) {
      f->gather[8 * j + i] = static_cast<uint8_t>(value + i - (4 - k));
      f->gathered |= uint64_t{1} << (8 * j + i);
    }
    f->gather[8 * j + 4] = static_cast<uint8_t>(value + k + 1);
    f->gathered |= uint64_t{1} << (8 * j + 4);
  }
}

namespace {

// Whole blocks of f.lines lines from `p` on, while they lie before `end` and
// fit below `cells`: their heights go to heights[*count] on. The pointer to
// the first line not taken. Kept apart from its caller: no 512-bit value
// lives across a call (the Win64 stack is not aligned to 64 bytes).
WIDE_VECTOR_TARGET
const char* readLineBlocks(const WideLineForm& f, const char* p, const char* end, int16_t* heights,
                           int cells, int* count) {
  const __m512i pattern = _mm512_load_si512(f.pattern);
  const __m512i limit = _mm512_load_si512(f.limit);
  const __m512i gather = _mm512_load_si512(f.gather);
  // Per line, bytes: thousands, hundreds, tens, units, the first decimal.
  // 10 a + b and 10 c + d, the decimal, in 16-bit lanes; then 100 (10 a + b)
  // + (10 c + d) and the decimal in 32-bit ones.
  const __m512i pairs = _mm512_set1_epi64(0x00000001010A010A);
  const __m512i hundreds = _mm512_set1_epi64(0x0000000100010064);
  const __m512i five = _mm512_set1_epi32(5), one = _mm512_set1_epi32(1);
  const __mmask8 stored = static_cast<__mmask8>((1u << f.lines) - 1);
  const int lines = static_cast<int>(f.lines);
  const size_t step = size_t{f.lines} * f.length;
  int n = *count;
  while (cells - n >= lines && end - p >= 64) {
    const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(p), pattern);
    if (_mm512_cmple_epu8_mask(x, limit) != ~uint64_t{0}) break;
    const __m512i digits = _mm512_maskz_permutexvar_epi8(f.gathered, gather, x);
    const __m512i numbers = _mm512_madd_epi16(_mm512_maddubs_epi16(digits, pairs), hundreds);
    // The first decimal alone decides the rounding: its lane is the odd one
    // after each line's metres.
    const __mmask16 up =
        static_cast<__mmask16>((_mm512_cmpge_epu32_mask(numbers, five) & 0xAAAA) >> 1);
    const __m512i metres = _mm512_mask_add_epi32(numbers, up, numbers, one);
    // Each line's metres are the low 16 bits of a 64-bit lane.
    _mm512_mask_cvtepi64_storeu_epi16(heights + n, stored, metres);
    p += step;
    n += lines;
  }
  *count = n;
  return p;
}

}  // namespace

const char* readUsualLinesWide(unsigned k, unsigned endBytes, const char* p, const char* end,
                               const LastType& type, WideLineForms* forms, int16_t* heights,
                               int cells, int* count) {
  p = readLineBlocks(forms->form(type, k, endBytes), p, end, heights, cells, count);
  return readUsualLinesPortable(k, endBytes, p, end, type, forms, heights, cells, count);
}
