// The preview: the tiles of a run drawn as one picture before the terrain
// tools start, from what the tiles hold and what their sections say.
//
// The area is the tiles' bounding box cut to the destination (the
// "[Destination]" block); the picture's longer side has kPreviewLongerSide
// pixels and its east-west scale is the cosine of the middle latitude, so that
// shapes are true. A pixel shows the sample of the finest tile that covers its
// centre. Land is tinted by height (green, brown, white) and lit from the
// north-west; 0 m (sea, and data that had no value) is flat pale blue, below
// 0 m flat teal, a pixel that no tile covers magenta, and every tile's edge a
// darker line.
#ifndef CONVERTER_PREVIEW_H_
#define CONVERTER_PREVIEW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "control_file.h"
#include "destination_bounds.h"
#include "words/edges.h"

inline constexpr int kPreviewLongerSide = 2048;

struct PreviewGeometry {
  // Pixel (x, y) has its centre at west + (x + 0.5) * width of a pixel,
  // north - (y + 0.5) * height of a pixel.
  Edges area;
  int width = 1;
  int height = 1;
};

// The tiles' bounding box cut to the destination; where the two do not meet,
// the destination, where no tile shows. A destination that is no area (north
// not above south, as before any source widened it, or a value that is not
// finite) cuts nothing. With no area at all the picture is one pixel.
PreviewGeometry previewGeometryFor(const std::vector<SourceSection>& sections,
                                   const DestinationBounds& destination);

// The flat colours; land is every other colour. A tile's edge darkens its
// pixels, the flat ones too.
inline constexpr unsigned char kSeaLevelColour[3] = {200, 225, 255};
inline constexpr unsigned char kBelowSeaLevelColour[3] = {0, 140, 140};
inline constexpr unsigned char kNoTileColour[3] = {255, 0, 255};

// The picture while it is drawn: 3 bytes a pixel, first a cell (the sample
// and whether a tile and its edge cover it), then, after shade(), the RGB
// colour in the same memory. The memory may begin with room for a writer's
// own use (png_writer.h), so that the image is never held twice.
class PreviewCanvas {
 public:
  explicit PreviewCanvas(const PreviewGeometry& geometry, size_t roomBefore = 0);

  // Whether the tile covers the centre of any pixel: a tile that covers none
  // need not be read.
  bool shows(const SourceSection& section) const;
  // Lays the tile over the pixels whose centres it covers (from its
  // north-west corner, inclusive, to its south and east edges, exclusive).
  // `samples` are the tile's bytes as written: numOfLines rows of
  // numOfCellsPerLine signed 16-bit samples, low byte first.
  void lay(const SourceSection& section, const unsigned char* samples);
  // Turns every cell into its colour. The RGB pixels, rows from the top,
  // start at pixels(); the whole memory, room included, at memory().
  void shade();

  const unsigned char* pixels() const { return memory_.data() + roomBefore_; }
  unsigned char* memory() { return memory_.data(); }
  int width() const { return geometry_.width; }
  int height() const { return geometry_.height; }

 private:
  struct Span {
    int first, end;  // pixels [first, end)
  };
  Span columnsOf(double west, double east) const;
  Span rowsOf(double north, double south) const;
  double longitudeAt(int x) const;
  double latitudeAt(int y) const;
  unsigned char* cellAt(int x, int y) {
    return &memory_[roomBefore_ + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width()) +
                                       static_cast<size_t>(x))];
  }

  PreviewGeometry geometry_;
  size_t roomBefore_;
  std::vector<unsigned char> memory_;
  std::vector<int> sampleColumn_;  // per pixel column of the tile being laid
};

#endif  // CONVERTER_PREVIEW_H_
