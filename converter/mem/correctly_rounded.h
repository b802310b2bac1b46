// sin, cos and atan rounded correctly to the nearest double, computed with the
// basic operations of IEEE 754 double precision alone (+, -, *, / and sqrt,
// each of which every system rounds the same way).
//
// The C libraries' own functions are within one unit in the last place, but
// not the same unit: of the datum shifts of Japan's mesh corners, the Linux
// build (glibc) and the Windows build (mingw-w64's sin and cos, the C
// runtime's atan) disagreed in the last bit of about one in sixteen. The
// control file prints these values with 16 decimals, so the same sources gave
// two different files. With these functions every system writes the same
// bytes. sqrt needs no such help: IEEE 754 rounds it correctly everywhere.
//
// Method: double-double arithmetic (about 104 bits) and one rounding at the
// end. sin and cos reduce the argument by a multiple of pi/2 held to 159 bits;
// both functions then start from the nearest of the points j/64, whose values
// a table holds, and add a short series. The table is computed at the first
// call (about 0.2 ms) by the plain series, so the code holds no constants but
// pi/2. A call takes about 150 ns, twenty times the C library's; the datum
// shift of one source's four corners makes sixty of them.
//
// The result is the correctly rounded value except where the true value lies
// within about 2^-100 of a halfway point between two doubles, which no
// argument is known to do; even there it is the same on every system. This
// holds only where each operation is rounded once to double: no fused
// multiply-add (-ffp-contract=off; MSVC's /fp:precise) and no x87 extended
// precision (x86-64 uses SSE2).
#ifndef CONVERTER_MEM_CORRECTLY_ROUNDED_H_
#define CONVERTER_MEM_CORRECTLY_ROUNDED_H_

namespace cr {

// Angles in radians. Beyond 2^26 radians (ten million turns, far from any
// angle of the data) sin and cos fall back on the C library's.
double sin(double x);
double cos(double x);
double atan(double x);

}  // namespace cr

#endif  // CONVERTER_MEM_CORRECTLY_ROUNDED_H_
