#include "cpu_features.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The processor's flags as Linux lists them (it lists the AVX-512 ones only
// where it saves the 512-bit registers); empty without /proc/cpuinfo.
std::set<std::string> listedFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string flag; words >> flag;) flags.insert(flag);
    break;
  }
  return flags;
}

// A build with the wide forms finds the instructions where the processor
// has them, and a build without them never does.
TEST(HasWideVectors, AsTheSystemListsTheProcessor) {
  const std::set<std::string> flags = listedFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
  bool listed = true;
  for (const char* flag : {"avx512f", "avx512bw", "avx512vl", "avx512vbmi", "bmi2"})
    listed &= flags.count(flag) == 1;
#if KAVROLT_WIDE_VECTORS
  EXPECT_EQ(hasWideVectors(), listed);
#else
  EXPECT_FALSE(hasWideVectors());
#endif
}

}  // namespace
