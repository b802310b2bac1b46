#include "dem_names.h"

#include "dem_messages.h"
#include "mesh_code.h"
#include "words/ascii.h"

namespace {

constexpr size_t kMapNameSize = 20;

bool endsWithAnyCase(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() &&
         equalsIgnoringAsciiCase(name.substr(name.size() - tail.size()), tail);
}

}  // namespace

bool demMapName(std::string_view meshCode, std::string_view spacing, std::string* name) {
  *name = "FG-GML-" + dashedMeshCode(meshCode) + " ";
  name->append(spacing.data(), spacing.size());
  if (name->size() > kMapNameSize) return false;
  name->resize(kMapNameSize, ' ');
  return true;
}

std::string gridOffMesh(std::string_view spacing) {
  return std::string(spacing) + gsi_msg::kDemGridOnTertiaryMesh;
}

bool hasXmlExtension(std::string_view name) {
  return endsWithAnyCase(name, ".xml");
}

bool hasZipExtension(std::string_view name) {
  return endsWithAnyCase(name, ".zip");
}

bool isDemMemberName(std::string_view name) {
  const std::string_view kMacFolder = "__MACOSX/";
  return hasXmlExtension(name) && name.substr(0, kMacFolder.size()) != kMacFolder;
}
