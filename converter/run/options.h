// The converter's command line: options, output name and source arguments.
#ifndef CONVERTER_OPTIONS_H_
#define CONVERTER_OPTIONS_H_

#include <string>
#include <vector>

#include "out/destination_bounds.h"

struct ConverterOptions {
  std::string lodText = "Auto";
  bool hasFileList = false;
  std::string fileList;
  int thinout = 1;
  std::string thinoutText = "1";  // the value as typed, for the error message
  bool keepRaw = false;
  bool noTools = false;  // "-notools": the run ends before the tool chain
  bool fixedBounds = false;
  bool hasPreview = false;
  std::string previewFile;  // "-preview": the PNG drawn from the tiles before the tools run
  int jobs = 0;  // "-j": sources decoded at once, 1 to kMostJobs; 0, not given, is every processor
  bool hasGeoTiff = false;
  std::string geoTiffFolder;  // "-geotiff": the folder of the tiles as GeoTIFFs and their mosaic
};

// Threads of one run at most: "-j" above it is refused.
inline constexpr int kMostJobs = 64;
// The largest thinning step: the side of a .mem grid, the smallest tile a
// run can have (options_test holds the two equal).
inline constexpr int kMostThinout = 200;

// The "-j" of a run that names none: every processor, but no more than
// kMostJobs.
int defaultJobs(int processors);

enum class CommandLineStatus {
  kOk,
  kUsage,               // fewer than two arguments after the program name
  kUnknownOption,       // `offending` holds the argument
  kArgumentError,       // no output name, an option's values run past the end, a bad "-j"
  kInvalidThinout,      // `offending` holds the value as typed
  kInvalidPreviewName,  // `offending` holds the "-preview" name, which must end in ".png"
};

struct CommandLine {
  CommandLineStatus status = CommandLineStatus::kOk;
  std::string offending;
  ConverterOptions options;
  DestinationBounds bounds;
  std::string outputName;
  std::vector<std::string> sourceArguments;  // "--" included, in order
};

// Parses the arguments that follow the program name. Option names match
// whole and case-sensitively; an option's values are the next arguments
// whatever they hold, so "-range 36 35 -140 -141" works. The first argument
// that does not begin with "-" is the output name; the rest are sources.
// "-j N" and "-jN" take N as digits only, from 1 to kMostJobs.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// A number read as the C library's atof reads it: leading white space
// skipped, the longest numeric prefix, 0 when there is none.
double readRealLikeAtof(const std::string& text);

// Whether a "-preview" name ends in ".png", letter case aside. Anything else
// is refused before a file is written: the clean-up would take "x.raw", and
// the run writes "dm50.inf" and the output name itself.
bool isPreviewFileName(const std::string& name);

#endif  // CONVERTER_OPTIONS_H_
