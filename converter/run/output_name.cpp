/*
 * Tests written names in two ways: by wildcard on the spelling alone, and by the file identity
 * that the constructor takes and refuseOver compares.
 */
#include "output_name.h"

#include "converter_messages.h"
#include "platform/wildcard.h"

bool hasSourceOrTileExtension(std::string_view name) {
  for (std::string_view extension : {"*.raw", "*.mem", "*.xml", "*.zip"})
    if (matchesWildcard(extension, name)) return true;
  return false;
}

WrittenName::WrittenName(const std::string& name, const char* refusal)
    : name_(name), refusal_(refusal) {
  exists_ = identifyPath(name, &identity_);
}

RunError WrittenName::refuseOver(const FileIdentity& input) const {
  // When the lookup found nothing, identity_ describes no file, so exists_ is tested first and the
  // name passes.
  if (exists_ && identity_ == input) return RunError::naming(refusal_, name_);
  return RunError();
}

WrittenName outputWrittenName(const std::string& outputName) {
  return WrittenName(outputName, msg::kInvalidBglName);
}

WrittenName previewWrittenName(const std::string& previewName) {
  return WrittenName(previewName, msg::kInvalidPreviewName);
}
