/*
 * Computes a made-up landscape as a pure function of latitude and longitude, so the same point
 * gives the same height in any order of calls. Hashed lattice values are blended into noise, and
 * the noise shapes the coast, hills and ridges around one volcano. The sea is decided first and
 * returned as kSea; the other terms apply to land only.
 */
#include "terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPeakLatitude = 36.03;
constexpr double kPeakLongitude = 139.93;
constexpr double kPeakHeight = 3776.0;
// Kilometres; the crater's floor (220 m deep, 0.45 km across) holds it.
constexpr double kCraterLakeRadius = 0.3;

double smoothstep(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A value from -1 to 1 for each lattice point.
double latticeValue(int64_t ix, int64_t iy, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative lattice coordinates are valid too.
  uint32_t h = static_cast<uint32_t>(ix) * 0x8da6b343u ^ static_cast<uint32_t>(iy) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xffffff) / static_cast<double>(0x800000) - 1.0;
}

// floor, not a plain cast, keeps cells even across zero: -0.3 belongs to lattice point -1 with a
// fraction of 0.7. Smoothed fractions avoid creases at cell borders.
double valueNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int64_t ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy);
  const double tx = smoothstep(0, 1, x - fx), ty = smoothstep(0, 1, y - fy);
  const double a = latticeValue(ix, iy, seed), b = latticeValue(ix + 1, iy, seed);
  const double c = latticeValue(ix, iy + 1, seed), d = latticeValue(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Five octaves, the first with features about `scale` km across; -1 to 1.
double fractalNoise(double xKm, double yKm, double scale, uint32_t seed) {
  double sum = 0, amplitude = 0.5, frequency = 1 / scale;
  for (int octave = 0; octave < 5; ++octave) {
    sum += amplitude * valueNoise(xKm * frequency, yKm * frequency, seed + octave);
    amplitude *= 0.5;
    frequency *= 2.03;
  }
  // The amplitudes 0.5 to 0.03125 add up to 0.96875; dividing by it restores the full range.
  return sum / 0.96875;
}

}  // namespace

double syntheticElevationMetres(double latitude, double longitude) {
  // Kilometres east and north of the peak.
  const double x = (longitude - kPeakLongitude) * 90.1;
  const double y = (latitude - kPeakLatitude) * 111.0;

  // Inland distance from a ragged coast that runs from south-west to
  // north-east.
  const double inland = 18.0 - (x - y) / std::sqrt(2.0) + 7.0 * fractalNoise(x, y, 16, 1);
  if (inland < 0) return kSea;

  const double rolling = 380.0 * std::pow(0.5 + 0.5 * fractalNoise(x, y, 18, 7), 1.5);
  const double ridge = 1.0 - std::fabs(fractalNoise(x, y, 7, 13));
  const double ridges =
      520.0 * ridge * ridge * ridge * smoothstep(-0.3, 0.4, fractalNoise(x, y, 30, 17));
  const double distance = std::sqrt(x * x + y * y);
  // The second term sinks the crater: at distance 0 the cone gives 3950 - 220 = 3730 m.
  const double volcano = 3950.0 * std::exp(-std::pow(distance / 8.5, 1.3)) -
                         220.0 * std::exp(-(distance / 0.45) * (distance / 0.45));
  // Fades hills and volcano in over the first 10 km, so that the land starts low at the coast.
  const double shore = smoothstep(0.0, 10.0, inland);
  // Lowers patches within 5 km of the coast by up to 7 m; where `shore` is 0 this can reach 0.5 -
  // 7 = -6.5 m.
  const double polder = 7.0 * smoothstep(0.05, 0.35, fractalNoise(x, y, 4, 23)) *
                        (1.0 - smoothstep(2.0, 5.0, inland));
  const double hills = rolling + ridges;
  double metres = (hills + volcano) * shore + 0.5 - polder;
  return std::min(metres, kPeakHeight);
}

int syntheticElevationTenths(double latitude, double longitude) {
  double metres = syntheticElevationMetres(latitude, longitude);
  // The exact comparison works because kSea is returned unchanged. 12.34 m becomes 123.
  return metres == kSea ? -9999 : static_cast<int>(std::lround(metres * 10.0));
}

bool inSyntheticCraterLake(double latitude, double longitude) {
  // Must use the same peak and kilometre factors as syntheticElevationMetres, or the lake would
  // leave the crater.
  const double x = (longitude - kPeakLongitude) * 90.1;
  const double y = (latitude - kPeakLatitude) * 111.0;
  return x * x + y * y < kCraterLakeRadius * kCraterLakeRadius;
}
