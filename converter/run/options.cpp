#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/ansi_text.h"
#include "platform/decimal.h"

double readRealLikeAtof(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

bool isPreviewFileName(const std::string& name) {
  // The "." found by a scan of whole characters, so that a double-byte
  // character whose second byte looks like ASCII never passes for it.
  const std::string_view extension = ".png";
  const size_t dot = findLastCharacter(name, ".");
  if (dot == std::string::npos || name.size() - dot != extension.size()) return false;
  for (size_t i = 1; i < extension.size(); ++i)
    if ((name[dot + i] | 0x20) != extension[i]) return false;
  return true;
}

namespace {

// "-j"'s number: digits only, nothing around them, 1 to kMostJobs; 0 for
// anything else.
int jobsFromText(const std::string& text) {
  if (text.empty()) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Held just above the limit, so that no count of digits overflows.
    value = std::min(value * 10 + (c - '0'), kMostJobs + 1);
  }
  return value <= kMostJobs ? value : 0;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  if (args.size() < 2) {
    result.status = CommandLineStatus::kUsage;
    return result;
  }
  ConverterOptions& options = result.options;
  size_t i = 0;
  auto valuesLeft = [&](size_t count) { return args.size() - (i + 1) >= count; };
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    const std::string& name = args[i];
    size_t count;
    if (name.compare(0, 2, "-j") == 0) {
      // "-j N", or the number glued to it: "-j4".
      const bool glued = name.size() > 2;
      if (!glued && !valuesLeft(1)) {
        result.status = CommandLineStatus::kArgumentError;
        return result;
      }
      options.jobs = jobsFromText(glued ? name.substr(2) : args[i + 1]);
      if (options.jobs == 0) {
        result.status = CommandLineStatus::kArgumentError;
        return result;
      }
      i += glued ? 0 : 1;
      continue;
    }
    if (name == "-lod" || name == "-f" || name == "-thinout" || name == "-preview" ||
        name == "-geotiff") {
      count = 1;
    } else if (name == "-range") {
      count = 4;
    } else if (name == "-keep" || name == "-notools") {
      count = 0;
    } else {
      result.status = CommandLineStatus::kUnknownOption;
      result.offending = name;
      return result;
    }
    if (!valuesLeft(count)) {
      result.status = CommandLineStatus::kArgumentError;
      return result;
    }
    if (name == "-lod") {
      options.lodText = args[i + 1];
    } else if (name == "-f") {
      options.hasFileList = true;
      options.fileList = args[i + 1];
    } else if (name == "-thinout") {
      options.thinoutText = args[i + 1];
      options.thinout = readIntegerLikeAtoi(args[i + 1].c_str());
    } else if (name == "-preview") {
      options.hasPreview = true;
      options.previewFile = args[i + 1];
    } else if (name == "-geotiff") {
      options.hasGeoTiff = true;
      options.geoTiffFolder = args[i + 1];
    } else if (name == "-range") {
      result.bounds.north = readRealLikeAtof(args[i + 1]);
      result.bounds.south = readRealLikeAtof(args[i + 2]);
      result.bounds.east = readRealLikeAtof(args[i + 3]);
      result.bounds.west = readRealLikeAtof(args[i + 4]);
      options.fixedBounds = true;
    } else if (name == "-notools") {
      options.noTools = true;
    } else {
      options.keepRaw = true;
    }
    i += count;
  }
  if (i >= args.size()) {
    result.status = CommandLineStatus::kArgumentError;
    return result;
  }
  result.outputName = args[i];
  result.sourceArguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
  // Every tile needs a step from 1 to a .mem grid's side: 0 would divide by
  // zero, and anything else outside the range gives no sample at all.
  if (options.thinout < 1 || options.thinout > kMostThinout) {
    result.status = CommandLineStatus::kInvalidThinout;
    result.offending = options.thinoutText;
  } else if (options.hasPreview && !isPreviewFileName(options.previewFile)) {
    result.status = CommandLineStatus::kInvalidPreviewName;
    result.offending = options.previewFile;
  }
  return result;
}

int defaultJobs(int processors) {
  return std::clamp(processors, 1, kMostJobs);
}
