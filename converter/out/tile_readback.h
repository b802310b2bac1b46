// The tiles of the run read back after the last one is written, as their
// sections describe them: what the preview draws and the GeoTIFFs hold.
#ifndef CONVERTER_TILE_READBACK_H_
#define CONVERTER_TILE_READBACK_H_

#include <cstdint>
#include <vector>

#include "control_file.h"

// Reads the whole tile that `section` names, when it is a regular file of
// exactly the size that the section declares.
bool readTileBack(const SourceSection& section, std::vector<unsigned char>* bytes);

// The same tile as samples, row after row from the north-west, read into
// their own memory (no second copy of a tile that may take 170 MB).
bool readTileSamples(const SourceSection& section, std::vector<int16_t>* samples);

#endif  // CONVERTER_TILE_READBACK_H_
