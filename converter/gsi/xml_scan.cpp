#include "xml_scan.h"

#include <algorithm>
#include <cstring>

#include "dem_messages.h"

namespace {

// "<" and then these open a comment or character data.
constexpr std::string_view kCommentOpen = "!--";
constexpr std::string_view kCdataOpen = "![CDATA[";
// Enough after "<" to tell a comment or character data from a tag.
constexpr size_t kLongestOpen = std::max(kCommentOpen.size(), kCdataOpen.size());

bool startsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// The ">" that ends a tag from `p` on, outside quoted attribute values;
// `end` when there is none before it.
const char* tagEnd(const char* p, const char* end) {
  char quote = 0;
  for (; p < end; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '>') {
      break;
    }
  }
  return p;
}

// "?...?" between "<" and ">": the XML declaration is told apart, any other
// processing instruction is passed over.
void readProcessingInstruction(std::string_view inner, Markup* m) {
  inner.remove_prefix(1);
  if (!inner.empty() && inner.back() == '?') inner.remove_suffix(1);
  m->declaration = inner.size() >= 3 && inner.substr(0, 3) == "xml" &&
                   (inner.size() == 3 || isXmlSpace(inner[3]));
  if (m->declaration) m->attributes = inner.substr(3);
}

// A start, end or empty-element tag between "<" and ">": its local name and
// the text after it. Nullptr, or why it is no tag.
const char* readElementTag(std::string_view inner, Markup* m) {
  m->kind = Markup::kStart;
  if (!inner.empty() && inner[0] == '/') {
    m->kind = Markup::kEnd;
    inner.remove_prefix(1);
  } else if (!inner.empty() && inner.back() == '/') {
    m->kind = Markup::kEmpty;
    inner.remove_suffix(1);
  }
  size_t nameEnd = 0;
  while (nameEnd < inner.size() && !isXmlSpace(inner[nameEnd])) ++nameEnd;
  m->name = inner.substr(0, nameEnd);
  m->attributes = inner.substr(nameEnd);
  const size_t colon = m->name.rfind(':');
  if (colon != std::string_view::npos) m->name.remove_prefix(colon + 1);
  return m->name.empty() ? gsi_msg::kDemBadMarkup : nullptr;
}

}  // namespace

std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool findAttribute(std::string_view attributes, std::string_view name, std::string_view* value) {
  size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && isXmlSpace(attributes[i])) ++i;
    size_t nameStart = i;
    while (i < attributes.size() && attributes[i] != '=' && !isXmlSpace(attributes[i])) ++i;
    std::string_view attribute = attributes.substr(nameStart, i - nameStart);
    while (i < attributes.size() && isXmlSpace(attributes[i])) ++i;
    if (i >= attributes.size() || attributes[i] != '=') return false;
    ++i;
    while (i < attributes.size() && isXmlSpace(attributes[i])) ++i;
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

XmlScanner::XmlScanner() = default;

void XmlScanner::start(ByteSource& source) {
  // Made at the first document, not with the scanner: a run of .mem files
  // never reads one. Only the bytes up to the window's end and its slack
  // are ever looked at, each written first.
  if (!buffer_) buffer_.reset(new char[kBufferSize + kSlack]);
  source_ = &source;
  pos = end = buffer_.get();
  atEnd = false;
  std::memset(buffer_.get(), 0, kSlack);
}

XmlScanner::More XmlScanner::more(const char* from) {
  char* buffer = buffer_.get();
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
    size_t n = source_->read(buffer + kept, kBufferSize - kept);
    if (n == 0) {
      atEnd = true;
      result = kEnd;
    }
    end += n;
  }
  // Past a window that shrank stand the bytes of the one before.
  std::memset(buffer + (end - buffer), 0, kSlack);
  return result;
}

XmlScanner::MarkupRead XmlScanner::readMarkup(Markup* m, const char** after, const char** why) {
  for (;;) {
    if (static_cast<size_t>(end - pos) <= kLongestOpen && !atEnd) {
      more(pos);
      continue;
    }
    const std::string_view head(pos + 1, static_cast<size_t>(end - pos - 1));
    if (startsWith(head, kCommentOpen))
      return skipPast(pos + 1 + kCommentOpen.size(), "-->", after);
    if (startsWith(head, kCdataOpen)) return skipPast(pos + 1 + kCdataOpen.size(), "]]>", after);
    const char* close = tagEnd(pos + 1, end);
    if (close == end) {
      const More result = more(pos);
      if (result == kEnd) return MarkupRead::kDocumentEnded;
      if (result == kFull) {
        *why = gsi_msg::kDemTagTooLong;
        return MarkupRead::kRefused;
      }
      continue;
    }
    *after = close + 1;
    const std::string_view inner(pos + 1, static_cast<size_t>(close - pos - 1));
    if (!inner.empty() && inner[0] == '?') {
      readProcessingInstruction(inner, m);
      return MarkupRead::kRead;
    }
    if (!inner.empty() && inner[0] == '!') {
      m->doctype = true;
      return MarkupRead::kRead;
    }
    *why = readElementTag(inner, m);
    return *why ? MarkupRead::kRefused : MarkupRead::kRead;
  }
}

// Comments and character data may be long: they are skipped, keeping only
// what could be the start of the terminator.
XmlScanner::MarkupRead XmlScanner::skipPast(const char* from, std::string_view terminator,
                                            const char** after) {
  for (;;) {
    const std::string_view rest(from, static_cast<size_t>(end - from));
    const size_t found = rest.find(terminator);
    if (found != std::string_view::npos) {
      *after = from + found + terminator.size();
      return MarkupRead::kRead;
    }
    const size_t keep = std::min(rest.size(), terminator.size() - 1);
    if (more(end - keep) != kMore) return MarkupRead::kDocumentEnded;
    from = pos;
  }
}
