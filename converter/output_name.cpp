#include "output_name.h"

#include "console.h"
#include "messages.h"
#include "wildcard.h"

bool hasSourceOrTileExtension(std::string_view name) {
  for (std::string_view extension : {"*.raw", "*.mem", "*.xml", "*.zip"})
    if (matchesWildcard(extension, name)) return true;
  return false;
}

void refuseOutputOver(const std::string& outputName, const FileIdentity& input) {
  FileIdentity output;
  if (identifyPath(outputName, &output) && output == input)
    failWith(msg::kInvalidBglName + shownInMessage(outputName) + "\n");
}
