// A made-up landscape for sample data, the same wherever it is asked, so that
// neighbouring meshes meet without a seam: rolling hills, a volcano of
// 3776 m at 36°01'48"N 139°55'48"E (Tokyo datum), a coast 18 km to its
// south-east with sea beyond it, and polders a few metres below sea level
// along the shore.
#ifndef TOOLS_TERRAIN_H_
#define TOOLS_TERRAIN_H_

// Elevation in tenths of a metre at a point given in decimal degrees; -9999
// over the sea (no data).
int syntheticElevationTenths(double latitude, double longitude);

#endif  // TOOLS_TERRAIN_H_
