// The .mem files of the 50 m grid elevation data set, as the sample-data
// generator writes them: fixed-length records of 1009 bytes, each followed by
// CR LF.
//
// Header record:
//   columns  1-6   secondary mesh code, e.g. 533945
//            7-11  map scale denominator, 25000
//           12-23  three four-digit years
//           24-26  points per row, 200
//           27-29  rows, 200
//           30-36  latitude of the south edge, DDDMMSS, Tokyo datum
//           37-43  longitude of the west edge
//           44-50  latitude of the north edge
//           51-57  longitude of the east edge
//           58     blank
//           59-78  map name, Shift-JIS, blank padded to 20 bytes
//           79-1009 blanks
// Data records 1 to 200, the northern row first:
//   columns  1-6   secondary mesh code
//            7-9   record number, 001 to 200
//           10-1009 200 samples of five columns, west to east: tenths of a
//                  metre, zero padded, "-" first when negative; "-9999" no data
//
// Samples lie at the centres of 200 x 200 cells, 1.5" by 2.25", of a
// secondary mesh (mesh.h) in the Tokyo datum.
#ifndef TOOLS_MEM_RECORD_H_
#define TOOLS_MEM_RECORD_H_

#include <string>

#include "mesh.h"

// The whole file; `elevationTenths(latitude, longitude)` (decimal degrees of
// a sample's centre) gives each sample, -9999 for no data.
std::string memFileText(const Mesh& mesh, int (*elevationTenths)(double, double));

#endif  // TOOLS_MEM_RECORD_H_
