// The XML of a GML document as the DEM reader walks it: a window of the
// document in a buffer, refilled from a ByteSource in blocks, and the markup
// found in it. Only what a GSI file holds is told apart: start, end and
// empty-element tags with their local names, the XML declaration, comments
// and character data (skipped whole, however long). A DOCTYPE is reported as
// such; DEM files have none.
#ifndef CONVERTER_GSI_XML_SCAN_H_
#define CONVERTER_GSI_XML_SCAN_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "byte_source.h"

// XML's white space, looked up in one step: it is tested at every tuple.
struct XmlSpaces {
  bool table[256] = {};
  constexpr XmlSpaces() {
    for (unsigned char c : {' ', '\n', '\r', '\t'}) table[c] = true;
  }
};
inline constexpr XmlSpaces kXmlSpaces;

inline bool isXmlSpace(char c) {
  return kXmlSpaces.table[static_cast<unsigned char>(c)];
}

std::string_view trimXmlSpace(std::string_view text);

// A piece of markup.
struct Markup {
  enum Kind { kStart, kEnd, kEmpty, kOther } kind = kOther;
  std::string_view name;        // local name, without a namespace prefix
  std::string_view attributes;  // the text after the name
  bool declaration = false;     // <?xml ...?>
  bool doctype = false;         // <!DOCTYPE ...>
};

// The value of the attribute whose local name is `name`, in the text of a tag
// after its name.
bool findAttribute(std::string_view attributes, std::string_view name, std::string_view* value);

class XmlScanner {
 public:
  // Large enough for a whole 5 m file (about 0.6 MB) in three reads. A tuple
  // or a tag must fit in it whole.
  static constexpr size_t kBufferSize = 256 * 1024;
  // Bytes after the data, zeroed at every refill. The first is the NUL that
  // ends every scan of the window; the rest let the tuple list's fast path
  // read whole words from any place up to the data's end without asking
  // where it lies (tuple_list.cpp: a TYPE compared as two 8-byte words, a
  // height read as one, a static_assert there holding them to this size).
  // No read goes past them.
  static constexpr size_t kSlack = 16;
  static_assert(kSlack >= 1, "the NUL after the window");

  enum More { kMore, kEnd, kFull };

  XmlScanner();

  // From the first byte of `source` on; nothing is read yet.
  void start(ByteSource& source);

  // The window [pos, end), kSlack zeroed bytes after it.
  const char* pos = nullptr;
  const char* end = nullptr;
  bool atEnd = false;  // the source gave all it has

  // Keeps [from, end) at the buffer's start, where pos then stands, and
  // reads on after it. Pointers into the buffer other than pos and end are
  // stale after it. kFull when the buffer held nothing but [from, end).
  More more(const char* from);

  // What reading a markup came to: the markup read; the document ended
  // before the markup did; or the markup refused, with why.
  enum class MarkupRead { kRead, kDocumentEnded, kRefused };

  // Reads the markup at pos ("<"), whole in the buffer, and the pointer just
  // after it. Comments and character data are skipped as kOther. When
  // refused, *why says why the document cannot be read.
  MarkupRead readMarkup(Markup* m, const char** after, const char** why);

 private:
  // Reads past the terminator of a comment or character data whose text
  // begins at `from`: kRead or kDocumentEnded.
  MarkupRead skipPast(const char* from, std::string_view terminator, const char** after);

  ByteSource* source_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

#endif  // CONVERTER_GSI_XML_SCAN_H_
