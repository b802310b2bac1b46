#ifndef CONVERTER_GSI_SOURCE_EXTENT_H_
#define CONVERTER_GSI_SOURCE_EXTENT_H_

// A tile's four edges in WGS 84 degrees.
struct SourceExtent {
  double north, south, west, east;
};

#endif  // CONVERTER_GSI_SOURCE_EXTENT_H_
