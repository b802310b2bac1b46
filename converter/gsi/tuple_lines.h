// The tuple list's fast path, inside the GSI library (tuple_list.cpp, its wide
// form in tuple_list_avx512.cpp, and their tests): runs of lines of the usual
// form, one TYPE and one VALUE form after another, as the GSI writes nearly
// every tuple of a file:
//   地表面,145.30 CR LF
// (or LF alone, as a copy that had its line ends changed has them). Such a
// run, TYPE, k whole-metre digits and line end alike, has lines of one length.
// Its portable form reads a line a word at a time; its wide form takes whole
// blocks of lines at once with AVX-512 and leaves the rest to the portable
// one. Every other tuple is read the plain way (parseHeight's).
#ifndef CONVERTER_GSI_TUPLE_LINES_H_
#define CONVERTER_GSI_TUPLE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cell_kind.h"
#include "words/words.h"
#include "xml_scan.h"

struct TupleCounts;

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
// beyond it: a TYPE compared from there (LastType::kBytes), a VALUE's word.
// Both must lie within the scanner's zeroed slack.
static_assert(XmlScanner::kSlack >= LastType::kBytes && XmlScanner::kSlack >= 8,
              "the tuple list's word reads past the data must stay within the slack");

// The place of every byte of m lines of one run in a block of 64 bytes, for
// the wide form: a run of lines of one TYPE and k whole-metre digits has one
// length, S = the TYPE's bytes (comma included) + k + 3 + the line end's, so
// the m = 64 / S lines (at most 8) from a line's start lie at fixed places.
// Those bytes xor `pattern` (the TYPE, digits "0", the point, the line end) must
// be at most `limit` (0 where the line has a fixed byte, 9 where a digit, 255
// after the last line): one compare checks the m lines whole. `gather` then
// brings each line's digits to 8 bytes of their own (bytes 8j to 8j + 7 for
// line j: four whole-metre digits, zeros before short ones, and the first
// decimal).
struct WideLineForm {
  alignas(64) uint8_t pattern[64];
  alignas(64) uint8_t limit[64];
  alignas(64) uint8_t gather[64];
  uint64_t gathered = 0;  // the bytes of `gather` that take a digit
  unsigned lines = 0;     // m
  unsigned length = 0;    // S
};

// The wide forms of the TYPE of the run, made as runs of each k and line end
// first come; one for each tuple list read. Only the wide form makes them.
class WideLineForms {
 public:
  const WideLineForm& form(const LastType& type, unsigned k, unsigned endBytes);

 private:
  void make(unsigned k, unsigned endBytes, WideLineForm* f) const;

  size_t length_ = 0;
  uint64_t words_[2] = {0, 0};
  bool made_[2][5] = {};
  WideLineForm forms_[2][5];
};

// Whole lines of the usual form with k (1 to 4) whole-metre digits and a
// line end of `endBytes` (2: CR LF, 1: LF) from `p`, a TYPE of `type` there,
// before `end` (the window's end): their heights to heights[*count] on, at
// most up to `cells`. The pointer after the last line taken; `p` when the
// first is none.
using UsualLinesReader = const char* (*)(unsigned k, unsigned endBytes, const char* p,
                                         const char* end, const LastType& type,
                                         WideLineForms* forms, int16_t* heights, int cells,
                                         int* count);
const char* readUsualLinesPortable(unsigned k, unsigned endBytes, const char* p, const char* end,
                                   const LastType& type, WideLineForms* forms, int16_t* heights,
                                   int cells, int* count);
#if KAVROLT_WIDE_VECTORS
const char* readUsualLinesWide(unsigned k, unsigned endBytes, const char* p, const char* end,
                               const LastType& type, WideLineForms* forms, int16_t* heights,
                               int cells, int* count);
#endif

// The form for this processor: the wide one where the build has it and the
// processor runs it (hasWideVectors()), else the portable one. Asked for each
// tuple list; the processor is asked once.
UsualLinesReader usualLinesReader();

// readTupleList with the runs of usual lines read by `lines`.
bool readTupleListWith(UsualLinesReader lines, XmlScanner& scan, int cells, int16_t* heights,
                       uint8_t* kinds, TupleCounts* counts, std::string* reason);

#endif  // CONVERTER_GSI_TUPLE_LINES_H_
