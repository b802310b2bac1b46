// The converter's command line over arbitrary arguments (the input split at
// NUL bytes, as argv would hold them), checked by the properties of its
// result: the output name and the sources are the tail of the arguments, in
// order; every option value is an argument taken verbatim.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "run/options.h"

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

// Whether `value` stands in the arguments right after `option`, `offset`
// places on (the value is taken verbatim).
bool followsOption(const std::vector<std::string>& args, const std::string& option,
                   const std::string& value, size_t offset = 1) {
  for (size_t i = 0; i + offset < args.size(); ++i)
    if (args[i] == option && args[i + offset] == value) return true;
  return false;
}

bool isKnownOption(const std::string& arg) {
  return arg == "-lod" || arg == "-f" || arg == "-thinout" || arg == "-range" || arg == "-keep" ||
         arg == "-preview";
}

bool hasArgument(const std::vector<std::string>& args, const std::string& arg) {
  for (const std::string& a : args)
    if (a == arg) return true;
  return false;
}

// Whether "-jN" or "-j N" with N the decimal digits of `jobs` (leading zeros
// allowed) stands among the options.
bool spellsJobs(const std::vector<std::string>& args, int jobs) {
  auto reads = [&](const std::string& text) {
    const size_t first = text.find_first_not_of('0');
    return first != std::string::npos && text.substr(first) == std::to_string(jobs);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-j" && i + 1 < args.size() && reads(args[i + 1])) return true;
    if (args[i].size() > 2 && args[i].compare(0, 2, "-j") == 0 && reads(args[i].substr(2)))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = splitArguments(data, size);
  CommandLine got = parseCommandLine(args);
  if (args.size() < 2) {
    FUZZ_CHECK(got.status == CommandLineStatus::kUsage);
    return 0;
  }
  FUZZ_CHECK(got.status != CommandLineStatus::kUsage);
  if (got.status == CommandLineStatus::kUnknownOption) {
    FUZZ_CHECK(!got.offending.empty() && got.offending[0] == '-');
    FUZZ_CHECK(!isKnownOption(got.offending) && hasArgument(args, got.offending));
    FUZZ_CHECK(got.offending.compare(0, 2, "-j") != 0);
    return 0;
  }
  // With no argument that does not begin with "-", there is no output name.
  bool anyName = false;
  for (const std::string& a : args) anyName = anyName || a.empty() || a[0] != '-';
  if (!anyName) FUZZ_CHECK(got.status == CommandLineStatus::kArgumentError);
  if (got.status == CommandLineStatus::kArgumentError) return 0;

  // The output name and every source argument come back once, in order: they
  // are the tail of the arguments, and the name is no option.
  const size_t tail = got.sourceArguments.size() + 1;
  FUZZ_CHECK(tail <= args.size());
  FUZZ_CHECK(got.outputName == args[args.size() - tail]);
  FUZZ_CHECK(got.outputName.empty() || got.outputName[0] != '-');
  FUZZ_CHECK(got.sourceArguments ==
             std::vector<std::string>(args.end() - static_cast<long>(tail) + 1, args.end()));
  const std::vector<std::string> options(args.begin(), args.end() - static_cast<long>(tail));

  // Every value is taken verbatim from the argument after its option.
  const ConverterOptions& o = got.options;
  FUZZ_CHECK(o.lodText == "Auto" || followsOption(options, "-lod", o.lodText));
  if (o.hasFileList) FUZZ_CHECK(followsOption(options, "-f", o.fileList));
  FUZZ_CHECK(o.thinoutText == "1" || followsOption(options, "-thinout", o.thinoutText));
  // A value may itself read "-keep"; the first argument is always an option.
  if (o.keepRaw) FUZZ_CHECK(hasArgument(options, "-keep"));
  if (o.fixedBounds) FUZZ_CHECK(hasArgument(options, "-range"));
  if (!options.empty() && options[0] == "-keep") FUZZ_CHECK(o.keepRaw);
  if (!options.empty() && options[0] == "-range") FUZZ_CHECK(o.fixedBounds);
  if (!options.empty() && options[0] == "-f") FUZZ_CHECK(o.hasFileList);
  if (!o.fixedBounds) {
    DestinationBounds initial;
    FUZZ_CHECK(got.bounds.north == initial.north && got.bounds.south == initial.south &&
               got.bounds.west == initial.west && got.bounds.east == initial.east);
  }
  if (o.hasPreview) FUZZ_CHECK(followsOption(options, "-preview", o.previewFile));
  if (o.jobs != 0) FUZZ_CHECK(o.jobs >= 1 && o.jobs <= kMostJobs && spellsJobs(options, o.jobs));
  const bool goodStep = o.thinout >= 1 && o.thinout <= 200;
  const bool goodPreview = !o.hasPreview || isPreviewFileName(o.previewFile);
  FUZZ_CHECK(got.status == (!goodStep      ? CommandLineStatus::kInvalidThinout
                            : !goodPreview ? CommandLineStatus::kInvalidPreviewName
                                           : CommandLineStatus::kOk));
  if (!goodStep) FUZZ_CHECK(got.offending == o.thinoutText);
  if (goodStep && !goodPreview) FUZZ_CHECK(got.offending == o.previewFile);
  return 0;
}
