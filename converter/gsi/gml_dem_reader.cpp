#include "gml_dem_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dem_messages.h"
#include "mesh_code.h"
#include "tuple_list.h"
#include "words/ascii.h"

namespace {

// A DEM type's spacing ("10m") has at most this many digits, which keeps a
// secondary mesh's map name within its 20 bytes.
constexpr size_t kMaxSpacingDigits = 4;
// Element texts longer than this are no texts of a DEM.
constexpr size_t kMaxText = 256;
// The byte-order mark of UTF-8, which some GSI files begin with; the first
// read waits for as many bytes (or the document's end) before it looks.
constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
// A count of cells or a grid index has at most this many digits: it fits an
// int whatever they are.
constexpr size_t kMaxCountDigits = 9;
// Longer texts are no degrees of an envelope's corner.
constexpr size_t kMaxDegreesLength = 40;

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
  if (text.empty() || text.size() > kMaxCountDigits) return false;
  *value = 0;
  for (char c : text) {
    if (!isAsciiDigit(c)) return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

// "YYYY-MM-DD", a month 01 to 12 and a day 01 to 31.
bool isDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!isAsciiDigit(text[i])) return false;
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
    if (isAsciiDigit(text[i]))
      ++digits;
    else if (text[i] == '.' && dots++ == 0)
      continue;
    else
      return false;
  }
  if (digits == 0 || text.size() > kMaxDegreesLength) return false;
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
  while (digits < type.size() && isAsciiDigit(type[digits])) ++digits;
  if (digits == 0 || digits > kMaxSpacingDigits || digits >= type.size() || type[digits] != 'm')
    return std::string();
  return std::string(type.substr(0, digits + 1));
}

bool envelopeMatches(const Edges& extent, double lowerLat, double lowerLon, double upperLat,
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

// UTF-8 and the names Shift_JIS goes by (IANA's Shift_JIS with its alias
// MS_Kanji, Windows-31J, CP932, and what editors write).
bool knownEncoding(std::string_view encoding) {
  for (std::string_view name :
       {"UTF-8", "Shift_JIS", "Shift-JIS", "SJIS", "MS_Kanji", "x-sjis", "Windows-31J", "CP932"})
    if (equalsIgnoringAsciiCase(encoding, name)) return true;
  return false;
}

// One read of one document, up to its head's end or its startPoint.
class DemDocument {
 public:
  DemDocument(XmlScanner& scan, std::string& text, GmlDem* dem, std::string* reason)
      : s_(scan), text_(text), dem_(dem), reason_(reason) {}

  bool read(GmlReadExtent extent);

 private:
  // What a piece of markup leaves the read with.
  enum class Step { kGoOn, kRefused, kHeadRead, kAllRead };

  bool readPrologue();
  void keepText(const char* textEnd);
  Step onMarkup(const Markup& m, GmlReadExtent extent);
  Step onDeclaration(const Markup& m);
  Step onStartTag(const Markup& m, GmlReadExtent extent);
  Step onEnvelope(const Markup& m);
  Step onTupleList(const Markup& m, GmlReadExtent extent);
  Step onTupleListEnd(const Markup& m);
  Step onElementStart(const Markup& m);
  Step onEndTag(const Markup& m);
  Step closeElement();
  bool checkWhatWasRead();
  bool endsEarly();

  Step refuse(const char* why) {
    *reason_ = why;
    return Step::kRefused;
  }
  bool fail(const char* why) {
    *reason_ = why;
    return false;
  }

  XmlScanner& s_;
  std::string& text_;  // of the element being read
  GmlDem* dem_;
  std::string* reason_;
  Found found_;
  bool firstMarkup_ = true, inTupleList_ = false, inDevDate_ = false;
  Element open_ = Element::kNone;  // the element whose text is being kept
  std::string openName_;
};

bool DemDocument::read(GmlReadExtent extent) {
  dem_->meshCode.clear();
  dem_->spacing.clear();
  dem_->surveyDate.clear();
  dem_->columns = dem_->rows = dem_->start = dem_->count = dem_->withoutValue = 0;
  text_.clear();
  if (!readPrologue()) return false;
  for (;;) {
    const char* lt =
        static_cast<const char*>(std::memchr(s_.pos, '<', static_cast<size_t>(s_.end - s_.pos)));
    keepText(lt ? lt : s_.end);
    if (!lt) {
      if (s_.more(s_.end) != XmlScanner::kMore) return endsEarly();
      continue;
    }
    s_.pos = lt;
    Markup m;
    const char* after = nullptr;
    const char* why = nullptr;
    switch (s_.readMarkup(&m, &after, &why)) {
      case XmlScanner::MarkupRead::kRead:
        break;
      case XmlScanner::MarkupRead::kDocumentEnded:
        return endsEarly();
      case XmlScanner::MarkupRead::kRefused:
        return fail(why);
    }
    s_.pos = after;
    switch (inTupleList_ ? onTupleListEnd(m) : onMarkup(m, extent)) {
      case Step::kGoOn:
        break;
      case Step::kRefused:
        return false;
      case Step::kHeadRead:
        return true;
      case Step::kAllRead:
        return checkWhatWasRead();
    }
  }
}

bool DemDocument::readPrologue() {
  while (static_cast<size_t>(s_.end - s_.pos) < kUtf8Mark.size() &&
         s_.more(s_.pos) == XmlScanner::kMore) {
  }
  if (isUtf16(std::string_view(s_.pos, static_cast<size_t>(s_.end - s_.pos))))
    return fail(gsi_msg::kDemUtf16);
  if (std::string_view(s_.pos, static_cast<size_t>(s_.end - s_.pos)).substr(0, kUtf8Mark.size()) ==
      kUtf8Mark)
    s_.pos += kUtf8Mark.size();
  // White space before the first markup, as an editor may leave, is read
  // past: nothing is lost by it.
  for (;;) {
    while (s_.pos < s_.end && isXmlSpace(*s_.pos)) ++s_.pos;
    if (s_.pos < s_.end || s_.more(s_.pos) != XmlScanner::kMore) break;
  }
  if (s_.pos == s_.end || *s_.pos != '<') return fail(gsi_msg::kDemNotXml);
  return true;
}

// Text up to the next markup: kept only inside an element that is read.
void DemDocument::keepText(const char* textEnd) {
  if (open_ == Element::kNone) return;
  const char* from = s_.pos;
  if (text_.empty())
    while (from < textEnd && isXmlSpace(*from)) ++from;
  const size_t room = kMaxText + 1 - std::min(text_.size(), kMaxText + 1);
  text_.append(from, std::min(room, static_cast<size_t>(textEnd - from)));
}

DemDocument::Step DemDocument::onMarkup(const Markup& m, GmlReadExtent extent) {
  // A DOCTYPE could declare entities or hide markup in its subset; no DEM
  // has one.
  if (m.doctype) return refuse(gsi_msg::kDemDoctype);
  if (m.declaration && onDeclaration(m) == Step::kRefused) return Step::kRefused;
  firstMarkup_ = false;
  switch (m.kind) {
    case Markup::kStart:
    case Markup::kEmpty:
      return onStartTag(m, extent);
    case Markup::kEnd:
      return onEndTag(m);
    case Markup::kOther:
      break;
  }
  return Step::kGoOn;
}

DemDocument::Step DemDocument::onDeclaration(const Markup& m) {
  if (!firstMarkup_) return refuse(gsi_msg::kDemBadMarkup);
  std::string_view encoding;
  if (findAttribute(m.attributes, "encoding", &encoding) && !knownEncoding(encoding))
    return refuse(gsi_msg::kDemUnknownEncoding);
  return Step::kGoOn;
}

DemDocument::Step DemDocument::onStartTag(const Markup& m, GmlReadExtent extent) {
  if (m.name == "Envelope" && !found_.envelope) return onEnvelope(m);
  if (m.name == "tupleList") return onTupleList(m, extent);
  if (m.name == "devDate" && m.kind == Markup::kStart) {
    inDevDate_ = true;
    return Step::kGoOn;
  }
  if (open_ == Element::kNone) return onElementStart(m);
  return Step::kGoOn;
}

DemDocument::Step DemDocument::onEnvelope(const Markup& m) {
  std::string_view srs;
  if (!findAttribute(m.attributes, "srsName", &srs) ||
      (srs != "fguuid:jgd2000.bl" && srs != "fguuid:jgd2011.bl" && srs != "fguuid:jgd2024.bl"))
    return refuse(gsi_msg::kDemUnknownSrs);
  found_.envelope = true;
  return Step::kGoOn;
}

DemDocument::Step DemDocument::onTupleList(const Markup& m, GmlReadExtent extent) {
  // A DEM has one tuple list, with its tuples.
  if (found_.tuples) return refuse(gsi_msg::kDemSecondTupleList);
  if (!found_.high) return refuse(gsi_msg::kDemNoGridBeforeTuples);
  // What the file is stands before its tuples, where its head ends.
  if (dem_->meshCode.empty()) return refuse(gsi_msg::kDemNoMeshCode);
  if (dem_->spacing.empty()) return refuse(gsi_msg::kDemNoType);
  if (m.kind == Markup::kEmpty) return refuse(gsi_msg::kDemEmptyTupleList);
  // A head needs no grid: a look at thousands of files makes none.
  if (extent == GmlReadExtent::kHead) return Step::kHeadRead;
  dem_->heights.resize(static_cast<size_t>(dem_->columns) * static_cast<size_t>(dem_->rows));
  dem_->kinds.resize(dem_->heights.size());
  TupleCounts counts;
  if (extent == GmlReadExtent::kWholeExact) {
    dem_->exact.resize(dem_->heights.size());
    if (!readTupleListExact(s_, dem_->columns * dem_->rows, dem_->heights.data(),
                            dem_->exact.data(), dem_->kinds.data(), &counts, reason_))
      return Step::kRefused;
  } else {
    dem_->exact.clear();
    if (!readTupleList(s_, dem_->columns * dem_->rows, dem_->heights.data(), dem_->kinds.data(),
                       &counts, reason_))
      return Step::kRefused;
  }
  dem_->count = counts.count;
  dem_->withoutValue = counts.withoutValue;
  inTupleList_ = true;
  return Step::kGoOn;
}

// A tuple list holds nothing but tuples.
DemDocument::Step DemDocument::onTupleListEnd(const Markup& m) {
  if (m.kind != Markup::kEnd || m.name != "tupleList") return refuse(gsi_msg::kDemBadTupleList);
  inTupleList_ = false;
  found_.tuples = true;
  return Step::kGoOn;
}

DemDocument::Step DemDocument::onElementStart(const Markup& m) {
  const Element element =
      inDevDate_ && m.name == "timePosition" ? Element::kSurveyDate : wantedElement(m.name);
  // The grid function follows the data in every GSI file.
  if ((element == Element::kRule || element == Element::kStart) && !found_.tuples)
    return refuse(gsi_msg::kDemGridFunctionFirst);
  if (element == Element::kNone || found_.has(element, *dem_)) return Step::kGoOn;
  open_ = element;
  openName_.assign(m.name.data(), m.name.size());
  text_.clear();
  if (element == Element::kRule) {
    std::string_view order;
    found_.order =
        findAttribute(m.attributes, "order", &order) ? std::string(order) : std::string();
  }
  // An empty element's text is empty, and it ends where it starts.
  return m.kind == Markup::kEmpty ? closeElement() : Step::kGoOn;
}

DemDocument::Step DemDocument::onEndTag(const Markup& m) {
  if (m.name == "devDate") inDevDate_ = false;
  if (open_ != Element::kNone && m.name == openName_) return closeElement();
  return Step::kGoOn;
}

DemDocument::Step DemDocument::closeElement() {
  // Longer texts are no texts of a DEM: refused, as empty ones are (but an
  // empty date, which dates nothing).
  if (text_.size() > kMaxText && open_ == Element::kSurveyDate)
    return refuse(gsi_msg::kDemBadSurveyDate);
  const std::string_view text = text_.size() > kMaxText ? std::string_view() : trimXmlSpace(text_);
  if (const char* why = takeElementText(open_, text, dem_, &found_)) return refuse(why);
  open_ = Element::kNone;
  return found_.startPoint && found_.tuples ? Step::kAllRead : Step::kGoOn;
}

// What the document told, taken together once its startPoint is read.
bool DemDocument::checkWhatWasRead() {
  if (dem_->meshCode.empty()) return fail(gsi_msg::kDemNoMeshCode);
  if (dem_->spacing.empty()) return fail(gsi_msg::kDemNoType);
  if (!found_.envelope || !found_.lowerCorner || !found_.upperCorner)
    return fail(gsi_msg::kDemNoEnvelope);
  if (!envelopeMatches(dem_->extent, found_.lowerLat, found_.lowerLon, found_.upperLat,
                       found_.upperLon))
    return fail(gsi_msg::kDemEnvelopeOffMesh);
  if (!found_.rule) return fail(gsi_msg::kDemNoRule);
  if (found_.startX >= dem_->columns || found_.startY >= dem_->rows)
    return fail(gsi_msg::kDemStartOutside);
  dem_->start = found_.startY * dem_->columns + found_.startX;
  if (dem_->count > dem_->columns * dem_->rows - dem_->start)
    return fail(gsi_msg::kDemMoreTuplesThanCells);
  return true;
}

// A document that ends before it told anything of a DEM is none.
bool DemDocument::endsEarly() {
  const bool none = dem_->meshCode.empty() && dem_->spacing.empty() && !found_.envelope &&
                    !found_.high && !found_.tuples;
  return fail(none ? gsi_msg::kDemNoDem : gsi_msg::kDemEndsEarly);
}

}  // namespace

GmlDemReader::GmlDemReader() = default;
GmlDemReader::~GmlDemReader() = default;

bool GmlDemReader::read(ByteSource& source, GmlDem* dem, std::string* reason,
                        GmlReadExtent extent) {
  scan_.start(source);
  return DemDocument(scan_, text_, dem, reason).read(extent);
}
