// "-geotiff FOLDER": each tile of the run, as soon as it is whole, as two
// Cloud Optimized GeoTIFFs: its heights in FOLDER and its source codes in
// FOLDER/source (each the tile's name with ".tif" for ".raw"), and at the
// end each folder's mosaic, a GDAL VRT named after the output (its last
// part, ".vrt" for ".bgl"). Each file takes its name only when whole
// (whole_file.h); nothing else in the folders is touched.
#ifndef CONVERTER_GEOTIFF_FILES_H_
#define CONVERTER_GEOTIFF_FILES_H_

#include <set>
#include <string>
#include <vector>

#include "control_file.h"
#include "geotiff/block_compressor.h"
#include "geotiff/cog_writer.h"
#include "geotiff/exact_tile.h"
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

// The folder and its "source" folder made ready before anything of the run
// is written: each created when nothing has its name (the folder's parent
// must exist), and tried with a new file that is removed again. Refuses it
// with "can't open file : FOLDER" (or "FOLDER/source") when it is a file, or
// cannot be created or written in. `made` gets the folders that the run
// created, in order, so that a run that fails can take them away again.
RunError prepareGeoTiffFolder(const std::string& folder, const std::string& outputName,
                              std::vector<std::string>* made);

// Where a tile's GeoTIFF and the mosaic go: joined with the system's
// separator; the mosaic is named after the output as the file system keeps
// it ("out.bgl." is "out.bgl" on Windows: "out.vrt").
std::string geoTiffPathFor(const std::string& folder, const std::string& tileName);
std::string mosaicPathFor(const std::string& folder, const std::string& outputName);
// The folder of the source codes' files and mosaic, whose names are those of
// the heights'.
std::string sourceFolderOf(const std::string& folder);

// Refuses it with "invalid geotiff file name : PATH" when one of the files
// that the run would write in the folder or its "source" folder is one of
// `inputs` (the sources and the "-f" list) by any name, or a tile's GeoTIFF
// has a name that the mosaic
// cannot hold (mosaic_vrt.h), before any tile is written.
RunError refuseGeoTiffsOver(const std::string& folder, const std::vector<std::string>& tileNames,
                            const std::string& outputName, const std::vector<FileIdentity>& inputs);

// The GeoTIFFs of the run's tiles as they come, `threads` blocks compressed
// side by side. A file that cannot be created or put in place refuses the
// run with "can't open file : PATH", a failed write with "can't write file
// : PATH", and no part of it is left.
class GeoTiffFiles {
 public:
  GeoTiffFiles(const std::string& folder, int threads);

  // The tile's two files, its heights first; takes the grids of `exact`.
  // A tile named again (a .mem file named twice) is written once.
  RunError writeTile(const SourceSection& section, ExactTile* exact);

  // The two mosaics of the tiles of `sections` (none when there is no tile).
  RunError writeMosaics(const std::vector<SourceSection>& sections,
                        const std::string& outputName) const;

 private:
  std::string folder_;
  int threads_;
  BlockCompressor compress_;
  CogWriteBuffers buffers_;
  std::set<std::string> written_;
};

#endif  // CONVERTER_GEOTIFF_FILES_H_
