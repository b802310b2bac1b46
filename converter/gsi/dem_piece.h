// One piece of a GSI source, a GML file or one member of a zip, read as far
// as it is needed: its head (up to its tuple list: mesh code, spacing, survey
// date, extent and grid size) to know the source before any is converted, or
// whole to convert it. One reader serves both, so that its buffers are made
// once.
#ifndef CONVERTER_GSI_DEM_PIECE_H_
#define CONVERTER_GSI_DEM_PIECE_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "gml_dem_reader.h"
#include "words/dem_fault.h"
#include "zip_reader.h"

enum class DemReadMode { kHead, kWhole };

// Most files have a value in every cell: their kinds need no look.
inline const uint8_t* kindsOf(const GmlDem& dem) {
  return dem.withoutValue > 0 ? dem.kinds.data() : nullptr;
}

class DemPieceReader {
 public:
  // A GML file, from where it stands. `path` names it in a fault.
  bool readFile(std::FILE* file, DemReadMode mode, const std::string& path, DemFault* fault);

  // A member of an open zip. A damaged member explains any text it fails to
  // give: its data is checked before bad text is blamed, and a whole read
  // checks the member's size and CRC-32 even when the text was good. The
  // fault names the zip for damage ("invalid zip file") and the member
  // ("ZIPPATH:MEMBER") for its text.
  bool readMember(const ZipArchive& archive, const ZipEntry& entry, DemReadMode mode,
                  const std::string& zipPath, DemFault* fault);

  // The piece last read, and its map name (demMapName): a piece whose map
  // name does not fit is refused by both reads.
  GmlDem& dem() { return dem_; }
  const std::string& mapName() const { return mapName_; }

  // Whether a whole read gives each tuple's exact metres too (GmlDem::exact).
  void readExact(bool exact) { exact_ = exact; }

  // Whether the members read from now on are inflated whole where they fit
  // (the default) or piece by piece (ZipMemberSource::readWhole).
  void inflateWhole(bool whole) { member_.readWhole(whole); }

  // Gives back the memory of a member read whole and of the piece where
  // either takes more than `bytes`, between reads.
  void giveBackBuffersOver(size_t bytes);

 private:
  bool read(ByteSource& bytes, DemReadMode mode, std::string* reason);

  GmlDemReader reader_;
  GmlDem dem_;
  ZipMemberSource member_;
  std::string mapName_;
  bool exact_ = false;
};

#endif  // CONVERTER_GSI_DEM_PIECE_H_
