// The wide vector instructions that a few hot loops (a GML tuple list, a
// ".mem" row) take where the processor has them: AVX-512 F, BW, VL and VBMI,
// on x86-64 since Ice Lake and Zen 4. Each such loop keeps its portable form
// beside the wide one, for other processors and for valgrind (which emulates
// no AVX-512 and says so), and its tests hold the two to the same results.
#ifndef PLATFORM_CPU_FEATURES_H_
#define PLATFORM_CPU_FEATURES_H_

#if defined(__x86_64__) && defined(__GNUC__)
// The wide loops are built for these instructions alone, function by
// function, so that the rest of the program runs on any x86-64.
#define HAS_WIDE_VECTOR_BUILD 1
#define WIDE_VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
#else
#define HAS_WIDE_VECTOR_BUILD 0
#endif

// Whether this processor and its operating system run the wide loops; asked
// once, then kept.
bool hasWideVectors();

#endif  // PLATFORM_CPU_FEATURES_H_
