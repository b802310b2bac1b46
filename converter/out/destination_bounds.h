#ifndef CONVERTER_DESTINATION_BOUNDS_H_
#define CONVERTER_DESTINATION_BOUNDS_H_

// The area of the terrain to be produced, WGS 84 decimal degrees. The initial
// values are inverted so that the first source that widens them sets all four.
struct DestinationBounds {
  double north = -10000.0;
  double south = 10000.0;
  double west = 10000.0;
  double east = -10000.0;
};

#endif  // CONVERTER_DESTINATION_BOUNDS_H_
