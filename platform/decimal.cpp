/*
 * Parses a decimal int in one pass, accumulating in a wider type and clamping as it goes.
 */
#include "decimal.h"

#include <climits>

int readIntegerLikeAtoi(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Held at 2147483648 after each digit, the value cannot overflow however many follow, and
    // INT_MIN still comes out exact.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
