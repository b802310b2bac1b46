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
// A secondary mesh code is "pqrs": the primary mesh pq has its south edge at
// p / 1.5 degrees north and its west edge at q + 100 degrees east; r (0 south
// to 7 north) and s (0 west to 7 east) pick one of its 8 x 8 secondary
// meshes, each 5' of latitude by 7'30" of longitude. Samples lie at the
// centres of 200 x 200 cells, 1.5" by 2.25".
#ifndef TOOLS_MEM_RECORD_H_
#define TOOLS_MEM_RECORD_H_

#include <string>

struct SecondaryMesh {
  std::string code;     // six digits
  int southSeconds = 0;  // edges in seconds of arc, Tokyo datum
  int westSeconds = 0;
  int northSeconds = 0;
  int eastSeconds = 0;
};

// Accepts six digits whose row and column digits are 0 to 7.
bool parseSecondaryMesh(const std::string& code, SecondaryMesh* mesh);

// The whole file; `elevationTenths(latitude, longitude)` (decimal degrees of
// a sample's centre) gives each sample, -9999 for no data.
std::string memFileText(const SecondaryMesh& mesh, int (*elevationTenths)(double, double));

#endif  // TOOLS_MEM_RECORD_H_
