// Text read eight bytes at a time, as the two grid decoders do (.mem rows,
// GML tuples): a word holds text with its first byte lowest, on any machine,
// so that "the byte at i" is always bits 8i to 8i + 7.
#ifndef CONVERTER_WORDS_WORDS_H_
#define CONVERTER_WORDS_WORDS_H_

#include <cstdint>

// The bytes from `p`, p[0] lowest. Compilers make one load of each on a
// little-endian machine.
inline uint64_t load64(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24 |
         uint64_t{b[4]} << 32 | uint64_t{b[5]} << 40 | uint64_t{b[6]} << 48 | uint64_t{b[7]} << 56;
}

inline uint64_t load32(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return uint64_t{b[0]} | uint64_t{b[1]} << 8 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 24;
}

inline uint64_t load16(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return uint64_t{b[0]} | uint64_t{b[1]} << 8;
}

// `value` (0 to 255) in every byte.
constexpr uint64_t eachByte(uint64_t value) {
  return 0x0101010101010101u * value;
}

// Digits as numbers 0 to 15, one a byte, the earlier digit in the lower
// byte: each pair a, b (bytes 2k and 2k + 1) folded to 10 a + b in byte 2k,
// byte 2k + 1 cleared. No byte carries into the next (at most 165).
constexpr uint64_t foldDigitPairs(uint64_t digits) {
  return (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
}

// Folded pairs, one a 16-bit lane, the earlier in the lower lane: lane 1
// becomes 100 x lane 0 + lane 1 and lane 3 100 x lane 2 + lane 3, the numbers
// of four digits each (at most 16665: no lane carries). Lanes 0 and 2 are
// left holding nothing of use.
constexpr uint64_t foldPairsOfPairs(uint64_t pairs) {
  return pairs * ((100u << 16) + 1);
}

#endif  // CONVERTER_WORDS_WORDS_H_
