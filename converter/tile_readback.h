// The tiles of the run read back after the last one is written, as their
// sections describe them: what the preview draws and the GeoTIFFs hold.
#ifndef CONVERTER_TILE_READBACK_H_
#define CONVERTER_TILE_READBACK_H_

#include <vector>

#include "control_file.h"

// Reads the whole tile that `section` names, when it is a regular file of
// exactly the size that the section declares.
bool readTileBack(const SourceSection& section, std::vector<unsigned char>* bytes);

#endif  // CONVERTER_TILE_READBACK_H_
