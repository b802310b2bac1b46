/*
 * Draws a run's tiles on one canvas and writes it as a PNG; laying, shading and writing must keep
 * this order, as each step reworks the canvas memory in place.
 */
#include "preview_file.h"

#include "png_writer.h"
#include "preview.h"
#include "tile_order.h"
#include "tile_readback.h"
#include "whole_file.h"

RunError writePreview(const std::string& name, const WrittenTiles& tiles,
                      const DestinationBounds& destination) {
  const std::vector<SourceSection>& sections = tiles.sections;
  const PreviewGeometry geometry = previewGeometryFor(sections, destination);
  PreviewCanvas canvas(geometry, pngFilterRoom(geometry.width, geometry.height));
  std::vector<unsigned char> tile;
  // lay() overwrites earlier tiles, so this order decides which one shows where they overlap.
  for (size_t i : layingOrder(sections)) {
    const SourceSection& section = sections[i];
    if (!canvas.shows(section)) continue;
    if (tiles.held)
      canvas.lay(section, tiles.tiles[i].data());
    else if (readTileBack(section, &tile))
      canvas.lay(section, tile.data());
  }
  // Swapping releases the buffer before shading and encoding, where clear() would keep its
  // capacity.
  std::vector<unsigned char>().swap(tile);
  canvas.shade();

  return writeWholeFile(name, [&](std::FILE* file) {
    return writeRgbPng(file, canvas.memory(), canvas.width(), canvas.height());
  });
}
