#include "dem_source.h"

#include <vector>

#include "ascii.h"
#include "byte_source.h"
#include "console.h"
#include "dem_messages.h"
#include "mesh_code.h"
#include "xml_scan.h"

namespace {

constexpr size_t kMapNameSize = 20;

bool endsWithAnyCase(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() &&
         equalsIgnoringAsciiCase(name.substr(name.size() - tail.size()), tail);
}

// Most files have a value in every cell: their kinds need no look.
const uint8_t* kindsOf(const GmlDem& dem) {
  return dem.withoutValue > 0 ? dem.kinds.data() : nullptr;
}

void placeWhole(const GmlDem& dem, int row0, int column0, DemTile* tile) {
  tile->place(row0, column0, dem.columns, dem.start, dem.count, dem.heights.data(), kindsOf(dem));
}

// A grid that is the whole tile: its heights become the tile's, uncopied,
// and dem keeps the tile's former memory for the next read.
void takeWhole(GmlDem* dem, DemTile* tile) {
  tile->take(dem->columns, dem->rows, dem->start, dem->count, &dem->heights, kindsOf(*dem));
}

}  // namespace

bool demMapName(std::string_view meshCode, std::string_view spacing, std::string* name) {
  *name = "FG-GML-" + dashedMeshCode(meshCode) + " ";
  name->append(spacing.data(), spacing.size());
  if (name->size() > kMapNameSize) return false;
  name->resize(kMapNameSize, ' ');
  return true;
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

std::string invalidDemMessage(const std::string& path, const std::string& reason) {
  return msg::kInvalidDemFile + shownInMessage(path) + " (" + reason + ")\n";
}

std::string invalidZipMessage(const std::string& path, const std::string& reason) {
  return msg::kInvalidZipFile + shownInMessage(path) + " (" + reason + ")\n";
}

bool invalidDem(const std::string& path, const std::string& reason, std::string* message) {
  *message = invalidDemMessage(path, reason);
  return false;
}

bool invalidZip(const std::string& path, const std::string& reason, std::string* message) {
  *message = invalidZipMessage(path, reason);
  return false;
}

std::string gridOffMesh(const GmlDem& dem) {
  return dem.spacing + msg::kDemGridOnTertiaryMesh;
}

bool ZipMemberRules::admit(const GmlDem& dem, std::string* reason) {
  const std::string_view code = dem.meshCode;
  if (code.size() == kSecondaryMeshDigits) {
    if (members_ == 1) return true;
    *reason = msg::kZipSecondaryAmongOthers;
    return false;
  }
  if (secondary_.empty()) {
    secondary_ = code.substr(0, kSecondaryMeshDigits);
    spacing_ = dem.spacing;
    columns_ = dem.columns;
    rows_ = dem.rows;
  } else if (code.substr(0, kSecondaryMeshDigits) != secondary_) {
    *reason = msg::kZipSeveralSecondaryMeshes;
    return false;
  } else if (dem.columns != columns_ || dem.rows != rows_ || dem.spacing != spacing_) {
    *reason = msg::kZipSeveralGridSizes;
    return false;
  }
  const TertiaryPlace place = tertiaryPlaceOf(code);
  bool& taken = placed_[place.row * kTertiaryPerSide + place.column];
  if (taken) {
    *reason = msg::kZipMeshTwice + dashedMeshCode(code);
    return false;
  }
  taken = true;
  return true;
}

bool DemSourceReader::readGmlFile(std::FILE* file, const std::string& path, DemSource* source,
                                  std::string* message) {
  FileByteSource bytes(file);
  std::string reason;
  if (!reader_.read(bytes, &dem_, &reason)) return invalidDem(path, reason, message);
  if (!demMapName(dem_.meshCode, dem_.spacing, &source->mapName))
    return invalidDem(path, gridOffMesh(dem_), message);
  source->extent = dem_.extent;
  takeWhole(&dem_, &source->tile);
  source->tile.fillInlandWater();
  return true;
}

bool DemSourceReader::readZipFile(std::FILE* file, const std::string& path, DemSource* source,
                                  std::string* message) {
  ZipArchive archive;
  std::string reason;
  if (!archive.open(file, &reason)) return invalidZip(path, reason, message);
  std::vector<const ZipEntry*> members;
  for (const ZipEntry& entry : archive.entries())
    if (isDemMemberName(entry.name)) members.push_back(&entry);
  if (members.empty()) return invalidZip(path, msg::kZipNoXmlMember, message);

  ZipMemberRules rules(members.size());
  bool started = false;
  for (const ZipEntry* entry : members) {
    if (!member_.open(archive, *entry, &reason)) return invalidZip(path, reason, message);
    if (!reader_.read(member_, &dem_, &reason)) {
      // A damaged member explains any text it fails to give.
      std::string damage;
      if (!member_.finish(&damage)) return invalidZip(path, damage, message);
      return invalidDem(path + ":" + entry->name, reason, message);
    }
    if (!member_.finish(&reason)) return invalidZip(path, reason, message);
    std::string name;
    if (!demMapName(dem_.meshCode, dem_.spacing, &name))
      return invalidDem(path + ":" + entry->name, gridOffMesh(dem_), message);
    if (!rules.admit(dem_, &reason)) return invalidZip(path, reason, message);

    if (dem_.meshCode.size() == kSecondaryMeshDigits) {
      source->mapName = name;
      source->extent = dem_.extent;
      takeWhole(&dem_, &source->tile);
      break;
    }
    // The tile's secondary mesh and member grid, taken from the first member.
    const std::string_view code = dem_.meshCode;
    if (!started) {
      started = true;
      const std::string secondary(code.substr(0, kSecondaryMeshDigits));
      meshExtentOf(secondary, &source->extent);
      demMapName(secondary, dem_.spacing, &source->mapName);
      source->tile.reset(kTertiaryPerSide * dem_.columns, kTertiaryPerSide * dem_.rows);
    }
    const TertiaryPlace place = tertiaryPlaceOf(code);
    // Tile rows run from the north, tertiary rows from the south.
    placeWhole(dem_, (kTertiaryPerSide - 1 - place.row) * dem_.rows, place.column * dem_.columns,
               &source->tile);
  }
  source->tile.fillInlandWater();
  return true;
}
