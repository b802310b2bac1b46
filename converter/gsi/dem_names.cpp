/*
 * Builds the fixed-width map name of a tile, reads the spacing back from the end of such a name,
 * and tells by name which files and zip members are GML.
 */
#include "dem_names.h"

#include "dem_messages.h"
#include "mesh_code.h"
#include "words/ascii.h"

namespace {

// A tertiary name with "5m" takes 7 + 10 + 1 + 2 = 20 bytes, an exact fit; "10m" would take 21 and
// is refused.
constexpr size_t kMapNameSize = 20;

bool endsWithAnyCase(std::string_view name, std::string_view tail) {
  // The size check must come first, or the subtraction below would wrap around.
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

uint8_t spacingCode(std::string_view mapName) {
  const size_t end = mapName.find_last_not_of(' ');
  if (end == std::string_view::npos || mapName[end] != 'm') return 0;
  const size_t space = mapName.find_last_of(' ', end);
  const size_t first = space == std::string_view::npos ? 0 : space + 1;
  // An "m" with no digits before it is no spacing.
  if (first == end) return 0;
  int metres = 0;
  // Leaving at 50 also keeps a long run of digits from overflowing: "255m" stops at 255.
  for (size_t i = first; i < end; ++i) {
    if (mapName[i] < '0' || mapName[i] > '9') return 0;
    metres = metres * 10 + (mapName[i] - '0');
    // The codes from 50 on say other things than a spacing (a .mem grid,
    // the sea, inland water).
    if (metres >= 50) return 0;
  }
  return static_cast<uint8_t>(metres);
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
