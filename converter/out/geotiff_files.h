// "-geotiff FOLDER": the run's tiles, read back once the last is written, as
// Cloud Optimized GeoTIFFs in FOLDER, one per tile (the tile's name with
// ".tif" for ".raw"), and their mosaic, a GDAL VRT named after the output
// (its last part, ".vrt" for ".bgl"). Each file takes its name only when
// whole (whole_file.h); nothing else in the folder is touched.
#ifndef CONVERTER_GEOTIFF_FILES_H_
#define CONVERTER_GEOTIFF_FILES_H_

#include <string>
#include <vector>

#include "control_file.h"
#include "platform/files.h"
#include "run/run_error.h"

// What the folder's name alone refuses, before anything is made: "can't open
// file : ''" for no name at all, and "can't open file : FOLDER" for a name
// that the file system would not keep as it stands (a trailing blank or dot,
// which Windows drops, outside a "\\?\" path) or that names one of
// `runFiles`, the files the run writes (the control file, the tool chain's
// files, the output, the preview, the tiles): the folder would take the
// file's place, and fail this run or the next.
RunError refuseGeoTiffFolderName(const std::string& folder,
                                 const std::vector<std::string>& runFiles);

// The folder made ready before anything of the run is written: created when
// nothing has its name (its parent must exist), and tried with a new file
// that is removed again. Refuses it with "can't open file : FOLDER" when it
// is a file, or cannot be created or written in. `made` tells whether the
// run created it, so that a run that fails can take it away again.
RunError prepareGeoTiffFolder(const std::string& folder, const std::string& outputName, bool* made);

// Where a tile's GeoTIFF and the mosaic go: joined with the system's
// separator; the mosaic is named after the output as the file system keeps
// it ("out.bgl." is "out.bgl" on Windows: "out.vrt").
std::string geoTiffPathFor(const std::string& folder, const std::string& tileName);
std::string mosaicPathFor(const std::string& folder, const std::string& outputName);

// Refuses it with "invalid geotiff file name : PATH" when one of the files
// that the run would write in the folder is one of `inputs` (the sources and
// the "-f" list) by any name, or a tile's GeoTIFF has a name that the mosaic
// cannot hold (mosaic_vrt.h), before any tile is written.
RunError refuseGeoTiffsOver(const std::string& folder, const std::vector<std::string>& tileNames,
                            const std::string& outputName, const std::vector<FileIdentity>& inputs);

// Writes every tile's GeoTIFF in the order of the sections, then the mosaic
// (none when there is no tile), `threads` blocks compressed side by side. A
// tile that cannot be read back at the size its section declares refuses the
// run with "can't open file : TILE"; a file that cannot be created or put in
// place with "can't open file : PATH", a failed write with "can't write file
// : PATH", and no part of it is left.
RunError writeGeoTiffs(const std::string& folder, const std::vector<SourceSection>& sections,
                       const std::string& outputName, int threads);

#endif  // CONVERTER_GEOTIFF_FILES_H_
