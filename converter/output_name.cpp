/*
 * Matches names against the source and tile extensions, and refuses an output or preview name that
 * leads to the input file, comparing file identities and not spellings.
 */
#include "output_name.h"

#include "converter_messages.h"
#include "wildcard.h"

bool hasSourceOrTileExtension(std::string_view name) {
  for (std::string_view extension : {"*.raw", "*.mem", "*.xml", "*.zip"})
    if (matchesWildcard(extension, name)) return true;
  return false;
}

namespace {

RunError refuseNameOver(const std::string& name, const FileIdentity& input, const char* refusal) {
  FileIdentity named;
  // A name that cannot be identified passes, as no match with the input was found.
  if (identifyPath(name, &named) && named == input) return RunError::naming(refusal, name);
  return RunError();
}

}  // namespace

RunError refuseOutputOver(const std::string& outputName, const FileIdentity& input) {
  return refuseNameOver(outputName, input, msg::kInvalidBglName);
}

RunError refusePreviewOver(const std::string& previewName, const FileIdentity& input) {
  return refuseNameOver(previewName, input, msg::kInvalidPreviewName);
}
