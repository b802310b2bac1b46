#include "tuple_list.h"

#include <algorithm>
#include <cstring>

#include "cell_kind.h"
#include "dem_messages.h"
#include "platform/cpu_features.h"
#include "words/ascii.h"
#include "words/words.h"

#if HAS_WIDE_VECTOR_BUILD
#include <immintrin.h>
#endif

namespace {

// Heights at or below this many metres are no value ("-9999." in GSI files).
constexpr int kNoValueAtOrBelow = -9999;

// The TYPEs whose tuples without value the tile tells apart, in UTF-8 and in
// Shift_JIS. Both are known in every file: an editor that re-saves a
// Shift_JIS file as UTF-8 seldom changes its declaration.
constexpr std::string_view kSeaUtf8 = "\xe6\xb5\xb7\xe6\xb0\xb4\xe9\x9d\xa2";          // 海水面
constexpr std::string_view kSeaShiftJis = "\x8a\x43\x90\x85\x96\xca";                  // 海水面
constexpr std::string_view kInlandWaterUtf8 = "\xe5\x86\x85\xe6\xb0\xb4\xe9\x9d\xa2";  // 内水面
constexpr std::string_view kInlandWaterShiftJis = "\x93\xe0\x90\x85\x96\xca";          // 内水面

// The CellKind of a tuple of this TYPE without value.
uint8_t kindWithoutValue(std::string_view type) {
  if (type == kSeaUtf8 || type == kSeaShiftJis) return kCellSeaNoValue;
  if (type == kInlandWaterUtf8 || type == kInlandWaterShiftJis) return kCellInlandNoValue;
  return kCellNoValue;
}

// The bytes that end a TYPE that has no comma: white space, the list's end
// tag and the NUL after the window. No byte of a Shift_JIS or UTF-8
// character is one.
struct TypeEnds {
  bool table[256] = {};
  constexpr TypeEnds() {
    for (unsigned char c : {' ', '\n', '\r', '\t', '<', ',', '\0'}) table[c] = true;
  }
};
constexpr TypeEnds kTypeEnds;

// Of a VALUE's first 8 bytes, a bit for each that is no digit (bit i for
// byte i): the number of whole-metre digits k when the bits are those of
// the usual form, k = 1 to 4 digits, a byte that is no digit (the point),
// two digits and one more (the white space); 0 for any other pattern.
struct UsualForms {
  uint8_t wholeDigits[256] = {};
  constexpr UsualForms() {
    for (int k = 1; k <= 4; ++k)
      for (int after = 0; after < (256 >> (k + 4)); ++after)
        wholeDigits[1 << k | 1 << (k + 3) | after << (k + 4)] = static_cast<uint8_t>(k);
  }
};
constexpr UsualForms kUsualForms;

// The usual VALUE below with its k whole-metre digits known (see there).
template <unsigned k>
inline const char* usualValueOf(const char* p, uint64_t digits, int16_t* metres) {
  // A GSI line: the point, two decimals, CR LF. One look at the word tells
  // the point, the CR and (for k < 4; beyond the word for k = 4) the LF.
  constexpr bool kLfInWord = k < 4;
  constexpr uint64_t kMask = uint64_t{0xFF} << 8 * k | uint64_t{0xFF} << 8 * (k + 3) |
                             (kLfInWord ? uint64_t{0xFF} << 8 * (k + 4) : 0);
  constexpr uint64_t kLine = uint64_t{'.' ^ '0'} << 8 * k | uint64_t{'\r' ^ '0'} << 8 * (k + 3) |
                             (kLfInWord ? uint64_t{'\n' ^ '0'} << 8 * (k + 4) : 0);
  const char* next;
  if ((digits & kMask) == kLine && (kLfInWord || p[k + 4] == '\n')) {
    next = p + k + 5;
  } else {
    if (p[k] != '.' || !isXmlSpace(p[k + 3])) return nullptr;
    // The byte after a CR is at most the NUL after the window.
    next = p[k + 3] == '\r' && p[k + 4] == '\n' ? p + k + 5 : p + k + 4;
  }
  // The whole metres' digits shifted to end at byte 3 of a 32-bit word,
  // thousands first, zeros before them; folded, lane 1 holds their number.
  const uint32_t whole = static_cast<uint32_t>(digits) << (32 - 8 * k);
  const uint32_t metresDown = foldPairsOfPairs(foldDigitPairs(whole)) >> 16;
  // The first decimal alone decides the rounding; at most 10000 m.
  *metres = static_cast<int16_t>(metresDown + (p[k + 1] >= '5'));
  return next;
}

// The number of whole-metre digits of a VALUE of the usual form (see
// below), from its first 8 bytes xor '0' in each; 0 for other forms.
inline unsigned wholeDigitsOf(uint64_t digits) {
  const uint64_t notDigit =
      (((digits & eachByte(0x7f)) + eachByte(0x76)) | digits) & eachByte(0x80);
  return kUsualForms.wholeDigits[(notDigit * 0x0002040810204081) >> 56];
}

inline unsigned wholeDigitsOf(const char* value) {
  return wholeDigitsOf(load64(value) ^ eachByte('0'));
}

// readUsualHeight, inlined where the tuples are read.
//
// The 8 bytes are taken as one word, byte i of the text in bits 8i..8i+7.
// Xor with '0' makes digits 0..9; a byte is no digit when its high bit is set
// or when adding 0x76 to its low 7 bits sets it (no carry crosses a byte).
// Multiplying the high bits by 0x0002040810204081 gathers them, bit i from
// bit 8i + 7, into the top byte (no two products meet, so none carries),
// whose pattern tells the form. Each form has a branch of its own:
// neighbouring heights mostly have as many digits, the branch is foreseen,
// and where the next tuple begins is then known before this one's bytes are
// looked at. A NUL is no digit, no point and no white space, so a VALUE cut
// by the window's end is never taken.
inline const char* usualHeight(const char* p, int16_t* metres) {
  const uint64_t digits = load64(p) ^ eachByte('0');
  switch (wholeDigitsOf(digits)) {
    case 1:
      return usualValueOf<1>(p, digits, metres);
    case 2:
      return usualValueOf<2>(p, digits, metres);
    case 3:
      return usualValueOf<3>(p, digits, metres);
    case 4:
      return usualValueOf<4>(p, digits, metres);
    default:
      return nullptr;
  }
}

// A VALUE from `p` on: the pointer after it. The caller looks at the byte
// there, which must end the tuple.
inline const char* scanValue(const char* p, HeightParse* parse, int16_t* metres) {
  const bool negative = *p == '-';
  p += negative;
  const char* digits = p;
  // Wraps on long runs of digits, which are counted again below.
  uint32_t whole = 0;
  for (uint32_t d; (d = static_cast<uint32_t>(*p - '0')) <= 9; ++p) whole = whole * 10 + d;
  if (p - digits > 5) {
    // Saturated: anything above 99999 is beyond 16 bits or no value alike.
    whole = 0;
    for (const char* d = digits; d < p; ++d) {
      whole = whole * 10 + static_cast<uint32_t>(*d - '0');
      if (whole > 99999) whole = 99999;
    }
  }
  bool any = p != digits, up = false;
  if (*p == '.') {
    ++p;
    if (isAsciiDigit(*p)) {
      // The first decimal alone decides a rounding half away from zero.
      up = *p >= '5';
      any = true;
      for (++p; isAsciiDigit(*p);) ++p;
    }
  }
  if (!any) {
    *parse = HeightParse::kNotANumber;
  } else if (negative && whole >= static_cast<uint32_t>(-kNoValueAtOrBelow)) {
    *parse = HeightParse::kNoValue;
    *metres = 0;
  } else {
    const uint32_t rounded = whole + up;
    if (!negative && rounded > 32767) {
      *parse = HeightParse::kBeyond16Bits;
    } else {
      *parse = HeightParse::kValue;
      *metres = static_cast<int16_t>(negative ? -static_cast<int32_t>(rounded)
                                              : static_cast<int32_t>(rounded));
    }
  }
  return p;
}

enum class TupleResult { kOk, kMore, kBadTuple, kBadValue, kBeyond16Bits };

// The TYPE of the tuple before, with its comma, as two words and the masks
// of its bytes: every TYPE of a GSI file fits.
struct LastType {
  static constexpr size_t kBytes = 16;
  uint64_t words[2] = {0, 0};
  uint64_t masks[2] = {0, 0};
  size_t length = 0;                    // 0 when there is none to compare with
  uint8_t withoutValue = kCellNoValue;  // the kind of its tuples without value

  void remember(const char* type, size_t lengthWithComma, uint8_t kindWithoutValue) {
    if (lengthWithComma > kBytes) {
      *this = LastType();
      return;
    }
    char bytes[kBytes] = {}, mask[kBytes] = {};
    std::memcpy(bytes, type, lengthWithComma);
    std::memset(mask, 0xff, lengthWithComma);
    words[0] = load64(bytes);
    words[1] = load64(bytes + 8);
    masks[0] = load64(mask);
    masks[1] = load64(mask + 8);
    length = lengthWithComma;
    withoutValue = kindWithoutValue;
  }
  bool matches(const char* p) const { return length != 0 && sameBytes(p); }
  // Matches without asking whether there is a TYPE: with none, anything
  // is the same. Reads kBytes from `p`. A TYPE holds no NUL: where its
  // bytes would cross the window's end, the NUL there tells them apart.
  bool sameBytes(const char* p) const {
    return (((load64(p) ^ words[0]) & masks[0]) | ((load64(p + 8) ^ words[1]) & masks[1])) == 0;
  }
};

// The fast path reads whole words from places up to the window's end, never
// beyond it: a TYPE compared from there (LastType::kBytes), a height read
// from there (kUsualHeightBytes). Both must lie within the scanner's zeroed
// slack.
static_assert(XmlScanner::kSlack >= LastType::kBytes && XmlScanner::kSlack >= kUsualHeightBytes,
              "the tuple list's word reads past the data must stay within the slack");

// One tuple from `p`, which stands on its first byte; `p` ends after it.
inline TupleResult scanTuple(const char*& p, const char* end, LastType& last, int16_t* metres,
                             uint8_t* kind) {
  uint8_t withoutValue;
  // Real lists hold long runs of one TYPE: compare it whole, its comma
  // included.
  if (last.matches(p)) {
    p += last.length;
    withoutValue = last.withoutValue;
  } else {
    const char* type = p;
    while (!kTypeEnds.table[static_cast<unsigned char>(*p)]) ++p;
    if (*p != ',') return p == end ? TupleResult::kMore : TupleResult::kBadTuple;
    const size_t length = static_cast<size_t>(p - type);
    withoutValue = kindWithoutValue(std::string_view(type, length));
    ++p;
    last.remember(type, length + 1, withoutValue);
  }
  if (const char* next = usualHeight(p, metres)) {
    p = next;
    *kind = kCellValue;
    return TupleResult::kOk;
  }
  HeightParse parse;
  p = scanValue(p, &parse, metres);
  if (!isXmlSpace(*p) && *p != '<') return p == end ? TupleResult::kMore : TupleResult::kBadValue;
  switch (parse) {
    case HeightParse::kValue:
      *kind = kCellValue;
      return TupleResult::kOk;
    case HeightParse::kNoValue:
      *kind = withoutValue;
      return TupleResult::kOk;
    case HeightParse::kNotANumber:
      return TupleResult::kBadValue;
    case HeightParse::kBeyond16Bits:
      return TupleResult::kBeyond16Bits;
  }
  return TupleResult::kBadValue;
}

// `value` in byte i of a word; nothing beyond the word.
constexpr uint64_t byteAt(unsigned i, uint64_t value) {
  return i < 8 ? value << 8 * i : 0;
}

// Several lines of the usual form at once, with the wide vector
// instructions: a run of lines of one TYPE and k whole-metre digits has one
// length, S = the TYPE's bytes (comma included) + k + 5, so the m = 64 / S
// lines (at most 8) from a line's start lie at fixed places of 64 bytes.
// Those bytes xor `pattern` (the TYPE, digits "0", the point, CR and LF at
// their places) must be at most `limit` (0 where the line has a fixed byte, 9
// where a digit, 255 after the last line): one compare checks the m lines
// whole. `gather` then brings each line's digits to 8 bytes of their own
// (bytes 8j to 8j + 7 for line j: four whole-metre digits, zeros before
// short ones, and the first decimal), from which two multiply-adds make the
// whole metres (and the decimal) of each line.
struct WideLineForm {
  alignas(64) uint8_t pattern[64];
  alignas(64) uint8_t limit[64];
  alignas(64) uint8_t gather[64];
  uint64_t gathered = 0;  // the bytes of `gather` that take a digit
  unsigned lines = 0;     // m
  unsigned length = 0;    // S
};

// The wide forms of the TYPE of the run, made as runs of each k first come.
class WideLines {
 public:
  // The form for lines of `type` with k whole-metre digits.
  const WideLineForm& form(const LastType& type, unsigned k) {
    if (type.length != length_ || type.words[0] != words_[0] || type.words[1] != words_[1]) {
      length_ = type.length;
      words_[0] = type.words[0];
      words_[1] = type.words[1];
      for (bool& made : made_) made = false;
    }
    if (!made_[k]) {
      make(k, &forms_[k]);
      made_[k] = true;
    }
    return forms_[k];
  }

 private:
  void make(unsigned k, WideLineForm* f) const {
    f->length = static_cast<unsigned>(length_) + k + 5;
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
      const char fixed[] = {'.', '0', '0', '\r', '\n'};
      for (unsigned i = 0; i < k + 5; ++i) {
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

  size_t length_ = 0;
  uint64_t words_[2] = {0, 0};
  bool made_[5] = {};
  WideLineForm forms_[5];
};

#if HAS_WIDE_VECTOR_BUILD
// Whole blocks of f.lines lines from `p` on, while they lie before `end` and
// fit below `cells`: their heights go to heights[*count] on. The pointer to
// the first line not taken, from where the lines are read one by one.
WIDE_VECTOR_TARGET
const char* readWideLines(const WideLineForm& f, const char* p, const char* end, int16_t* heights,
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
#endif

// Whole lines of the usual form with k whole-metre digits, from `p` (a
// TYPE of `type` there) on: "地表面,145.30" CR LF. Their heights go to
// heights[*count] on, at most up to `cells`; the pointer after the last line
// taken. Heights of a place mostly have as many digits as their neighbours,
// so lines of one k come in long runs, each taken by a handful of word
// operations: the VALUE's bytes xor its line's pattern (digits 0, the point,
// CR and LF) are 0 to 9 where the digits stand and 0 elsewhere. A NUL, as
// after the window's end, fits neither, so a line cut by it is never taken.
// With `wide`, whole blocks of lines before the window's `end` go first.
template <unsigned k>
const char* readUsualLines(const char* p, const char* end, const LastType& type, WideLines* wide,
                           int16_t* heights, int cells, int* count) {
  static_assert(k >= 1 && k <= 4, "one to four whole-metre digits");
#if HAS_WIDE_VECTOR_BUILD
  if (wide) p = readWideLines(wide->form(type, k), p, end, heights, cells, count);
#else
  (void)end;
  (void)wide;
#endif
  // The line's bytes within the word from its VALUE (k = 4: all but the LF).
  constexpr uint64_t kInWord = k < 3 ? ~uint64_t{0} >> 8 * (3 - k) : ~uint64_t{0};
  constexpr uint64_t kFixed = byteAt(k, 0xFF) | byteAt(k + 3, 0xFF) | byteAt(k + 4, 0xFF);
  constexpr uint64_t kLine =
      ((eachByte('0') & ~kFixed) | byteAt(k, '.') | byteAt(k + 3, '\r') | byteAt(k + 4, '\n')) &
      kInWord;
  const size_t length = type.length;
  int n = *count;
  for (; n < cells && type.sameBytes(p); p += length + k + 5) {
    const char* value = p + length;
    const uint64_t x = (load64(value) ^ kLine) & kInWord;
    const uint64_t odd =
        ((((x & eachByte(0x7f)) + eachByte(0x76)) | x) & eachByte(0x80)) | (x & kFixed);
    // The LF of k = 4 lies after the CR just checked, so within the data.
    if (odd != 0 || (k == 4 && value[8] != '\n')) break;
    const uint32_t whole = static_cast<uint32_t>(x) << (32 - 8 * k);
    const uint32_t metresDown = foldPairsOfPairs(foldDigitPairs(whole)) >> 16;
    // The first decimal alone decides the rounding.
    heights[n++] = static_cast<int16_t>(metresDown + ((x >> 8 * (k + 1) & 0xFF) >= 5));
  }
  *count = n;
  return p;
}

// The run of usual tuples from `p` on, nearly all of a GSI file: the TYPE of
// the tuple before and a usual VALUE. Their heights go to heights[*count]
// on, at most up to `cells`. The pointer to the first tuple (or white space,
// or the end) that readTupleList reads the long way.
const char* readUsualTuples(const char* p, const char* end, const LastType& last, WideLines* wide,
                            int16_t* heights, int cells, int* count) {
  const LastType type = last;
  if (type.length == 0) return p;
  while (*count < cells) {
    if (!type.sameBytes(p)) {
      // The usual line took its line end: white space here is rare.
      if (!isXmlSpace(*p)) break;
      ++p;
      continue;
    }
    const char* value = p + type.length;
    const char* next = p;
    switch (wholeDigitsOf(value)) {
      case 1:
        next = readUsualLines<1>(p, end, type, wide, heights, cells, count);
        break;
      case 2:
        next = readUsualLines<2>(p, end, type, wide, heights, cells, count);
        break;
      case 3:
        next = readUsualLines<3>(p, end, type, wide, heights, cells, count);
        break;
      case 4:
        next = readUsualLines<4>(p, end, type, wide, heights, cells, count);
        break;
      default:
        return p;
    }
    if (next == p) {
      // Another line end than CR LF, or white space before it.
      int16_t metres;
      if (!(next = usualHeight(value, &metres))) break;
      heights[(*count)++] = metres;
    }
    p = next;
  }
  return p;
}

}  // namespace

const char* readUsualHeight(const char* p, int16_t* metres) {
  return usualHeight(p, metres);
}

HeightParse parseHeight(std::string_view text, int16_t* metres) {
  // A NUL after the text, as the window has one, stops the scan.
  const std::string copy(text);
  HeightParse parse;
  int16_t value = 0;
  const char* end = scanValue(copy.c_str(), &parse, &value);
  if (end != copy.c_str() + text.size()) return HeightParse::kNotANumber;
  if (parse == HeightParse::kValue || parse == HeightParse::kNoValue) *metres = value;
  return parse;
}

bool readTupleList(XmlScanner& s, int cells, int16_t* heights, uint8_t* kinds, TupleCounts* counts,
                   std::string* reason, bool wide) {
  // Most tuples have a value: only the others write their kind.
  std::memset(kinds, kCellValue, static_cast<size_t>(cells));
  int count = 0, withoutValue = 0;
  LastType last;
  WideLines wideLines;
  WideLines* wideForms = wide && HAS_WIDE_VECTOR_BUILD ? &wideLines : nullptr;
  const char* p = s.pos;
  // A copy of s.end the stores into kinds cannot change, so it stays in a register.
  const char* end = s.end;
  for (;;) {
    p = readUsualTuples(p, end, last, wideForms, heights, cells, &count);
    while (isXmlSpace(*p)) ++p;
    if (p == end) {
      if (s.more(p) != XmlScanner::kMore) return *reason = gsi_msg::kDemEndsEarly, false;
      p = s.pos;
      end = s.end;
      continue;
    }
    if (*p == '<') break;
    const char* tuple = p;
    int16_t metres = 0;
    uint8_t kind = kCellNoValue;
    TupleResult result = scanTuple(p, end, last, &metres, &kind);
    if (result == TupleResult::kOk) {
      if (count == cells) return *reason = gsi_msg::kDemMoreTuplesThanCells, false;
      heights[count] = metres;
      if (kind != kCellValue) {
        kinds[count] = kind;
        ++withoutValue;
      }
      ++count;
      continue;
    }
    const std::string number = std::to_string(count + 1);
    switch (result) {
      case TupleResult::kMore: {
        XmlScanner::More more = s.more(tuple);
        if (more == XmlScanner::kEnd) return *reason = gsi_msg::kDemEndsEarly, false;
        if (more == XmlScanner::kFull) return *reason = gsi_msg::kDemBadTuple + number, false;
        p = s.pos;
        end = s.end;
        break;
      }
      case TupleResult::kBadTuple:
        return *reason = gsi_msg::kDemBadTuple + number, false;
      case TupleResult::kBeyond16Bits:
        return *reason = gsi_msg::kDemBeyond16Bits + number, false;
      default:
        return *reason = gsi_msg::kDemBadValue + number, false;
    }
  }
  counts->count = count;
  counts->withoutValue = withoutValue;
  s.pos = p;
  return true;
}
