/*
 * Turns the command line into a BatchArguments and shares processors out among converters.
 * parseBatchArguments resets the result to its defaults, reads the LOD, then walks the remaining
 * arguments. Digits pass allDigits before jobsFromDigits, which does no checking of its own. After
 * a refusal, `arguments` still holds whatever was read before it.
 */
#include "batch_arguments.h"

#include <cstring>

#include "platform/decimal.h"

namespace {

bool allDigits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// The value of a text of digits, held at kMostJobs + 1 once it is larger, so
// that no count of digits overflows.
int jobsFromDigits(const char* digits) {
  int value = 0;
  for (; *digits != '\0'; ++digits) {
    value = value * 10 + (*digits - '0');
    // Checked after each digit, so value is at most 64 before it is multiplied: "999" goes 9, 99
    // and returns 65, which parseBatchArguments refuses.
    if (value > kMostJobs) return kMostJobs + 1;
  }
  return value;
}

}  // namespace

bool parseBatchArguments(int argc, const char* const* argv, int processors,
                         BatchArguments* arguments, std::string* refused) {
  *arguments = BatchArguments();
  if (argc > 1) arguments->lod = readIntegerLikeAtoi(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "-preview") == 0) arguments->preview = true;
    if (std::strncmp(argument, "-j", 2) != 0) continue;
    const char* glued = argument + 2;
    std::string spelled = argument;
    int jobs;
    if (*glued != '\0') {
      if (!allDigits(glued)) {
        *refused = spelled;
        return false;
      }
      jobs = jobsFromDigits(glued);
    } else if (i + 1 < argc && allDigits(argv[i + 1])) {
      // Advancing i consumes the number, so the loop does not read it again.
      jobs = jobsFromDigits(argv[++i]);
      spelled = spelled + " " + argv[i];
    } else {
      jobs = processors < 1 ? 1 : processors > kMostJobs ? kMostJobs : processors;
    }
    if (jobs < 1 || jobs > kMostJobs) {
      *refused = spelled;
      return false;
    }
    arguments->jobs = jobs;
  }
  return true;
}

int converterJobs(int meshesAtOnce, int processors) {
  // Division rounds down: 8 processors over 3 meshes give 2 each; 2 over 4 give 0, raised to 1.
  const int shared = processors / (meshesAtOnce < 1 ? 1 : meshesAtOnce);
  return shared < 1 ? 1 : shared > kMostJobs ? kMostJobs : shared;
}
