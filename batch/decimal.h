// Numbers read from text the way the C library's atoi reads them.
#ifndef BATCH_DECIMAL_H_
#define BATCH_DECIMAL_H_

// Skips leading white space, takes an optional sign, then the digits up to the
// first other character; no digits give 0. Values beyond the range of int
// stop at INT_MAX or INT_MIN instead of wrapping.
int readIntegerLikeAtoi(const char* text);

#endif  // BATCH_DECIMAL_H_
