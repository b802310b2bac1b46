// Expanding one source pattern (a file-list line or a source argument) into
// the matches that the run will convert.
#ifndef CONVERTER_SOURCE_PATTERN_H_
#define CONVERTER_SOURCE_PATTERN_H_

#include <string>
#include <vector>

#include "dem_group.h"
#include "source_plan.h"

// Appends every readable file that the pattern matches, in the order the
// search gives them, with what its first bytes say it is; a GSI source's head
// is read too (a GML file up to its tuple list, a zip's directory and its
// members' beginnings). Matches that are no files (folders, pipes, devices)
// are skipped silently; a pattern that matches nothing adds nothing.
// `fixedBounds` is the "--" state the matches take. Ends the process with
// status 1 on a file that matches but may not be read, and on a GSI source
// whose head is bad.
void expandSourcePattern(const std::string& pattern, bool fixedBounds, DemGroupReader& reader,
                         std::vector<SourceMatch>* matches);

#endif  // CONVERTER_SOURCE_PATTERN_H_
