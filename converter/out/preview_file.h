// "-preview NAME": the tiles of the run, read back one at a time as their
// sections describe them (or, in a run that writes no tile file, held in
// memory), drawn (preview.h) and written as a PNG file.
#ifndef CONVERTER_PREVIEW_FILE_H_
#define CONVERTER_PREVIEW_FILE_H_

#include <string>
#include <vector>

#include "control_file.h"
#include "destination_bounds.h"
#include "run/run_error.h"
#include "tile_order.h"

// Draws the tiles within the destination and writes the picture to `name`.
// The image goes to a new file beside it first and takes the name only when
// whole, so a failure leaves no part of an image. Refuses it with "can't
// open file : NAME" when the file cannot be created or put in place (a folder
// of that name), "can't write file : NAME" when a write fails. A tile that cannot be read back
// whole, at the size its section declares, is left out: its pixels show that no tile covers them.
// Tiles that are `held` are drawn from memory, not read back.
RunError writePreview(const std::string& name, const WrittenTiles& tiles,
                      const DestinationBounds& destination);

#endif  // CONVERTER_PREVIEW_FILE_H_
