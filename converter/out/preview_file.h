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

// The sections of the tiles written so far, in the order of the control file.
// Recorded only when a preview or GeoTIFFs are wanted; each tile's bytes
// too when they are held, for a run without tile files.
struct WrittenTiles {
  bool recorded = false;
  bool held = false;
  std::vector<SourceSection> sections;
  std::vector<std::vector<unsigned char>> tiles;  // with `held`, one per section

  void record(const SourceSection& section, const void* bytes, size_t size) {
    if (!recorded) return;
    sections.push_back(section);
    if (held) {
      const unsigned char* from = static_cast<const unsigned char*>(bytes);
      tiles.emplace_back(from, from + size);
    }
  }
};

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
