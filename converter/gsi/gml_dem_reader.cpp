#include "gml_dem_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mesh_code.h"
#include "dem_messages.h"

namespace {

// Large enough for a whole 5 m file (about 0.6 MB) in three reads. A
// tuple or a tag must fit in it whole.
constexpr size_t kBufferSize = 256 * 1024;
// Room after the data for the sentinel byte and for comparing a whole
// TYPE against the previous one without looking where the data ends.
constexpr size_t kSlack = 64;
// Element texts longer than this are no texts of a DEM.
constexpr size_t kMaxText = 256;

// The TYPEs whose tuples without value the tile tells apart, in UTF-8 and in
// Shift_JIS. Both are known in every file: an editor that re-saves a
// Shift_JIS file as UTF-8 seldom changes its declaration.
constexpr std::string_view kSeaUtf8 = "\xe6\xb5\xb7\xe6\xb0\xb4\xe9\x9d\xa2";         // 海水面
constexpr std::string_view kSeaShiftJis = "\x8a\x43\x90\x85\x96\xca";                    // 海水面
constexpr std::string_view kInlandWaterUtf8 = "\xe5\x86\x85\xe6\xb0\xb4\xe9\x9d\xa2";  // 内水面
constexpr std::string_view kInlandWaterShiftJis = "\x93\xe0\x90\x85\x96\xca";             // 内水面

// The CellKind of a tuple of this TYPE without value.
uint8_t kindWithoutValue(std::string_view type) {
  if (type == kSeaUtf8 || type == kSeaShiftJis) return kCellSeaNoValue;
  if (type == kInlandWaterUtf8 || type == kInlandWaterShiftJis) return kCellInlandNoValue;
  return kCellNoValue;
}

// XML's white space, looked up in one step: it is tested at every tuple.
struct Spaces {
  bool table[256] = {};
  constexpr Spaces() {
    for (unsigned char c : {' ', '\n', '\r', '\t'}) table[c] = true;
  }
};
constexpr Spaces kSpaces;

bool isSpace(char c) { return kSpaces.table[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes that end a TYPE that has no comma: white space, the list's end
// tag and the sentinel. No byte of a Shift_JIS or UTF-8 character is one.
struct TypeEnds {
  bool table[256] = {};
  constexpr TypeEnds() {
    for (unsigned char c : {' ', '\n', '\r', '\t', '<', ',', '\0'}) table[c] = true;
  }
};
constexpr TypeEnds kTypeEnds;

uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The 8 bytes from `p` with p[0] as the lowest byte on any machine; compilers
// make a single load of it where the machine is little-endian.
uint64_t loadLittle(const char* p) {
  unsigned char b[8];
  std::memcpy(b, p, sizeof b);
  return uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
         uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 |
         uint64_t{b[7]} << 56;
}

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
  if (p[k] != '.' || !isSpace(p[k + 3])) return nullptr;
  // The whole metres' digits into bytes 0 to 3, thousands first, zeros
  // before them; thousands and hundreds into byte 0, tens and ones into
  // byte 2 (each at most 99: no byte carries into the next); then both
  // into bits 16 to 31. What passes bit 31 is dropped unread.
  const uint32_t whole = static_cast<uint32_t>(digits) << (32 - 8 * k);
  const uint32_t pairs = (whole * (1 + (10 << 8)) >> 8) & 0x00ff00ff;
  const uint32_t metresDown = pairs * (1 + (100 << 16)) >> 16;
  // The first decimal alone decides the rounding; at most 10000 m.
  *metres = static_cast<int16_t>(metresDown + (p[k + 1] >= '5'));
  // The GSI ends its lines with CR LF. The byte after the CR is at most the
  // NUL after the data.
  if (p[k + 3] == '\r' && p[k + 4] == '\n') return p + k + 5;
  return p + k + 4;
}

// A VALUE as the GSI writes heights, one to four digits, "." and two digits
// ("7.25", "145.30", "3776.12"), and the white space after it: the whole
// metres and the pointer after that white space. Nullptr for any other form,
// which scanValue reads. It reads 8 bytes from `p`; the buffer's NUL after
// the data is never part of an accepted form, so a VALUE cut by the end of
// what is read is never taken.
//
// The 8 bytes are taken as one word, byte i of the text in bits 8i..8i+7.
// Xor with '0' makes digits 0..9; a byte is no digit when its high bit is set
// or when adding 0x76 to its low 7 bits sets it (no carry crosses a byte).
// Multiplying the high bits by 0x0002040810204081 gathers them, bit i from
// bit 8i + 7, into the top byte (no two products meet, so none carries),
// whose pattern tells the form. Each form has a
// branch of its own: neighbouring heights mostly have as many digits, the
// branch is foreseen, and where the next tuple begins is then known before
// this one's bytes are looked at.
inline const char* usualValue(const char* p, int16_t* metres) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t digits = loadLittle(p) ^ (kOnes * '0');
  const uint64_t notDigit = (((digits & kOnes * 0x7f) + kOnes * 0x76) | digits) & kOnes * 0x80;
  switch (kUsualForms.wholeDigits[(notDigit * 0x0002040810204081) >> 56]) {
    case 1: return usualValueOf<1>(p, digits, metres);
    case 2: return usualValueOf<2>(p, digits, metres);
    case 3: return usualValueOf<3>(p, digits, metres);
    case 4: return usualValueOf<4>(p, digits, metres);
    default: return nullptr;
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
    if (isDigit(*p)) {
      // The first decimal alone decides a rounding half away from zero.
      up = *p >= '5';
      any = true;
      for (++p; isDigit(*p);) ++p;
    }
  }
  if (!any) {
    *parse = HeightParse::kNotANumber;
  } else if (negative && whole >= 9999) {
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

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Exactly two tokens separated by white space.
bool splitPair(std::string_view text, std::string_view* first, std::string_view* second) {
  text = trimmed(text);
  size_t i = 0;
  while (i < text.size() && !isSpace(text[i])) ++i;
  *first = text.substr(0, i);
  *second = trimmed(text.substr(i));
  for (char c : *second)
    if (isSpace(c)) return false;
  return !first->empty() && !second->empty();
}

bool parseCount(std::string_view text, int* value) {
  if (text.empty() || text.size() > 9) return false;
  *value = 0;
  for (char c : text) {
    if (!isDigit(c)) return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// "YYYY-MM-DD", a month 01 to 12 and a day 01 to 31.
bool isDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isDigit(text[i])) return false;
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool parseCountPair(std::string_view text, int* x, int* y) {
  std::string_view a, b;
  return splitPair(text, &a, &b) && parseCount(a, x) && parseCount(b, y);
}

// An optional "-", digits, an optional "." and digits.
bool parseDegrees(std::string_view text, double* value) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  size_t digits = 0, dots = 0;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i]))
      ++digits;
    else if (text[i] == '.' && dots++ == 0)
      continue;
    else
      return false;
  }
  if (digits == 0 || text.size() > 40) return false;
  // The C locale is never changed, so strtod reads "." as the decimal point.
  *value = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}

bool parseCorner(std::string_view text, double* lat, double* lon) {
  std::string_view a, b;
  return splitPair(text, &a, &b) && parseDegrees(a, lat) && parseDegrees(b, lon);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The value of the attribute whose local name is `name`, in the text of a tag
// after its name.
bool findAttribute(std::string_view attributes, std::string_view name, std::string_view* value) {
  size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && isSpace(attributes[i])) ++i;
    size_t nameStart = i;
    while (i < attributes.size() && attributes[i] != '=' && !isSpace(attributes[i])) ++i;
    std::string_view attribute = attributes.substr(nameStart, i - nameStart);
    while (i < attributes.size() && isSpace(attributes[i])) ++i;
    if (i >= attributes.size() || attributes[i] != '=') return false;
    ++i;
    while (i < attributes.size() && isSpace(attributes[i])) ++i;
    if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) return false;
    const char quote = attributes[i++];
    size_t close = attributes.find(quote, i);
    if (close == std::string_view::npos) return false;
    size_t colon = attribute.rfind(':');
    if (colon != std::string_view::npos) attribute.remove_prefix(colon + 1);
    if (attribute == name) {
      *value = attributes.substr(i, close - i);
      return true;
    }
    i = close + 1;
  }
  return false;
}

enum class Element {
  kNone, kSurveyDate, kMesh, kType, kLowerCorner, kUpperCorner, kLow, kHigh, kRule, kStart
};

Element wantedElement(std::string_view localName) {
  struct Name {
    std::string_view name;
    Element element;
  };
  static constexpr Name kNames[] = {
      {"mesh", Element::kMesh},          {"type", Element::kType},
      {"lowerCorner", Element::kLowerCorner}, {"upperCorner", Element::kUpperCorner},
      {"low", Element::kLow},            {"high", Element::kHigh},
      {"sequenceRule", Element::kRule},  {"startPoint", Element::kStart},
  };
  for (const Name& n : kNames)
    if (n.name == localName) return n.element;
  return Element::kNone;
}

}  // namespace

HeightParse parseHeight(std::string_view text, int16_t* metres) {
  // NULs after the text, as the read buffer has them, stop the scan.
  std::string copy(text);
  copy.append(kSlack, '\0');
  HeightParse parse;
  int16_t value = 0;
  const char* end = scanValue(copy.c_str(), &parse, &value);
  if (end != copy.c_str() + text.size()) return HeightParse::kNotANumber;
  if (parse == HeightParse::kValue || parse == HeightParse::kNoValue) *metres = value;
  return parse;
}

std::string spacingOfType(std::string_view type) {
  size_t digits = 0;
  while (digits < type.size() && isDigit(type[digits])) ++digits;
  if (digits == 0 || digits >= type.size() || type[digits] != 'm') return std::string();
  return std::string(type.substr(0, digits + 1));
}

bool envelopeMatches(const SourceExtent& extent, double lowerLat, double lowerLon,
                     double upperLat, double upperLon) {
  const double tolerance = 1e-6;
  return std::fabs(lowerLat - extent.south) <= tolerance &&
         std::fabs(lowerLon - extent.west) <= tolerance &&
         std::fabs(upperLat - extent.north) <= tolerance &&
         std::fabs(upperLon - extent.east) <= tolerance;
}

namespace {

// The window of the document that stands in the buffer, [pos, end), with a
// NUL after it that stops every scan.
struct Scan {
  enum More { kMore, kEnd, kFull };

  ByteSource& source;
  char* buffer;
  const char* pos;
  const char* end;
  bool atEnd = false;

  Scan(ByteSource& s, char* b) : source(s), buffer(b), pos(b), end(b) { *b = '\0'; }

  // Keeps [from, end) at the buffer's start, where pos then stands, and reads
  // on after it. Pointers into the buffer other than pos and end are stale.
  More more(const char* from) {
    const size_t kept = static_cast<size_t>(end - from);
    std::memmove(buffer, from, kept);
    pos = buffer;
    end = buffer + kept;
    More result = kMore;
    if (kept == kBufferSize) {
      result = kFull;
    } else if (atEnd) {
      result = kEnd;
    } else {
      size_t n = source.read(buffer + kept, kBufferSize - kept);
      if (n == 0) {
        atEnd = true;
        result = kEnd;
      }
      end += n;
    }
    buffer[end - buffer] = '\0';
    return result;
  }
};

// A piece of markup.
struct Markup {
  enum Kind { kStart, kEnd, kEmpty, kOther } kind = kOther;
  std::string_view name;        // local name, without a namespace prefix
  std::string_view attributes;  // the text after the name
  bool declaration = false;     // <?xml ...?>
};

// Reads the markup at s.pos ("<"), whole in the buffer, and the pointer just
// after it. Comments and character data are skipped as kOther. Nullptr, or
// why the document cannot be read.
const char* readMarkup(Scan& s, Markup* m, const char** after) {
  for (;;) {
    // Enough to tell a comment or character data from a tag.
    if (s.end - s.pos < 9 && !s.atEnd) {
      s.more(s.pos);
      continue;
    }
    const char* p = s.pos + 1;
    std::string_view terminator;
    if (s.end - p >= 3 && std::memcmp(p, "!--", 3) == 0)
      terminator = "-->";
    else if (s.end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0)
      terminator = "]]>";
    if (!terminator.empty()) {
      // They may be long: skip them, keeping only what could be the start of
      // the terminator.
      const char* from = p + 3;
      for (;;) {
        std::string_view rest(from, static_cast<size_t>(s.end - from));
        size_t found = rest.find(terminator);
        if (found != std::string_view::npos) {
          *after = from + found + terminator.size();
          return nullptr;
        }
        size_t keep = std::min(rest.size(), terminator.size() - 1);
        if (s.more(s.end - keep) != Scan::kMore) return msg::kDemEndsEarly;
        from = s.pos;
      }
    }
    char quote = 0;
    for (; p < s.end; ++p) {
      if (quote) {
        if (*p == quote) quote = 0;
      } else if (*p == '"' || *p == '\'') {
        quote = *p;
      } else if (*p == '>') {
        break;
      }
    }
    if (p == s.end) {
      Scan::More more = s.more(s.pos);
      if (more == Scan::kFull) return msg::kDemTagTooLong;
      if (more == Scan::kEnd) return msg::kDemEndsEarly;
      continue;
    }
    *after = p + 1;
    std::string_view inner(s.pos + 1, static_cast<size_t>(p - s.pos - 1));
    if (!inner.empty() && inner[0] == '?') {
      inner.remove_prefix(1);
      if (!inner.empty() && inner.back() == '?') inner.remove_suffix(1);
      m->declaration = inner.size() >= 3 && inner.substr(0, 3) == "xml" &&
                       (inner.size() == 3 || isSpace(inner[3]));
      if (m->declaration) m->attributes = inner.substr(3);
      return nullptr;
    }
    if (!inner.empty() && inner[0] == '!') return nullptr;  // a document type declaration
    m->kind = Markup::kStart;
    if (!inner.empty() && inner[0] == '/') {
      m->kind = Markup::kEnd;
      inner.remove_prefix(1);
    } else if (!inner.empty() && inner.back() == '/') {
      m->kind = Markup::kEmpty;
      inner.remove_suffix(1);
    }
    size_t nameEnd = 0;
    while (nameEnd < inner.size() && !isSpace(inner[nameEnd])) ++nameEnd;
    m->name = inner.substr(0, nameEnd);
    m->attributes = inner.substr(nameEnd);
    size_t colon = m->name.rfind(':');
    if (colon != std::string_view::npos) m->name.remove_prefix(colon + 1);
    return m->name.empty() ? msg::kDemBadMarkup : nullptr;
  }
}

enum class TupleResult { kOk, kMore, kBadTuple, kBadValue, kBeyond16Bits };

// The TYPE of the tuple before, with its comma, as two words and the masks
// of its bytes: every TYPE of a GSI file fits.
struct LastType {
  uint64_t words[2] = {0, 0};
  uint64_t masks[2] = {0, 0};
  size_t length = 0;  // 0 when there is none to compare with
  uint8_t withoutValue = kCellNoValue;  // the kind of its tuples without value

  void remember(const char* type, size_t lengthWithComma, uint8_t kindWithoutValue) {
    if (lengthWithComma > 16) {
      *this = LastType();
      return;
    }
    char bytes[16] = {}, mask[16] = {};
    std::memcpy(bytes, type, lengthWithComma);
    std::memset(mask, 0xff, lengthWithComma);
    words[0] = load64(bytes);
    words[1] = load64(bytes + 8);
    masks[0] = load64(mask);
    masks[1] = load64(mask + 8);
    length = lengthWithComma;
    withoutValue = kindWithoutValue;
  }
  // Reads 16 bytes from `p`, within the buffer's slack at its end.
  bool matches(const char* p) const { return length != 0 && sameBytes(p); }
  // Matches without asking whether there is a TYPE: with none, anything
  // is the same.
  bool sameBytes(const char* p) const {
    return (((load64(p) ^ words[0]) & masks[0]) | ((load64(p + 8) ^ words[1]) & masks[1])) == 0;
  }
};

// One tuple from `p`, which stands on its first byte; `p` ends after it.
inline TupleResult scanTuple(const char*& p, const char* end, LastType& last, int16_t* metres,
                             uint8_t* kind) {
  uint8_t withoutValue;
  // Real lists hold long runs of one TYPE: compare it whole, its comma
  // included. The sentinel, which no TYPE holds, stops a match at the end.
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
  if (const char* next = usualValue(p, metres)) {
    p = next;
    *kind = kCellValue;
    return TupleResult::kOk;
  }
  HeightParse parse;
  p = scanValue(p, &parse, metres);
  if (!isSpace(*p) && *p != '<') return p == end ? TupleResult::kMore : TupleResult::kBadValue;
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

// The run of usual tuples from `p` on, nearly all of a GSI file: the TYPE of
// the tuple before and a usual VALUE. Their heights go to heights[*count]
// on, at most up to `cells`. The pointer to the first tuple (or white space,
// or the end) that readTuples reads the long way. A loop of its own keeps
// all it needs in registers.
const char* readUsualTuples(const char* p, const LastType& last, int16_t* heights, int cells,
                            int* count) {
  const LastType type = last;
  if (type.length == 0) return p;
  int n = *count;
  for (const char* next; n < cells; p = next) {
    while (isSpace(*p)) ++p;
    int16_t metres;
    if (!type.sameBytes(p) || !(next = usualValue(p + type.length, &metres))) break;
    heights[n++] = metres;
  }
  *count = n;
  return p;
}

// The tuples from s.pos up to the "<" after the last, where s.pos then
// stands, into dem's heights and kinds. False with the reason.
bool readTuples(Scan& s, GmlDem* dem, std::string* reason) {
  const int cells = dem->columns * dem->rows;
  int16_t* heights = dem->heights.data();
  uint8_t* kinds = dem->kinds.data();
  // Most tuples have a value: only the others write their kind.
  std::memset(kinds, kCellValue, static_cast<size_t>(cells));
  int count = 0, withoutValue = 0;
  LastType last;
  const char* p = s.pos;
  // A copy of s.end the stores into kinds cannot change, so it stays in a register.
  const char* end = s.end;
  for (;;) {
    p = readUsualTuples(p, last, heights, cells, &count);
    while (isSpace(*p)) ++p;
    if (p == end) {
      if (s.more(p) != Scan::kMore) return *reason = msg::kDemEndsEarly, false;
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
      if (count == cells) return *reason = msg::kDemMoreTuplesThanCells, false;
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
        Scan::More more = s.more(tuple);
        if (more == Scan::kEnd) return *reason = msg::kDemEndsEarly, false;
        if (more == Scan::kFull) return *reason = msg::kDemBadTuple + number, false;
        p = s.pos;
        end = s.end;
        break;
      }
      case TupleResult::kBadTuple:
        return *reason = msg::kDemBadTuple + number, false;
      case TupleResult::kBeyond16Bits:
        return *reason = msg::kDemBeyond16Bits + number, false;
      default:
        return *reason = msg::kDemBadValue + number, false;
    }
  }
  dem->count = count;
  dem->withoutValue = withoutValue;
  s.pos = p;
  return true;
}

// What the document has told so far.
struct Found {
  bool envelope = false, lowerCorner = false, upperCorner = false, high = false;
  bool rule = false, startPoint = false, tuples = false;
  double lowerLat = 0, lowerLon = 0, upperLat = 0, upperLon = 0;
  int startX = 0, startY = 0;
  std::string order;  // of the sequenceRule

  bool has(Element element, const GmlDem& dem) const {
    switch (element) {
      case Element::kSurveyDate: return !dem.surveyDate.empty();
      case Element::kMesh: return !dem.meshCode.empty();
      case Element::kType: return !dem.spacing.empty();
      case Element::kLowerCorner: return lowerCorner;
      case Element::kUpperCorner: return upperCorner;
      case Element::kHigh: return high;
      case Element::kRule: return rule;
      case Element::kStart: return startPoint;
      default: return false;
    }
  }
};

// Takes the text of an element that is read. Nullptr, or why it is refused.
const char* takeElementText(Element element, std::string_view text, GmlDem* dem, Found* found) {
  int x, y;
  switch (element) {
    case Element::kSurveyDate:
      // An empty one (<gml:timePosition indeterminatePosition="unknown"/>)
      // dates nothing.
      if (!text.empty() && !isDate(text)) return msg::kDemBadSurveyDate;
      dem->surveyDate.assign(text.data(), text.size());
      break;
    case Element::kMesh:
      if (!meshExtentOf(text, &dem->extent)) return msg::kDemBadMeshCode;
      dem->meshCode.assign(text.data(), text.size());
      break;
    case Element::kType:
      dem->spacing = spacingOfType(text);
      if (dem->spacing.empty()) return msg::kDemUnknownType;
      break;
    case Element::kLowerCorner:
      if (!parseCorner(text, &found->lowerLat, &found->lowerLon)) return msg::kDemBadEnvelope;
      found->lowerCorner = true;
      break;
    case Element::kUpperCorner:
      if (!parseCorner(text, &found->upperLat, &found->upperLon)) return msg::kDemBadEnvelope;
      found->upperCorner = true;
      break;
    case Element::kLow:
      if (!parseCountPair(text, &x, &y) || x != 0 || y != 0) return msg::kDemBadGridSize;
      break;
    case Element::kHigh:
      if (!parseCountPair(text, &x, &y)) return msg::kDemBadGridSize;
      if (x >= kMaxGmlColumns || y >= kMaxGmlRows) return msg::kDemGridTooLarge;
      dem->columns = x + 1;
      dem->rows = y + 1;
      dem->heights.resize(static_cast<size_t>(dem->columns) * static_cast<size_t>(dem->rows));
      dem->kinds.resize(dem->heights.size());
      found->high = true;
      break;
    case Element::kRule:
      if (found->order != "+x-y" || text != "Linear") return msg::kDemUnsupportedRule;
      found->rule = true;
      break;
    case Element::kStart:
      if (!parseCountPair(text, &found->startX, &found->startY)) return msg::kDemBadStartPoint;
      found->startPoint = true;
      break;
    case Element::kNone:
      break;
  }
  return nullptr;
}

bool knownEncoding(std::string_view encoding) {
  for (std::string_view name : {"UTF-8", "Shift_JIS", "Shift-JIS", "SJIS", "Windows-31J", "CP932"})
    if (equalsIgnoringCase(encoding, name)) return true;
  return false;
}

}  // namespace

GmlDemReader::GmlDemReader() : buffer_(new char[kBufferSize + kSlack]) {}
GmlDemReader::~GmlDemReader() = default;

bool GmlDemReader::readHead(ByteSource& source, GmlDem* dem, std::string* reason) {
  headOnly_ = true;
  const bool read = this->read(source, dem, reason);
  headOnly_ = false;
  return read;
}

bool GmlDemReader::read(ByteSource& source, GmlDem* dem, std::string* reason) {
  Scan s(source, buffer_.get());
  auto fail = [&](std::string why) {
    *reason = why;
    return false;
  };
  dem->meshCode.clear();
  dem->spacing.clear();
  dem->surveyDate.clear();
  dem->columns = dem->rows = dem->start = dem->count = dem->withoutValue = 0;

  while (s.end - s.pos < 4 && s.more(s.pos) == Scan::kMore) {
  }
  if (s.end - s.pos >= 3 && std::memcmp(s.pos, "\xef\xbb\xbf", 3) == 0) s.pos += 3;
  if (s.pos == s.end || *s.pos != '<') return fail(msg::kDemNotXml);

  Found found;
  bool firstMarkup = true, inTupleList = false, inDevDate = false;
  Element open = Element::kNone;  // the element whose text is being kept
  std::string openName;
  text_.clear();
  // A document that ends before it told anything of a DEM is none.
  auto endsEarly = [&] {
    const bool none = dem->meshCode.empty() && dem->spacing.empty() && !found.envelope &&
                      !found.high && !found.tuples;
    return fail(none ? msg::kDemNoDem : msg::kDemEndsEarly);
  };
  for (;;) {
    // Text up to the next markup: kept only inside an element that is read.
    const char* lt = static_cast<const char*>(
        std::memchr(s.pos, '<', static_cast<size_t>(s.end - s.pos)));
    const char* textEnd = lt ? lt : s.end;
    if (open != Element::kNone) {
      const char* from = s.pos;
      if (text_.empty())
        while (from < textEnd && isSpace(*from)) ++from;
      size_t room = kMaxText + 1 - std::min(text_.size(), kMaxText + 1);
      text_.append(from, std::min(room, static_cast<size_t>(textEnd - from)));
    }
    if (!lt) {
      if (s.more(s.end) != Scan::kMore) return endsEarly();
      continue;
    }
    s.pos = lt;

    Markup m;
    const char* after = nullptr;
    if (const char* why = readMarkup(s, &m, &after))
      return why == msg::kDemEndsEarly ? endsEarly() : fail(why);

    if (inTupleList) {
      // A tuple list holds nothing but tuples.
      if (m.kind != Markup::kEnd || m.name != "tupleList") return fail(msg::kDemBadTupleList);
      inTupleList = false;
      found.tuples = true;
      if (found.startPoint) break;
      s.pos = after;
      continue;
    }
    if (m.declaration) {
      if (!firstMarkup) return fail(msg::kDemBadMarkup);
      std::string_view encoding;
      if (findAttribute(m.attributes, "encoding", &encoding) &&
          !knownEncoding(encoding))
        return fail(msg::kDemUnknownEncoding);
    }
    firstMarkup = false;

    if (m.kind == Markup::kStart || m.kind == Markup::kEmpty) {
      if (m.name == "Envelope" && !found.envelope) {
        std::string_view srs;
        if (!findAttribute(m.attributes, "srsName", &srs) ||
            (srs != "fguuid:jgd2000.bl" && srs != "fguuid:jgd2011.bl" &&
             srs != "fguuid:jgd2024.bl"))
          return fail(msg::kDemUnknownSrs);
        found.envelope = true;
      } else if (m.name == "tupleList" && !found.tuples) {
        if (!found.high) return fail(msg::kDemNoGridBeforeTuples);
        // What the file is stands before its tuples, where its head ends.
        if (dem->meshCode.empty()) return fail(msg::kDemNoMeshCode);
        if (dem->spacing.empty()) return fail(msg::kDemNoType);
        if (headOnly_) return true;
        if (m.kind == Markup::kEmpty) {
          found.tuples = true;
        } else {
          s.pos = after;
          if (!readTuples(s, dem, reason)) return false;
          inTupleList = true;
          continue;
        }
      } else if (m.name == "devDate" && m.kind == Markup::kStart) {
        inDevDate = true;
      } else if (open == Element::kNone) {
        Element element = inDevDate && m.name == "timePosition" ? Element::kSurveyDate
                                                                : wantedElement(m.name);
        if (element != Element::kNone && !found.has(element, *dem)) {
          open = element;
          openName.assign(m.name.data(), m.name.size());
          text_.clear();
          if (element == Element::kRule) {
            std::string_view order;
            found.order = findAttribute(m.attributes, "order", &order) ? std::string(order)
                                                                        : std::string();
          }
          if (m.kind == Markup::kEmpty) m.kind = Markup::kEnd;  // its text is empty
        }
      }
    }

    if (m.kind == Markup::kEnd && m.name == "devDate") inDevDate = false;
    if (m.kind == Markup::kEnd && open != Element::kNone && m.name == openName) {
      // Longer texts are no texts of a DEM: taken as empty, they are refused.
      std::string_view text = text_.size() > kMaxText ? std::string_view() : trimmed(text_);
      if (const char* why = takeElementText(open, text, dem, &found)) return fail(why);
      open = Element::kNone;
      if (found.startPoint && found.tuples) break;
    }
    s.pos = after;
  }

  if (dem->meshCode.empty()) return fail(msg::kDemNoMeshCode);
  if (dem->spacing.empty()) return fail(msg::kDemNoType);
  if (!found.envelope || !found.lowerCorner || !found.upperCorner)
    return fail(msg::kDemNoEnvelope);
  if (!envelopeMatches(dem->extent, found.lowerLat, found.lowerLon, found.upperLat,
                       found.upperLon))
    return fail(msg::kDemEnvelopeOffMesh);
  if (!found.rule) return fail(msg::kDemNoRule);
  if (found.startX >= dem->columns || found.startY >= dem->rows)
    return fail(msg::kDemStartOutside);
  dem->start = found.startY * dem->columns + found.startX;
  if (dem->count > dem->columns * dem->rows - dem->start)
    return fail(msg::kDemMoreTuplesThanCells);
  return true;
}
