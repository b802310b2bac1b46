// The wide vector instructions that a few hot loops (a GML tuple list, a
// ".mem" row) take where the processor has them: AVX-512 F, BW, VL and VBMI,
// on x86-64 since Ice Lake and Zen 4. Each such loop has its wide form in a
// file of its own (*_avx512.cpp) beside its portable one, and one function
// that gives the form to take; its tests hold the two to the same results.
// The build leaves the wide forms out with KAVROLT_WIDE_VECTORS off (CMake
// defines it 0 or 1), and then no part of the program holds an AVX-512
// instruction. The portable forms serve other processors and valgrind
// (which emulates no AVX-512 and says so through CPUID).
#ifndef PLATFORM_CPU_FEATURES_H_
#define PLATFORM_CPU_FEATURES_H_

#if KAVROLT_WIDE_VECTORS
// The wide loops are built for these instructions alone, function by
// function, so that the rest of the program runs on any x86-64.
#define WIDE_VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
#endif

// Whether this processor and its operating system run the wide loops, in a
// build that has them; asked once, then kept.
bool hasWideVectors();

#endif  // PLATFORM_CPU_FEATURES_H_
