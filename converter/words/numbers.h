// Numbers more than one part of the converter computes with.
#ifndef CONVERTER_WORDS_NUMBERS_H_
#define CONVERTER_WORDS_NUMBERS_H_

// The double nearest to pi.
inline constexpr double kPi = 3.141592653589793;

#endif  // CONVERTER_WORDS_NUMBERS_H_
