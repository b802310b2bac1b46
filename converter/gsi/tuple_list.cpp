#include "tuple_list.h"

#include <cstring>

#include "cell_kind.h"
#include "dem_messages.h"
#include "platform/cpu_features.h"
#include "tuple_lines.h"
#include "words/ascii.h"
#include "words/words.h"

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

// The number of whole-metre digits of a VALUE of the usual form, from its
// first 8 bytes; 0 for other forms. The 8 bytes are taken as one word, byte
// i of the text in bits 8i..8i+7. Xor with '0' makes digits 0..9; a byte is
// no digit when its high bit is set or when adding 0x76 to its low 7 bits
// sets it (no carry crosses a byte). Multiplying the high bits by
// 0x0002040810204081 gathers them, bit i from bit 8i + 7, into the top byte
// (no two products meet, so none carries), whose pattern tells the form. A
// NUL is no digit, no point and no white space, so a VALUE cut by the
// window's end is never of the usual form.
inline unsigned wholeDigitsOf(const char* value) {
  const uint64_t digits = load64(value) ^ eachByte('0');
  const uint64_t notDigit =
      (((digits & eachByte(0x7f)) + eachByte(0x76)) | digits) & eachByte(0x80);
  return kUsualForms.wholeDigits[(notDigit * 0x0002040810204081) >> 56];
}

// A VALUE from `p` on: the pointer after it. The caller looks at the byte
// there, which must end the tuple. Its hundredths go to `hundredths` when
// that is not null and the VALUE is a kValue.
inline const char* scanValue(const char* p, HeightParse* parse, int16_t* metres,
                             int32_t* hundredths = nullptr) {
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
  int32_t decimals = 0;  // the first two, in hundredths
  if (*p == '.') {
    ++p;
    if (isAsciiDigit(*p)) {
      // The first decimal alone decides a rounding half away from zero.
      up = *p >= '5';
      any = true;
      decimals = 10 * (*p - '0');
      ++p;
      if (isAsciiDigit(*p)) decimals += *p - '0';
      for (; isAsciiDigit(*p);) ++p;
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
      if (hundredths) {
        const int32_t h = static_cast<int32_t>(whole) * 100 + decimals;
        *hundredths = negative ? -h : h;
      }
    }
  }
  return p;
}

enum class TupleResult { kOk, kMore, kBadTuple, kBadValue, kBeyond16Bits };

// One tuple from `p`, which stands on its first byte; `p` ends after it.
inline TupleResult scanTuple(const char*& p, const char* end, LastType& last, int16_t* metres,
                             uint8_t* kind, int32_t* hundredths = nullptr) {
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
  HeightParse parse;
  p = scanValue(p, &parse, metres, hundredths);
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

// Whole lines of the usual form with k whole-metre digits and a line end of
// kEnd bytes (2: CR LF, 1: LF), from `p` (a TYPE of `type` there) on:
// "地表面,145.30" CR LF. Their heights go to heights[*count] on, at most up to
// `cells`; the pointer after the last line taken. Heights of a place mostly
// have as many digits as their neighbours, so lines of one k come in long
// runs, each taken by a handful of word operations: the VALUE's bytes xor
// its line's pattern (digits 0, the point, the line end) are 0 to 9 where
// the digits stand and 0 elsewhere. A NUL, as after the window's end, fits
// neither, so a line cut by it is never taken.
template <unsigned k, unsigned kEnd>
const char* readUsualLines(const char* p, const LastType& type, int16_t* heights, int cells,
                           int* count) {
  static_assert(k >= 1 && k <= 4, "one to four whole-metre digits");
  static_assert(kEnd == 1 || kEnd == 2, "LF or CR LF");
  // The VALUE and its line end; all within the word from the VALUE but the
  // LF of CR LF after four digits.
  constexpr unsigned kBytes = k + 3 + kEnd;
  constexpr uint64_t kInWord = kBytes < 8 ? ~uint64_t{0} >> 8 * (8 - kBytes) : ~uint64_t{0};
  constexpr uint64_t kFixed =
      byteAt(k, 0xFF) | byteAt(k + 3, 0xFF) | (kEnd == 2 ? byteAt(k + 4, 0xFF) : 0);
  constexpr uint64_t kLineEnd =
      kEnd == 2 ? byteAt(k + 3, '\r') | byteAt(k + 4, '\n') : byteAt(k + 3, '\n');
  constexpr uint64_t kLine = ((eachByte('0') & ~kFixed) | byteAt(k, '.') | kLineEnd) & kInWord;
  const size_t length = type.length;
  int n = *count;
  for (; n < cells && type.sameBytes(p); p += length + kBytes) {
    const char* value = p + length;
    const uint64_t x = (load64(value) ^ kLine) & kInWord;
    const uint64_t odd =
        ((((x & eachByte(0x7f)) + eachByte(0x76)) | x) & eachByte(0x80)) | (x & kFixed);
    // That LF lies after the CR just checked, so within the data.
    if (odd != 0 || (kBytes > 8 && value[8] != '\n')) break;
    const uint32_t whole = static_cast<uint32_t>(x) << (32 - 8 * k);
    const uint32_t metresDown = foldPairsOfPairs(foldDigitPairs(whole)) >> 16;
    // The first decimal alone decides the rounding.
    heights[n++] = static_cast<int16_t>(metresDown + ((x >> 8 * (k + 1) & 0xFF) >= 5));
  }
  *count = n;
  return p;
}

template <unsigned kEnd>
const char* readUsualLinesEnding(unsigned k, const char* p, const LastType& type, int16_t* heights,
                                 int cells, int* count) {
  switch (k) {
    case 1:
      return readUsualLines<1, kEnd>(p, type, heights, cells, count);
    case 2:
      return readUsualLines<2, kEnd>(p, type, heights, cells, count);
    case 3:
      return readUsualLines<3, kEnd>(p, type, heights, cells, count);
    case 4:
      return readUsualLines<4, kEnd>(p, type, heights, cells, count);
    default:
      return p;
  }
}

// The exact metres of the `n` lines from `p` that a UsualLinesReader took:
// lines of one length, each of `typeLength` bytes of TYPE and a VALUE of k
// whole-metre digits, the point and two decimals, already found to be
// digits.
void exactOfUsualLines(const char* p, int n, size_t typeLength, unsigned k, unsigned endBytes,
                       float* exact) {
  const size_t lineBytes = typeLength + k + 3 + endBytes;
  for (int i = 0; i < n; ++i, p += lineBytes) {
    const char* value = p + typeLength;
    int32_t hundredths = 0;
    for (unsigned d = 0; d < k; ++d) hundredths = hundredths * 10 + (value[d] - '0');
    hundredths = hundredths * 100 + (value[k + 1] - '0') * 10 + (value[k + 2] - '0');
    exact[i] = hundredthsToExactMetres(hundredths);
  }
}

// The run of usual tuples from `p` on, nearly all of a GSI file: the TYPE of
// the tuple before and a usual VALUE, read by `lines`. Their heights go to
// heights[*count] on, at most up to `cells`, and their exact metres to
// exact[*count] on where `exact` is given. The pointer to the first tuple
// (or white space, or the end) that readTupleList reads the plain way:
// another line end than CR LF or LF, or white space before it, among them.
const char* readUsualTuples(UsualLinesReader lines, const char* p, const char* end,
                            const LastType& last, WideLineForms* forms, int16_t* heights,
                            float* exact, int cells, int* count) {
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
    const unsigned k = wholeDigitsOf(value);
    if (k == 0) break;
    // The byte after the decimals is one that is no digit: a CR, if the line
    // is one of CR LF.
    const unsigned endBytes = value[k + 3] == '\r' ? 2 : 1;
    const int before = *count;
    const char* next = lines(k, endBytes, p, end, type, forms, heights, cells, count);
    if (next == p) break;
    if (exact) exactOfUsualLines(p, *count - before, type.length, k, endBytes, exact + before);
    p = next;
  }
  return p;
}

bool readTuples(UsualLinesReader lines, XmlScanner& s, int cells, int16_t* heights, float* exact,
                uint8_t* kinds, TupleCounts* counts, std::string* reason);

}  // namespace

const char* readUsualLinesPortable(unsigned k, unsigned endBytes, const char* p,
                                   const char* /*end*/, const LastType& type,
                                   WideLineForms* /*forms*/, int16_t* heights, int cells,
                                   int* count) {
  return endBytes == 2 ? readUsualLinesEnding<2>(k, p, type, heights, cells, count)
                       : readUsualLinesEnding<1>(k, p, type, heights, cells, count);
}

UsualLinesReader usualLinesReader() {
#if KAVROLT_WIDE_VECTORS
  if (hasWideVectors()) return readUsualLinesWide;
#endif
  return readUsualLinesPortable;
}

HeightParse parseHeight(std::string_view text, int16_t* metres, int32_t* hundredths) {
  // A NUL after the text, as the window has one, stops the scan.
  const std::string copy(text);
  HeightParse parse;
  int16_t value = 0;
  int32_t h = 0;
  const char* end = scanValue(copy.c_str(), &parse, &value, &h);
  if (end != copy.c_str() + text.size()) return HeightParse::kNotANumber;
  if (parse == HeightParse::kValue || parse == HeightParse::kNoValue) *metres = value;
  if (parse == HeightParse::kValue) *hundredths = h;
  return parse;
}

HeightParse parseHeight(std::string_view text, int16_t* metres) {
  int32_t hundredths = 0;
  return parseHeight(text, metres, &hundredths);
}

float hundredthsToExactMetres(int32_t hundredths) {
  return static_cast<float>(hundredths / 100.0);
}

bool readTupleList(XmlScanner& scan, int cells, int16_t* heights, uint8_t* kinds,
                   TupleCounts* counts, std::string* reason) {
  return readTuples(usualLinesReader(), scan, cells, heights, nullptr, kinds, counts, reason);
}

bool readTupleListExact(XmlScanner& scan, int cells, int16_t* heights, float* exact, uint8_t* kinds,
                        TupleCounts* counts, std::string* reason) {
  return readTuples(usualLinesReader(), scan, cells, heights, exact, kinds, counts, reason);
}

bool readTupleListWith(UsualLinesReader lines, XmlScanner& s, int cells, int16_t* heights,
                       uint8_t* kinds, TupleCounts* counts, std::string* reason) {
  return readTuples(lines, s, cells, heights, nullptr, kinds, counts, reason);
}

namespace {

// `exact` null: whole metres alone.
bool readTuples(UsualLinesReader lines, XmlScanner& s, int cells, int16_t* heights, float* exact,
                uint8_t* kinds, TupleCounts* counts, std::string* reason) {
  // Most tuples have a value: only the others write their kind.
  std::memset(kinds, kCellValue, static_cast<size_t>(cells));
  int count = 0, withoutValue = 0;
  LastType last;
  WideLineForms forms;
  const char* p = s.pos;
  // A copy of s.end the stores into kinds cannot change, so it stays in a register.
  const char* end = s.end;
  for (;;) {
    p = readUsualTuples(lines, p, end, last, &forms, heights, exact, cells, &count);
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
    int32_t hundredths = 0;
    uint8_t kind = kCellNoValue;
    TupleResult result = scanTuple(p, end, last, &metres, &kind, exact ? &hundredths : nullptr);
    if (result == TupleResult::kOk) {
      if (count == cells) return *reason = gsi_msg::kDemMoreTuplesThanCells, false;
      heights[count] = metres;
      if (exact)
        exact[count] = kind == kCellValue ? hundredthsToExactMetres(hundredths)
                                          : static_cast<float>(kNoValueAtOrBelow);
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

}  // namespace
