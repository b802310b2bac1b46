#include "gml_dem_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dem_messages.h"
#include "mesh_code.h"
#include "tuple_list.h"

namespace {

// A DEM type's spacing ("10m") has at most this many digits, which keeps a
// secondary mesh's map name within its 20 bytes.
constexpr size_t kMaxSpacingDigits = 4;
// Element texts longer than this are no texts of a DEM.
constexpr size_t kMaxText = 256;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exactly two tokens separated by white space.
bool splitPair(std::string_view text, std::string_view* first, std::string_view* second) {
  text = trimXmlSpace(text);
  size_t i = 0;
  while (i < text.size() && !isXmlSpace(text[i])) ++i;
  *first = text.substr(0, i);
  *second = trimXmlSpace(text.substr(i));
  for (char c : *second)
    if (isXmlSpace(c)) return false;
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

enum class Element {
  kNone,
  kSurveyDate,
  kMesh,
  kType,
  kLowerCorner,
  kUpperCorner,
  kLow,
  kHigh,
  kRule,
  kStart
};

Element wantedElement(std::string_view localName) {
  struct Name {
    std::string_view name;
    Element element;
  };
  static constexpr Name kNames[] = {
      {"mesh", Element::kMesh},
      {"type", Element::kType},
      {"lowerCorner", Element::kLowerCorner},
      {"upperCorner", Element::kUpperCorner},
      {"low", Element::kLow},
      {"high", Element::kHigh},
      {"sequenceRule", Element::kRule},
      {"startPoint", Element::kStart},
  };
  for (const Name& n : kNames)
    if (n.name == localName) return n.element;
  return Element::kNone;
}

}  // namespace

std::string spacingOfType(std::string_view type) {
  size_t digits = 0;
  while (digits < type.size() && isDigit(type[digits])) ++digits;
  if (digits == 0 || digits > kMaxSpacingDigits || digits >= type.size() || type[digits] != 'm')
    return std::string();
  return std::string(type.substr(0, digits + 1));
}

bool envelopeMatches(const SourceExtent& extent, double lowerLat, double lowerLon, double upperLat,
                     double upperLon) {
  const double tolerance = 1e-6;
  return std::fabs(lowerLat - extent.south) <= tolerance &&
         std::fabs(lowerLon - extent.west) <= tolerance &&
         std::fabs(upperLat - extent.north) <= tolerance &&
         std::fabs(upperLon - extent.east) <= tolerance;
}

namespace {

// What the document has told so far.
struct Found {
  bool envelope = false, lowerCorner = false, upperCorner = false, high = false;
  bool rule = false, startPoint = false, tuples = false;
  double lowerLat = 0, lowerLon = 0, upperLat = 0, upperLon = 0;
  int startX = 0, startY = 0;
  std::string order;  // of the sequenceRule

  bool has(Element element, const GmlDem& dem) const {
    switch (element) {
      case Element::kSurveyDate:
        return !dem.surveyDate.empty();
      case Element::kMesh:
        return !dem.meshCode.empty();
      case Element::kType:
        return !dem.spacing.empty();
      case Element::kLowerCorner:
        return lowerCorner;
      case Element::kUpperCorner:
        return upperCorner;
      case Element::kHigh:
        return high;
      case Element::kRule:
        return rule;
      case Element::kStart:
        return startPoint;
      default:
        return false;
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
      if (!text.empty() && !isDate(text)) return gsi_msg::kDemBadSurveyDate;
      dem->surveyDate.assign(text.data(), text.size());
      break;
    case Element::kMesh:
      if (!meshExtentOf(text, &dem->extent)) return gsi_msg::kDemBadMeshCode;
      dem->meshCode.assign(text.data(), text.size());
      break;
    case Element::kType:
      dem->spacing = spacingOfType(text);
      if (dem->spacing.empty()) return gsi_msg::kDemUnknownType;
      break;
    case Element::kLowerCorner:
      if (!parseCorner(text, &found->lowerLat, &found->lowerLon)) return gsi_msg::kDemBadEnvelope;
      found->lowerCorner = true;
      break;
    case Element::kUpperCorner:
      if (!parseCorner(text, &found->upperLat, &found->upperLon)) return gsi_msg::kDemBadEnvelope;
      found->upperCorner = true;
      break;
    case Element::kLow:
      if (!parseCountPair(text, &x, &y) || x != 0 || y != 0) return gsi_msg::kDemBadGridSize;
      break;
    case Element::kHigh:
      if (!parseCountPair(text, &x, &y)) return gsi_msg::kDemBadGridSize;
      if (x >= kMaxGmlColumns || y >= kMaxGmlRows) return gsi_msg::kDemGridTooLarge;
      dem->columns = x + 1;
      dem->rows = y + 1;
      dem->heights.resize(static_cast<size_t>(dem->columns) * static_cast<size_t>(dem->rows));
      dem->kinds.resize(dem->heights.size());
      found->high = true;
      break;
    case Element::kRule:
      if (found->order != "+x-y" || text != "Linear") return gsi_msg::kDemUnsupportedRule;
      found->rule = true;
      break;
    case Element::kStart:
      if (!parseCountPair(text, &found->startX, &found->startY)) return gsi_msg::kDemBadStartPoint;
      found->startPoint = true;
      break;
    case Element::kNone:
      break;
  }
  return nullptr;
}

// A byte-order mark of UTF-16, or "<" as UTF-16 writes it.
bool isUtf16(std::string_view head) {
  for (std::string_view mark : {std::string_view("\xff\xfe"), std::string_view("\xfe\xff"),
                                std::string_view("<\0", 2), std::string_view("\0<", 2)})
    if (head.substr(0, 2) == mark) return true;
  return false;
}

bool knownEncoding(std::string_view encoding) {
  for (std::string_view name : {"UTF-8", "Shift_JIS", "Shift-JIS", "SJIS", "Windows-31J", "CP932"})
    if (equalsIgnoringAsciiCase(encoding, name)) return true;
  return false;
}

}  // namespace

GmlDemReader::GmlDemReader() = default;
GmlDemReader::~GmlDemReader() = default;

bool GmlDemReader::readHead(ByteSource& source, GmlDem* dem, std::string* reason) {
  headOnly_ = true;
  const bool read = this->read(source, dem, reason);
  headOnly_ = false;
  return read;
}

bool GmlDemReader::read(ByteSource& source, GmlDem* dem, std::string* reason) {
  XmlScanner& s = scan_;
  s.start(source);
  auto fail = [&](std::string why) {
    *reason = why;
    return false;
  };
  dem->meshCode.clear();
  dem->spacing.clear();
  dem->surveyDate.clear();
  dem->columns = dem->rows = dem->start = dem->count = dem->withoutValue = 0;

  while (s.end - s.pos < 4 && s.more(s.pos) == XmlScanner::kMore) {
  }
  if (isUtf16(std::string_view(s.pos, static_cast<size_t>(s.end - s.pos))))
    return fail(gsi_msg::kDemUtf16);
  if (s.end - s.pos >= 3 && std::memcmp(s.pos, "\xef\xbb\xbf", 3) == 0) s.pos += 3;
  // White space before the first markup, as an editor may leave, is read
  // past: nothing is lost by it.
  for (;;) {
    while (s.pos < s.end && isXmlSpace(*s.pos)) ++s.pos;
    if (s.pos < s.end || s.more(s.pos) != XmlScanner::kMore) break;
  }
  if (s.pos == s.end || *s.pos != '<') return fail(gsi_msg::kDemNotXml);

  Found found;
  bool firstMarkup = true, inTupleList = false, inDevDate = false;
  Element open = Element::kNone;  // the element whose text is being kept
  std::string openName;
  text_.clear();
  // A document that ends before it told anything of a DEM is none.
  auto endsEarly = [&] {
    const bool none = dem->meshCode.empty() && dem->spacing.empty() && !found.envelope &&
                      !found.high && !found.tuples;
    return fail(none ? gsi_msg::kDemNoDem : gsi_msg::kDemEndsEarly);
  };
  for (;;) {
    // Text up to the next markup: kept only inside an element that is read.
    const char* lt =
        static_cast<const char*>(std::memchr(s.pos, '<', static_cast<size_t>(s.end - s.pos)));
    const char* textEnd = lt ? lt : s.end;
    if (open != Element::kNone) {
      const char* from = s.pos;
      if (text_.empty())
        while (from < textEnd && isXmlSpace(*from)) ++from;
      size_t room = kMaxText + 1 - std::min(text_.size(), kMaxText + 1);
      text_.append(from, std::min(room, static_cast<size_t>(textEnd - from)));
    }
    if (!lt) {
      if (s.more(s.end) != XmlScanner::kMore) return endsEarly();
      continue;
    }
    s.pos = lt;

    Markup m;
    const char* after = nullptr;
    if (const char* why = s.readMarkup(&m, &after))
      return why == gsi_msg::kDemEndsEarly ? endsEarly() : fail(why);

    if (inTupleList) {
      // A tuple list holds nothing but tuples.
      if (m.kind != Markup::kEnd || m.name != "tupleList") return fail(gsi_msg::kDemBadTupleList);
      inTupleList = false;
      found.tuples = true;
      s.pos = after;
      continue;
    }
    // A DOCTYPE could declare entities or hide markup in its subset; no DEM
    // has one.
    if (m.doctype) return fail(gsi_msg::kDemDoctype);
    if (m.declaration) {
      if (!firstMarkup) return fail(gsi_msg::kDemBadMarkup);
      std::string_view encoding;
      if (findAttribute(m.attributes, "encoding", &encoding) && !knownEncoding(encoding))
        return fail(gsi_msg::kDemUnknownEncoding);
    }
    firstMarkup = false;

    if (m.kind == Markup::kStart || m.kind == Markup::kEmpty) {
      if (m.name == "Envelope" && !found.envelope) {
        std::string_view srs;
        if (!findAttribute(m.attributes, "srsName", &srs) ||
            (srs != "fguuid:jgd2000.bl" && srs != "fguuid:jgd2011.bl" &&
             srs != "fguuid:jgd2024.bl"))
          return fail(gsi_msg::kDemUnknownSrs);
        found.envelope = true;
      } else if (m.name == "tupleList") {
        // A DEM has one tuple list, with its tuples.
        if (found.tuples) return fail(gsi_msg::kDemSecondTupleList);
        if (!found.high) return fail(gsi_msg::kDemNoGridBeforeTuples);
        // What the file is stands before its tuples, where its head ends.
        if (dem->meshCode.empty()) return fail(gsi_msg::kDemNoMeshCode);
        if (dem->spacing.empty()) return fail(gsi_msg::kDemNoType);
        if (m.kind == Markup::kEmpty) return fail(gsi_msg::kDemEmptyTupleList);
        if (headOnly_) return true;
        s.pos = after;
        TupleCounts counts;
        if (!readTupleList(s, dem->columns * dem->rows, dem->heights.data(), dem->kinds.data(),
                           &counts, reason))
          return false;
        dem->count = counts.count;
        dem->withoutValue = counts.withoutValue;
        inTupleList = true;
        continue;
      } else if (m.name == "devDate" && m.kind == Markup::kStart) {
        inDevDate = true;
      } else if (open == Element::kNone) {
        Element element =
            inDevDate && m.name == "timePosition" ? Element::kSurveyDate : wantedElement(m.name);
        // The grid function follows the data in every GSI file.
        if ((element == Element::kRule || element == Element::kStart) && !found.tuples)
          return fail(gsi_msg::kDemGridFunctionFirst);
        if (element != Element::kNone && !found.has(element, *dem)) {
          open = element;
          openName.assign(m.name.data(), m.name.size());
          text_.clear();
          if (element == Element::kRule) {
            std::string_view order;
            found.order =
                findAttribute(m.attributes, "order", &order) ? std::string(order) : std::string();
          }
          if (m.kind == Markup::kEmpty) m.kind = Markup::kEnd;  // its text is empty
        }
      }
    }

    if (m.kind == Markup::kEnd && m.name == "devDate") inDevDate = false;
    if (m.kind == Markup::kEnd && open != Element::kNone && m.name == openName) {
      // Longer texts are no texts of a DEM: refused, as empty ones are (but
      // an empty date, which dates nothing).
      if (text_.size() > kMaxText && open == Element::kSurveyDate)
        return fail(gsi_msg::kDemBadSurveyDate);
      std::string_view text = text_.size() > kMaxText ? std::string_view() : trimXmlSpace(text_);
      if (const char* why = takeElementText(open, text, dem, &found)) return fail(why);
      open = Element::kNone;
      if (found.startPoint && found.tuples) break;
    }
    s.pos = after;
  }

  if (dem->meshCode.empty()) return fail(gsi_msg::kDemNoMeshCode);
  if (dem->spacing.empty()) return fail(gsi_msg::kDemNoType);
  if (!found.envelope || !found.lowerCorner || !found.upperCorner)
    return fail(gsi_msg::kDemNoEnvelope);
  if (!envelopeMatches(dem->extent, found.lowerLat, found.lowerLon, found.upperLat, found.upperLon))
    return fail(gsi_msg::kDemEnvelopeOffMesh);
  if (!found.rule) return fail(gsi_msg::kDemNoRule);
  if (found.startX >= dem->columns || found.startY >= dem->rows)
    return fail(gsi_msg::kDemStartOutside);
  dem->start = found.startY * dem->columns + found.startX;
  if (dem->count > dem->columns * dem->rows - dem->start)
    return fail(gsi_msg::kDemMoreTuplesThanCells);
  return true;
}
