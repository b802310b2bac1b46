// How the run's tiles stand to each other in what is made of them all: the
// sections of the tiles written, the order in which tiles lie over each other
// where they overlap, and the one file a tile name has. The preview and the
// GeoTIFF mosaic both follow it, so that the two show the same tile at every
// place.
#ifndef CONVERTER_OUT_TILE_ORDER_H_
#define CONVERTER_OUT_TILE_ORDER_H_

#include <cstddef>
#include <vector>

#include "control_file.h"

// The sections of the tiles written so far, in the order of the control file.
// Recorded only when something is made of the tiles after the last one; each
// tile's bytes too when they are held, for a run without tile files.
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

// The order in which the tiles are laid, each over those before it, so that
// the finest one that covers a place shows: coarser cells (CellYdimensionDeg)
// first; spacings within 1 % of the finest of their group count as equal, and
// among them the later section goes on top.
std::vector<size_t> layingOrder(const std::vector<SourceSection>& sections);

// Of `order` (indices of `sections`), the first section of each tile file:
// a .mem file named twice has two sections and one tile on disk.
std::vector<size_t> oneSectionPerTileFile(const std::vector<SourceSection>& sections,
                                          const std::vector<size_t>& order);

#endif  // CONVERTER_OUT_TILE_ORDER_H_
