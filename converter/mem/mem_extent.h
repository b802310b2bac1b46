// Where a .mem tile lies in WGS 84: its header's corners are on the Tokyo
// datum.
#ifndef CONVERTER_MEM_MEM_EXTENT_H_
#define CONVERTER_MEM_MEM_EXTENT_H_

#include "mem_reader.h"
#include "words/edges.h"

// Moves the header's four corners to WGS 84 (north-west, north-east,
// south-west, south-east) and takes each edge as the mean of its two corners,
// so that two neighbours that share an edge get exactly the same value for it.
Edges extentOf(const MemHeader& header);

#endif  // CONVERTER_MEM_MEM_EXTENT_H_
