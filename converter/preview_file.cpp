#include "preview_file.h"

#include "console.h"
#include "messages.h"
#include "png_writer.h"
#include "preview.h"
#include "tile_readback.h"
#include "whole_file.h"

void writePreview(const std::string& name, const std::vector<SourceSection>& sections,
                  const DestinationBounds& destination) {
  const PreviewGeometry geometry = previewGeometryFor(sections, destination);
  PreviewCanvas canvas(geometry, pngFilterRoom(geometry.width, geometry.height));
  std::vector<unsigned char> tile;
  for (size_t i : layingOrder(sections)) {
    const SourceSection& section = sections[i];
    if (canvas.shows(section) && readTileBack(section, &tile)) canvas.lay(section, tile.data());
  }
  std::vector<unsigned char>().swap(tile);
  canvas.shade();

  WholeFile image(name);
  if (!image.file()) failWith(msg::kCantOpenFile + name + "\n");
  const bool written = writeRgbPng(image.file(), canvas.memory(), canvas.width(), canvas.height());
  switch (image.putInPlace(written)) {
    case WholeFile::Outcome::kInPlace:
      break;
    case WholeFile::Outcome::kWriteFailed:
      failWith(msg::kCantWriteFile + name + "\n");
    case WholeFile::Outcome::kCantReplace:
      failWith(msg::kCantOpenFile + name + "\n");
  }
}
