// A made-up landscape for sample data, the same wherever it is asked, so that
// neighbouring meshes meet without a seam: rolling hills, a volcano of
// 3776 m at 36°01'48"N 139°55'48"E (Tokyo datum), a coast 18 km to its
// south-east with sea beyond it, and polders a few metres below sea level
// along the shore.
#ifndef TOOLS_TERRAIN_H_
#define TOOLS_TERRAIN_H_

// Elevation in metres at a point given in decimal degrees; kSea over the sea.
constexpr double kSea = -9999.0;
double syntheticElevationMetres(double latitude, double longitude);

// The same in tenths of a metre, rounded; -9999 over the sea (no data).
int syntheticElevationTenths(double latitude, double longitude);

// Whether a point lies in the lake of the volcano's crater, a circle of 300 m
// around the peak. Only data that knows inland water marks it (the .mem
// layout does not): there the lake has no height.
bool inSyntheticCraterLake(double latitude, double longitude);

#endif  // TOOLS_TERRAIN_H_
