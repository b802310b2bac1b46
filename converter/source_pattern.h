// Expanding one source pattern (a file-list line or a source argument) into
// converted sources, and naming their RAW tiles.
#ifndef CONVERTER_SOURCE_PATTERN_H_
#define CONVERTER_SOURCE_PATTERN_H_

#include <string>

#include "control_file.h"
#include "source_conversion.h"

// The found name up to its last "." (the whole name when it has none) and
// ".raw": "533901.mem" -> "533901.raw", "a.b.mem" -> "a.b.raw".
std::string tileNameFor(const std::string& foundName);

// Converts every readable file that the pattern matches, in the order the
// search gives them, numbering them from sourceCount + 1 and raising
// sourceCount by one each. Matches that are no files (folders, pipes,
// devices) are skipped silently; a pattern that matches nothing adds nothing.
// Ends the process with status 1 when a file that matches may not be read,
// when it is the output file under any name, and when a tile cannot be
// created or written.
void expandSourcePattern(ResampleControlFile& controlFile, const std::string& pattern,
                         int& sourceCount, ConversionRun& run);

#endif  // CONVERTER_SOURCE_PATTERN_H_
