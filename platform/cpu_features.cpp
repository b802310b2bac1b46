#include "cpu_features.h"

bool hasWideVectors() {
#if KAVROLT_WIDE_VECTORS
  // The compiler's check asks the operating system too (XGETBV): it must
  // save the 512-bit registers across a switch of threads.
  static const bool wide = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
  return wide;
#else
  return false;
#endif
}
