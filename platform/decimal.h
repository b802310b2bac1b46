// Numbers read from text the way the C library's atoi reads them: the
// converter's "-thinout" value, the batch driver's LOD and its mesh folders.
#ifndef PLATFORM_DECIMAL_H_
#define PLATFORM_DECIMAL_H_

// Skips leading white space, takes an optional sign, then the digits up to the
// first other character; no digits give 0. Values beyond the range of int
// stop at INT_MAX or INT_MIN, where atoi is undefined.
int readIntegerLikeAtoi(const char* text);

#endif  // PLATFORM_DECIMAL_H_
