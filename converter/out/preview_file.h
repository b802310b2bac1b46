// "-preview NAME": the tiles that the run wrote, read back one at a time as
// their sections describe them, drawn (preview.h) and written as a PNG file.
#ifndef CONVERTER_PREVIEW_FILE_H_
#define CONVERTER_PREVIEW_FILE_H_

#include <string>
#include <vector>

#include "control_file.h"
#include "destination_bounds.h"
#include "run/run_error.h"

// Draws the tiles within the destination and writes the picture to `name`.
// The image goes to a new file beside it first and takes the name only when
// whole, so a failure leaves no part of an image. Refuses it with "can't
// open file : NAME" when the file cannot be created or put in place (a folder
// of that name), "can't write file : NAME" when a write fails. A tile that cannot be read back
// whole, at the size its section declares, is left out: its pixels show that no tile covers them.
RunError writePreview(const std::string& name, const std::vector<SourceSection>& sections,
                      const DestinationBounds& destination);

#endif  // CONVERTER_PREVIEW_FILE_H_
