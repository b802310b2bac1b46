// The edges of an area in WGS 84 decimal degrees, north latitude and east
// longitude positive: a tile's, a mesh's, the destination's.
#ifndef CONVERTER_WORDS_EDGES_H_
#define CONVERTER_WORDS_EDGES_H_

// Made without values, the edges are inverted, no area, so that the first
// tile that widens them sets all four.
struct Edges {
  double north = -10000.0;
  double south = 10000.0;
  double west = 10000.0;
  double east = -10000.0;
};

#endif  // CONVERTER_WORDS_EDGES_H_
