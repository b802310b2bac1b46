/*
 * Reads one GML file, or a zip of them, whole into a single tile. A zip's member names are sifted
 * first; then each member is read, compared with the earlier head read where one is given, held to
 * the zip's rules and placed, all through one reader whose grid is used again from member to
 * member. Inland water is filled last, when all cells are in, since a lake may run from one member
 * into the next. A zip refused midway can leave its earlier members in the source, so its contents
 * count only after true.
 */
#include "dem_source.h"

#include <vector>

#include "dem_head.h"
#include "dem_messages.h"
#include "mesh_code.h"
#include "words/ascii.h"
#include "xml_scan.h"

namespace {

constexpr size_t kMapNameSize = 20;

// The size is compared first: for a name shorter than the tail the subtraction would wrap round.
bool endsWithAnyCase(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() &&
         equalsIgnoringAsciiCase(name.substr(name.size() - tail.size()), tail);
}

// A grid that is the whole tile: its heights become the tile's, uncopied,
// and dem keeps the tile's former memory for the next read.
void takeWhole(GmlDem* dem, DemTile* tile) {
  // The heights must number columns x rows even when count is less: take swaps the memory in,
  // moves the run up to start and zeroes the rest.
  tile->take(dem->columns, dem->rows, dem->start, dem->count, &dem->heights, kindsOf(*dem));
}

}  // namespace

bool demMapName(std::string_view meshCode, std::string_view spacing, std::string* name) {
  *name = "FG-GML-" + dashedMeshCode(meshCode) + " ";
  name->append(spacing.data(), spacing.size());
  // A tertiary name uses 7 + 10 + 1 = 18 bytes before the spacing, so "5m" just fits and "10m"
  // does not; a secondary name uses 15 and leaves five. On false, *name holds the overlong text,
  // unpadded.
  if (name->size() > kMapNameSize) return false;
  name->resize(kMapNameSize, ' ');
  return true;
}

// Works back from the last character that is not blank: it must be an "m", and all between it and
// the blank before it must be digits.
uint8_t spacingCode(std::string_view mapName) {
  const size_t end = mapName.find_last_not_of(' ');
  if (end == std::string_view::npos || mapName[end] != 'm') return 0;
  const size_t space = mapName.find_last_of(' ', end);
  // Without a blank the whole text is the spacing, as in "10m" from a file.
  const size_t first = space == std::string_view::npos ? 0 : space + 1;
  if (first == end) return 0;
  int metres = 0;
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
  // Only a name that starts with the folder, in just this case, is left out; substr stops at the
  // end of a shorter name.
  return hasXmlExtension(name) && name.substr(0, kMacFolder.size()) != kMacFolder;
}

std::string gridOffMesh(const GmlDem& dem) {
  return dem.spacing + gsi_msg::kDemGridOnTertiaryMesh;
}

bool ZipMemberRules::admit(const GmlDem& dem, std::string* reason) {
  const std::string_view code = dem.meshCode;
  if (code.size() == kSecondaryMeshDigits) {
    // The count is that of the whole zip, known before the first member is read, so a secondary
    // mesh with company is refused even when it comes first.
    if (members_ == 1) return true;
    *reason = gsi_msg::kZipSecondaryAmongOthers;
    return false;
  }
  // An empty secondary_ means no tertiary member has come yet: the first sets the mesh, grid size
  // and spacing that the later ones must match.
  if (secondary_.empty()) {
    secondary_ = code.substr(0, kSecondaryMeshDigits);
    spacing_ = dem.spacing;
    columns_ = dem.columns;
    rows_ = dem.rows;
  } else if (code.substr(0, kSecondaryMeshDigits) != secondary_) {
    *reason = gsi_msg::kZipSeveralSecondaryMeshes;
    return false;
  } else if (dem.columns != columns_ || dem.rows != rows_ || dem.spacing != spacing_) {
    *reason = gsi_msg::kZipSeveralGridSizes;
    return false;
  }
  const TertiaryPlace place = tertiaryPlaceOf(code);
  // A reference, so that the mark below lands in placed_; it is set only once the member has
  // passed every rule.
  bool& taken = placed_[place.row * kTertiaryPerSide + place.column];
  if (taken) {
    *reason = gsi_msg::kZipMeshTwice + dashedMeshCode(code);
    return false;
  }
  taken = true;
  return true;
}

bool ZipTileBuilder::add(GmlDem& dem, const std::string& mapName, DemSource* source,
                         std::string* reason) {
  // The rules come before any change to source, so a refused member leaves the tile as it was.
  if (!rules_.admit(dem, reason)) return false;
  if (dem.meshCode.size() == kSecondaryMeshDigits) {
    source->mapName = mapName;
    source->extent = dem.extent;
    takeWhole(&dem, &source->tile);
    return true;
  }
  // The tile's secondary mesh and member grid, taken from the first member.
  if (!started_) {
    started_ = true;
    const std::string secondary = dem.meshCode.substr(0, kSecondaryMeshDigits);
    meshExtentOf(secondary, &source->extent);
    demMapName(secondary, dem.spacing, &source->mapName);
    // Ten members a side: members of 225 x 150 cells make a tile of 2250 x 1500. The reset leaves
    // every cell without value, which is all that the places of absent members need.
    source->tile.reset(kTertiaryPerSide * dem.columns, kTertiaryPerSide * dem.rows);
  }
  // Rows count from the north here but from the south in the mesh code: 52387409, at 225 x 150,
  // goes to row 1350, column 2025.
  const PiecePlace place = placeOf(pieceOf(dem, -1));
  source->tile.place(place.row0, place.column0, dem.columns, dem.start, dem.count,
                     dem.heights.data(), kindsOf(dem));
  return true;
}

namespace {

bool readZipSource(DemPieceReader& reader, std::FILE* file, const std::string& path,
                   const DemSourceHead* look, DemSource* source, DemFault* fault) {
  ZipArchive archive;
  std::string reason;
  if (!archive.open(file, &reason)) return invalidZip(path, reason, fault);
  const std::vector<ZipEntry>& entries = archive.entries();
  std::vector<size_t> members;
  for (size_t i = 0; i < entries.size(); ++i)
    if (isDemMemberName(entries[i].name)) members.push_back(i);
  if (members.empty()) return invalidZip(path, gsi_msg::kZipNoXmlMember, fault);
  // The counts must agree before the loop, which indexes look->pieces by member.
  if (look && look->pieces.size() != members.size())
    return invalidZip(path, gsi_msg::kDemChanged, fault);

  ZipTileBuilder builder(members.size());
  for (size_t k = 0; k < members.size(); ++k) {
    const ZipEntry& entry = entries[members[k]];
    if (!reader.readMember(archive, entry, DemReadMode::kWhole, path, fault)) return false;
    // The head read is matched by the member's index among all the zip's entries, not just among
    // its .xml ones.
    if (look && !isMemberLookedAt(look->pieces[k], members[k], reader.dem()))
      return invalidZip(path, gsi_msg::kDemChanged, fault);
    if (!builder.add(reader.dem(), reader.mapName(), source, &reason))
      return invalidZip(path, reason, fault);
    // Skips nothing: the rules admit a secondary mesh only as the sole member.
    if (reader.dem().meshCode.size() == kSecondaryMeshDigits) break;
  }
  source->tile.fillInlandWater();
  return true;
}

}  // namespace

bool readDemSource(DemPieceReader& reader, std::FILE* file, bool zip, const std::string& path,
                   const DemSourceHead* look, DemSource* source, DemFault* fault) {
  if (zip) return readZipSource(reader, file, path, look, source, fault);
  if (!reader.readFile(file, DemReadMode::kWhole, path, fault)) return false;
  // The size is tested first, so that pieces[0] exists. Source is still untouched here, and a
  // false return for a GML file leaves it so.
  if (look && (look->pieces.size() != 1 || !isPieceLookedAt(look->pieces[0], reader.dem())))
    return invalidDem(path, gsi_msg::kDemChanged, fault);
  source->mapName = reader.mapName();
  source->extent = reader.dem().extent;
  takeWhole(&reader.dem(), &source->tile);
  source->tile.fillInlandWater();
  return true;
}
