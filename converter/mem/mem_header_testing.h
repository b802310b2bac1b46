// For the tests: the header of a .mem tile whose edges are worked out by
// hand, 35°40'-35°45'N, 139°37'30"-139°45'E on the Tokyo datum.
#ifndef CONVERTER_MEM_MEM_HEADER_TESTING_H_
#define CONVERTER_MEM_MEM_HEADER_TESTING_H_

#include "mem_reader.h"

inline MemHeader workedExampleHeader() {
  MemHeader h;
  h.southLat = dmsToDegrees(354000);
  h.westLon = dmsToDegrees(1393730);
  h.northLat = dmsToDegrees(354500);
  h.eastLon = dmsToDegrees(1394500);
  return h;
}

#endif  // CONVERTER_MEM_MEM_HEADER_TESTING_H_
