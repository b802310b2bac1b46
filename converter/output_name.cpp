#include "output_name.h"

#include "console.h"
#include "messages.h"
#include "wildcard.h"

bool hasSourceOrTileExtension(std::string_view name) {
  for (std::string_view extension : {"*.raw", "*.mem", "*.xml", "*.zip"})
    if (matchesWildcard(extension, name)) return true;
  return false;
}

namespace {

void refuseNameOver(const std::string& name, const FileIdentity& input, const char* refusal) {
  FileIdentity named;
  if (identifyPath(name, &named) && named == input) failWith(refusal + shownInMessage(name) + "\n");
}

}  // namespace

void refuseOutputOver(const std::string& outputName, const FileIdentity& input) {
  refuseNameOver(outputName, input, msg::kInvalidBglName);
}

void refusePreviewOver(const std::string& previewName, const FileIdentity& input) {
  refuseNameOver(previewName, input, msg::kInvalidPreviewName);
}
