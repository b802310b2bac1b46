// Text read eight bytes at a time, as the two grid decoders do (.mem rows,
// GML tuples): a word holds text with its first byte lowest, on any machine,
// so that "the byte at i" is always bits 8i to 8i + 7.
#ifndef CONVERTER_WORDS_WORDS_H_
#define CONVERTER_WORDS_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes from `p`, p[0] lowest: one load, turned round on a big-endian
// host (Windows and the x86 and ARM hosts the programs build on are all
// little-endian; MSVC knows no other).
template <typename Word>
inline uint64_t loadLittle(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  Word turned = 0;
  for (size_t i = 0; i < sizeof word; ++i)
    turned |= static_cast<Word>((word >> (8 * i)) & 0xff) << (8 * (sizeof word - 1 - i));
  word = turned;
#endif
  return word;
}

inline uint64_t load64(const char* p) {
  return loadLittle<uint64_t>(p);
}
inline uint64_t load32(const char* p) {
  return loadLittle<uint32_t>(p);
}
inline uint64_t load16(const char* p) {
  return loadLittle<uint16_t>(p);
}

// `value` (0 to 255) in every byte.
constexpr uint64_t eachByte(uint64_t value) {
  return 0x0101010101010101u * value;
}

// Digits as numbers 0 to 15, one a byte, the earlier digit in the lower
// byte: each pair a, b (bytes 2k and 2k + 1) folded to 10 a + b in byte 2k,
// byte 2k + 1 cleared. No byte carries into the next (at most 165). For a
// word of 32 or of 64 bits.
template <typename Word>
constexpr Word foldDigitPairs(Word digits) {
  static_assert(Word(~Word{0}) > 0 && sizeof(Word) >= 4, "an unsigned word of 4 or 8 bytes");
  // The same sum two ways: each is what compilers make the fewest
  // instructions of for its width (callgrind over bench/run's data).
  if constexpr (sizeof(Word) == 4)
    return (digits * Word{(10u << 8) + 1} >> 8) & Word{0x00FF00FFu};
  else
    return (digits * 10 + (digits >> 8)) & static_cast<Word>(0x00FF00FF00FF00FFu);
}

// Folded pairs, one a 16-bit lane, the earlier in the lower lane: lane 1
// becomes 100 x lane 0 + lane 1 (and lane 3 100 x lane 2 + lane 3), the
// numbers of four digits each (at most 16665: no lane carries). Lanes 0 and
// 2 are left holding nothing of use.
template <typename Word>
constexpr Word foldPairsOfPairs(Word pairs) {
  static_assert(Word(~Word{0}) > 0 && sizeof(Word) >= 4, "an unsigned word of 4 or 8 bytes");
  return pairs * Word{(100u << 16) + 1};
}

#endif  // CONVERTER_WORDS_WORDS_H_
