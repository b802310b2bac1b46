#ifndef CONVERTER_DESTINATION_BOUNDS_H_
#define CONVERTER_DESTINATION_BOUNDS_H_

#include "words/edges.h"

// The area of the terrain to be produced: set by "-range", else widened by
// each tile, from the inverted edges that the first tile replaces.
using DestinationBounds = Edges;

#endif  // CONVERTER_DESTINATION_BOUNDS_H_
