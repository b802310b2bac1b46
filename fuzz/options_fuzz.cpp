// The converter's command line over arbitrary arguments (the input split at
// NUL bytes, as argv would hold them), compared with a plain walk of the
// rules: options while an argument begins with "-", each taking its values
// whatever they hold; then the output name; then the sources.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "options.h"

namespace {

std::vector<std::string> splitArguments(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  if (size == 0) return args;
  const char* text = reinterpret_cast<const char*>(data);
  size_t start = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\0') {
      args.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return args;
}

int valueCount(const std::string& name) {
  if (name == "-lod" || name == "-f" || name == "-thinout") return 1;
  if (name == "-range") return 4;
  if (name == "-keep") return 0;
  return -1;
}

bool sameNumber(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = splitArguments(data, size);
  CommandLine got = parseCommandLine(args);

  if (args.size() < 2) {
    FUZZ_CHECK(got.status == CommandLineStatus::kUsage);
    return 0;
  }
  ConverterOptions options;
  DestinationBounds bounds;
  size_t i = 0;
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    int count = valueCount(args[i]);
    if (count < 0) {
      FUZZ_CHECK(got.status == CommandLineStatus::kUnknownOption);
      FUZZ_CHECK(got.offending == args[i]);
      return 0;
    }
    if (i + static_cast<size_t>(count) >= args.size()) {
      FUZZ_CHECK(got.status == CommandLineStatus::kArgumentError);
      return 0;
    }
    const std::string* v = &args[i + 1];
    if (args[i] == "-lod") {
      options.lodText = v[0];
    } else if (args[i] == "-f") {
      options.hasFileList = true;
      options.fileList = v[0];
    } else if (args[i] == "-thinout") {
      long long n = std::strtoll(v[0].c_str(), nullptr, 10);
      options.thinout = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
      options.thinoutText = v[0];
    } else if (args[i] == "-range") {
      bounds.north = std::atof(v[0].c_str());
      bounds.south = std::atof(v[1].c_str());
      bounds.east = std::atof(v[2].c_str());
      bounds.west = std::atof(v[3].c_str());
      options.fixedBounds = true;
    } else {
      options.keepRaw = true;
    }
    i += static_cast<size_t>(count);
  }
  if (i == args.size()) {
    FUZZ_CHECK(got.status == CommandLineStatus::kArgumentError);
    return 0;
  }
  bool goodStep = options.thinout >= 1 && options.thinout <= 200;
  FUZZ_CHECK(got.status ==
             (goodStep ? CommandLineStatus::kOk : CommandLineStatus::kInvalidThinout));
  if (!goodStep) FUZZ_CHECK(got.offending == options.thinoutText);
  FUZZ_CHECK(got.outputName == args[i]);
  FUZZ_CHECK(got.sourceArguments == std::vector<std::string>(args.begin() + i + 1, args.end()));
  FUZZ_CHECK(got.options.lodText == options.lodText);
  FUZZ_CHECK(got.options.hasFileList == options.hasFileList);
  FUZZ_CHECK(got.options.fileList == options.fileList);
  FUZZ_CHECK(got.options.thinout == options.thinout);
  FUZZ_CHECK(got.options.keepRaw == options.keepRaw);
  FUZZ_CHECK(got.options.fixedBounds == options.fixedBounds);
  FUZZ_CHECK(sameNumber(got.bounds.north, bounds.north));
  FUZZ_CHECK(sameNumber(got.bounds.south, bounds.south));
  FUZZ_CHECK(sameNumber(got.bounds.east, bounds.east));
  FUZZ_CHECK(sameNumber(got.bounds.west, bounds.west));
  return 0;
}
