// A GSI DEM source, read whole into one tile: a GML file of one mesh, or a
// zip of them as the GSI delivers them. A zip is one tile too: either its
// one secondary-mesh file, or tertiary-mesh files of one secondary mesh,
// each at its place in the secondary mesh (row s from the south, column t
// from the west of mesh pppp-qr-st), the places of absent ones without value.
// Only members whose names end in ".xml" are read (isDemMemberName).
#ifndef CONVERTER_GSI_DEM_SOURCE_H_
#define CONVERTER_GSI_DEM_SOURCE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "dem_fault.h"
#include "dem_head.h"
#include "dem_piece.h"
#include "dem_tile.h"
#include "gml_dem_reader.h"
#include "mesh_code.h"
#include "source_extent.h"

struct DemSource {
  std::string mapName;  // 20 bytes, blank padded: "FG-GML-5238-74-00 5m"
  SourceExtent extent;
  DemTile tile;  // inland water filled
};

// "FG-GML-" + the dashed mesh code + " " + the spacing, padded with blanks to
// 20 bytes. False when it does not fit.
bool demMapName(std::string_view meshCode, std::string_view spacing, std::string* name);

// The spacing in metres, 1 to 49, at the end of a map name or of a file's
// spacing ("FG-GML-5238-74-00 5m" blank padded, "10m"): the code of the
// source of the cells that a piece of that spacing settles in a GeoTIFF's
// source file. 0 when the text ends otherwise.
uint8_t spacingCode(std::string_view mapName);

// Whether a file or zip member name ends in ".xml" (".zip"), in any case.
bool hasXmlExtension(std::string_view name);
bool hasZipExtension(std::string_view name);

// Whether a zip member is one to read: an ".xml" file, not under
// "__MACOSX/", where a Mac that re-zips a download puts each file's
// resource fork under the file's own name.
bool isDemMemberName(std::string_view name);

// The reason for a DEM whose map name does not fit: the type gives at most
// four digits of spacing, which always fit a secondary mesh's name.
std::string gridOffMesh(const GmlDem& dem);

// What a zip's .xml members keep together, each refusal the reason of an
// "invalid zip file" message: one secondary-mesh member alone, or tertiary
// meshes of one secondary mesh, of one grid size and spacing, each once.
class ZipMemberRules {
 public:
  explicit ZipMemberRules(size_t xmlMembers) : members_(xmlMembers) {}
  // Whether the next member, read as far as its grid size, keeps them with
  // those before it; false with the reason otherwise.
  bool admit(const GmlDem& dem, std::string* reason);

 private:
  size_t members_;
  std::string secondary_, spacing_;
  int columns_ = 0, rows_ = 0;
  bool placed_[kTertiaryPerSide * kTertiaryPerSide] = {};  // tertiary meshes seen
};

// A zip's tile as its .xml members come in, in the zip's order, each read
// whole: held to the zip's rules, and placed.
class ZipTileBuilder {
 public:
  explicit ZipTileBuilder(size_t xmlMembers) : rules_(xmlMembers) {}
  // Adds the next member (`mapName` its map name) to `source`; false with
  // the reason when the zip's rules refuse it. A secondary-mesh member,
  // which a zip holds alone, becomes the tile and takes over `dem`'s
  // heights, leaving it the tile's former memory.
  bool add(GmlDem& dem, const std::string& mapName, DemSource* source, std::string* reason);

 private:
  ZipMemberRules rules_;
  bool started_ = false;
};

// Reads one GML file or zip (`zip`) whole into `source`, from the file's
// start. On bad input, false with the fault: the file or the zip member, and
// why. With `look`, the head read of the same file before, the pieces must
// be those it found, member for member (else "changed since it was first
// read").
bool readDemSource(DemPieceReader& reader, std::FILE* file, bool zip, const std::string& path,
                   const DemSourceHead* look, DemSource* source, DemFault* fault);

#endif  // CONVERTER_GSI_DEM_SOURCE_H_
