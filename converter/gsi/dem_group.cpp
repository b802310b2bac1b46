#include "dem_group.h"

#include <algorithm>
#include <cstdio>

#include "byte_source.h"
#include "dem_messages.h"
#include "mesh_code.h"

namespace {

// A head needs the first kilobytes of a file: the tuple list begins some
// 1.5 KB in. Small reads keep the reader from inflating a zip member's
// first quarter megabyte to find it.
class SmallReads : public ByteSource {
 public:
  explicit SmallReads(ByteSource& source) : source_(source) {}
  size_t read(char* buffer, size_t size) override {
    return source_.read(buffer, std::min(size, kRead));
  }

 private:
  static constexpr size_t kRead = 4096;
  ByteSource& source_;
};

DemPiece pieceOf(const GmlDem& dem, int member) {
  DemPiece piece;
  piece.member = member;
  piece.meshCode = dem.meshCode;
  piece.spacing = dem.spacing;
  piece.surveyDate = dem.surveyDate;
  piece.columns = dem.columns;
  piece.rows = dem.rows;
  return piece;
}

bool isTertiary(const std::string& code) {
  return code.size() == kTertiaryMeshDigits;
}

// Most files have a value in every cell: their kinds need no look.
const uint8_t* kindsOf(const GmlDem& dem) {
  return dem.withoutValue > 0 ? dem.kinds.data() : nullptr;
}

}  // namespace

PiecePlace placeOf(const DemPiece& piece) {
  PiecePlace place;
  place.columnsPerMesh = piece.columns;
  place.rowsPerMesh = piece.rows;
  if (isTertiary(piece.meshCode)) {
    const TertiaryPlace tertiary = tertiaryPlaceOf(piece.meshCode);
    place.columnsPerMesh *= kTertiaryPerSide;
    place.rowsPerMesh *= kTertiaryPerSide;
    // Grid rows run from the north, tertiary rows from the south.
    place.row0 = (kTertiaryPerSide - 1 - tertiary.row) * piece.rows;
    place.column0 = tertiary.column * piece.columns;
  }
  return place;
}

int64_t cellsPerMeshOf(const DemPiece& piece) {
  const PiecePlace place = placeOf(piece);
  return static_cast<int64_t>(place.columnsPerMesh) * place.rowsPerMesh;
}

bool DemGroupReader::readGmlHead(std::FILE* file, const std::string& path, DemSourceHead* head,
                                 std::string* message) {
  FileByteSource bytes(file);
  SmallReads small(bytes);
  std::string reason, name;
  if (!reader_.readHead(small, &dem_, &reason)) return invalidDem(path, reason, message);
  if (!demMapName(dem_.meshCode, dem_.spacing, &name))
    return invalidDem(path, gridOffMesh(dem_), message);
  head->secondaryMesh = dem_.meshCode.substr(0, kSecondaryMeshDigits);
  head->pieces.assign(1, pieceOf(dem_, -1));
  return true;
}

bool DemGroupReader::readZipHead(std::FILE* file, const std::string& path, DemSourceHead* head,
                                 std::string* message) {
  ZipArchive archive;
  std::string reason;
  if (!archive.open(file, &reason)) return invalidZip(path, reason, message);
  head->secondaryMesh.clear();
  head->pieces.clear();
  const std::vector<ZipEntry>& entries = archive.entries();
  size_t xmlMembers = 0;
  for (const ZipEntry& entry : entries) xmlMembers += isDemMemberName(entry.name) ? 1 : 0;
  if (xmlMembers == 0) return invalidZip(path, msg::kZipNoXmlMember, message);

  ZipMemberRules rules(xmlMembers);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& entry = entries[i];
    if (!isDemMemberName(entry.name)) continue;
    if (!member_.open(archive, entry, &reason)) return invalidZip(path, reason, message);
    SmallReads small(member_);
    if (!reader_.readHead(small, &dem_, &reason)) {
      // A damaged member explains any text it fails to give.
      std::string damage;
      if (!member_.finish(&damage)) return invalidZip(path, damage, message);
      return invalidDem(path + ":" + entry.name, reason, message);
    }
    std::string name;
    if (!demMapName(dem_.meshCode, dem_.spacing, &name))
      return invalidDem(path + ":" + entry.name, gridOffMesh(dem_), message);
    if (!rules.admit(dem_, &reason)) return invalidZip(path, reason, message);
    const DemPiece piece = pieceOf(dem_, static_cast<int>(i));
    if (head->pieces.empty()) head->secondaryMesh = piece.meshCode.substr(0, kSecondaryMeshDigits);
    head->pieces.push_back(piece);
  }
  return true;
}

bool DemGroupReader::readGroup(const std::vector<Source>& sources, const Opener& open,
                               DemSource* group, std::string* message) {
  struct Ranked {
    PieceRank rank;
    size_t source;
    const DemPiece* piece;
  };
  std::vector<Ranked> pieces;
  int columns = 0, rows = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (const DemPiece& piece : sources[i].head.pieces) {
      Ranked ranked;
      ranked.rank.cellsPerMesh = cellsPerMeshOf(piece);
      ranked.rank.surveyDate = piece.surveyDate;
      ranked.rank.listed = static_cast<int>(pieces.size());
      ranked.source = i;
      ranked.piece = &piece;
      pieces.push_back(ranked);
      const PiecePlace place = placeOf(piece);
      columns = std::max(columns, place.columnsPerMesh);
      rows = std::max(rows, place.rowsPerMesh);
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Ranked& a, const Ranked& b) { return comesBefore(a.rank, b.rank); });
  const std::string& secondary = sources.front().head.secondaryMesh;
  demMapName(secondary, pieces.front().piece->spacing, &group->mapName);
  meshExtentOf(secondary, &group->extent);
  // The tile of the group before is given back before this one's grid is made.
  group->tile = DemTile();
  merged_.reset(columns, rows);

  std::FILE* file = nullptr;
  size_t opened = sources.size();
  ZipArchive archive;
  std::string reason;
  for (const Ranked& ranked : pieces) {
    const Source& source = sources[ranked.source];
    if (ranked.source != opened) {
      if (file) std::fclose(file);
      file = open(ranked.source);
      opened = ranked.source;
      if (source.zip && !archive.open(file, &reason)) {
        std::fclose(file);
        return invalidZip(source.path, reason, message);
      }
    }
    bool read;
    if (source.zip) {
      const ZipEntry& entry = archive.entries()[static_cast<size_t>(ranked.piece->member)];
      if (!member_.open(archive, entry, &reason)) {
        std::fclose(file);
        return invalidZip(source.path, reason, message);
      }
      read = reader_.read(member_, &dem_, &reason);
      std::string damage;
      if (!member_.finish(&damage)) {
        std::fclose(file);
        return invalidZip(source.path, damage, message);
      }
      if (!read) {
        std::fclose(file);
        return invalidDem(source.path + ":" + entry.name, reason, message);
      }
    } else {
      std::rewind(file);
      FileByteSource bytes(file);
      if (!reader_.read(bytes, &dem_, &reason)) {
        std::fclose(file);
        return invalidDem(source.path, reason, message);
      }
    }
    // Placed as the file now says: the merge reads no cell outside the
    // piece's grid and tuples, whatever its head said.
    merged_.lay(placeOf(pieceOf(dem_, -1)), dem_.columns, dem_.rows, dem_.start, dem_.count,
                dem_.heights.data(), kindsOf(dem_));
  }
  if (file) std::fclose(file);
  merged_.finish(&group->tile);
  return true;
}
