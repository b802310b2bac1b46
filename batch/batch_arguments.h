// sildowe's command line: "sildowe [LOD] [-j N] [-preview]". The first argument is the
// LOD whatever it holds ("sildowe -j 4" is LOD 0, as "-j" reads as no
// number); after it come the options, and arguments that are none of them are
// left alone.
#ifndef BATCH_BATCH_ARGUMENTS_H_
#define BATCH_BATCH_ARGUMENTS_H_

#include <string>

// Conversions at once: with more, Windows could not wait for all of them in
// one call (WaitForMultipleObjects takes 64 handles).
inline constexpr int kMostJobs = 64;

struct BatchArguments {
  int lod = 8;
  int jobs = 1;          // meshes converted at once; 1 is the one-at-a-time run
  bool preview = false;  // each conversion draws M.png beside M.bgl
};

// Reads the arguments after the program name. "-j N" takes N when the next
// argument is all digits, "-jN" the digits glued to it; "-j" followed by
// nothing or by anything else takes `processors` (within 1 to kMostJobs), and
// that next argument is then read as an argument of its own. Of several "-j"
// the last counts. "-preview" (exactly so) asks for the previews. False, with the offending text in
// `refused`, for a number of 0 or above kMostJobs and for "-j" glued to anything but digits
// ("-jx").
bool parseBatchArguments(int argc, const char* const* argv, int processors,
                         BatchArguments* arguments, std::string* refused);

// The "-j" each converter gets when `meshesAtOnce` conversions run side by
// side: the processors shared out, at least 1, so that a batch never runs
// more decoding threads than there are processors.
int converterJobs(int meshesAtOnce, int processors);

#endif  // BATCH_BATCH_ARGUMENTS_H_
