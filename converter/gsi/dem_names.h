// The names of GSI DEM data: a tile's map name, and which files and zip
// members are GML by their names.
#ifndef CONVERTER_GSI_DEM_NAMES_H_
#define CONVERTER_GSI_DEM_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>

// "FG-GML-" + the dashed mesh code + " " + the spacing, padded with blanks to
// 20 bytes: "FG-GML-5238-74-00 5m". False when it does not fit.
bool demMapName(std::string_view meshCode, std::string_view spacing, std::string* name);

// The reason for a DEM whose map name does not fit: the type gives at most
// four digits of spacing, which always fit a secondary mesh's name.
std::string gridOffMesh(std::string_view spacing);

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

#endif  // CONVERTER_GSI_DEM_NAMES_H_
