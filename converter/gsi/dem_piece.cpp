/*
 * Reads a GML file or a zip member into the one GmlDem that the reader keeps, as a head or whole.
 * Both public reads go through read(), then build the map name from the parsed mesh code and
 * spacing, and turn a failure into a fault that names the file, zip or member.
 */
#include "dem_piece.h"

#include <algorithm>

#include "byte_source.h"
#include "dem_names.h"

namespace {

// A head needs the first kilobytes of a file: the tuple list begins some
// 1.5 KB in. Small reads keep the reader from inflating a zip member's
// first quarter megabyte to find it.
class SmallReads : public ByteSource {
 public:
  explicit SmallReads(ByteSource& source) : source_(source) {}
  size_t read(char* buffer, size_t size) override {
    // Returning less than was asked for is fine for a ByteSource; the caller asks again.
    return source_.read(buffer, std::min(size, kRead));
  }

 private:
  static constexpr size_t kRead = 4096;
  ByteSource& source_;
};

}  // namespace

bool DemPieceReader::read(ByteSource& bytes, DemReadMode mode, std::string* reason) {
  // exact_ matters here alone: a head stops before the tuples.
  if (mode == DemReadMode::kWhole)
    return reader_.read(bytes, &dem_, reason,
                        exact_ ? GmlReadExtent::kWholeExact : GmlReadExtent::kWhole);
  SmallReads small(bytes);
  return reader_.readHead(small, &dem_, reason);
}

bool DemPieceReader::readFile(std::FILE* file, DemReadMode mode, const std::string& path,
                              DemFault* fault) {
  FileByteSource bytes(file);
  std::string reason;
  if (!read(bytes, mode, &reason)) return invalidDem(path, reason, fault);
  if (!demMapName(dem_.meshCode, dem_.spacing, &mapName_))
    return invalidDem(path, gridOffMesh(dem_.spacing), fault);
  return true;
}

bool DemPieceReader::readMember(const ZipArchive& archive, const ZipEntry& entry, DemReadMode mode,
                                const std::string& zipPath, DemFault* fault) {
  std::string reason;
  if (!member_.open(archive, entry, &reason)) return invalidZip(zipPath, reason, fault);
  const bool read = this->read(member_, mode, &reason);
  std::string damage;
  // Damage takes precedence over the text's reason, as broken data can look like bad markup. A
  // head that was read well skips the check, so damage further on is left to the whole read.
  if ((!read || mode == DemReadMode::kWhole) && !member_.finish(&damage))
    return invalidZip(zipPath, damage, fault);
  const std::string memberPath = zipPath + ":" + entry.name;
  if (!read) return invalidDem(memberPath, reason, fault);
  if (!demMapName(dem_.meshCode, dem_.spacing, &mapName_))
    return invalidDem(memberPath, gridOffMesh(dem_.spacing), fault);
  return true;
}

void DemPieceReader::giveBackBuffersOver(size_t bytes) {
  member_.giveBackBuffersOver(bytes);
  // Capacity counts, not size, as it is what the vectors hold on to. Replacing dem_ also drops the
  // piece last read.
  if (dem_.heights.capacity() * sizeof(int16_t) + dem_.kinds.capacity() +
          dem_.exact.capacity() * sizeof(float) >
      bytes)
    dem_ = GmlDem();
}
