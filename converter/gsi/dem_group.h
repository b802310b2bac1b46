// The GSI sources of one secondary mesh in one run: what each one is, from
// its beginning alone, and all of them read into one tile, best data first
// (best_data.h).
//
// A source's head is read before any source is converted: a GML file up to
// its tuple list; a zip's central directory and each .xml member's
// beginning. That is enough to know its secondary mesh, to hold a zip to its
// rules (one product of one secondary mesh) and to rank its pieces.
#ifndef CONVERTER_GSI_DEM_GROUP_H_
#define CONVERTER_GSI_DEM_GROUP_H_

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "best_data.h"
#include "dem_source.h"
#include "gml_dem_reader.h"
#include "zip_reader.h"

// One piece as its beginning tells: a GML file or one zip member.
struct DemPiece {
  int member = -1;  // its entry among the zip's entries; -1 for a GML file
  std::string meshCode;
  std::string spacing;
  std::string surveyDate;
  int columns = 0, rows = 0;
};

struct DemSourceHead {
  std::string secondaryMesh;     // 6 digits
  std::vector<DemPiece> pieces;  // as listed: a zip's members in its order
};

// Where a piece lies in its secondary mesh, and what ranks it.
PiecePlace placeOf(const DemPiece& piece);
int64_t cellsPerMeshOf(const DemPiece& piece);

class DemGroupReader {
 public:
  // The head of a GML file or of a zip, read from the file's start. On bad
  // input, false with the whole message to print, as DemSourceReader gives
  // it for the same fault.
  bool readGmlHead(std::FILE* file, const std::string& path, DemSourceHead* head,
                   std::string* message);
  bool readZipHead(std::FILE* file, const std::string& path, DemSourceHead* head,
                   std::string* message);

  // One source of a group, with its head.
  struct Source {
    std::string path;
    bool zip = false;
    DemSourceHead head;
  };
  // Opens source number i of the group for reading from its start; it does
  // not return when it cannot.
  using Opener = std::function<std::FILE*(size_t source)>;

  // Reads every piece of the sources (all of one secondary mesh), best first,
  // into one tile of the whole secondary mesh at the finest grid among them,
  // named after that mesh and that grid's spacing. At most one source is open
  // at a time. On bad input, false with the whole message to print.
  bool readGroup(const std::vector<Source>& sources, const Opener& open, DemSource* group,
                 std::string* message);

 private:
  GmlDemReader reader_;
  GmlDem dem_;
  ZipMemberSource member_;
  MergedGrid merged_;
};

#endif  // CONVERTER_GSI_DEM_GROUP_H_
