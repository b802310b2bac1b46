/*
 * Reads the beginning of a GML file, or of a zip's .xml members, into a list of pieces, and
 * refuses a zip whose members do not belong together. readDemHead empties the head and fills it
 * from one file or through readZipHead, where a member is parsed, put to ZipMemberRules::admit and
 * then copied by pieceOf. The remaining functions work from finished pieces: they place one in its
 * mesh, or match it against a later read or a reopened zip.
 */
#include "dem_head.h"

#include "dem_messages.h"
#include "dem_names.h"

// The piece gets its own copies, since the reader's next read refills the same GmlDem.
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

PiecePlace placeOf(const DemPiece& piece) {
  PiecePlace place;
  place.columnsPerMesh = piece.columns;
  place.rowsPerMesh = piece.rows;
  // A code of another length leaves row0 and column0 at 0 and the mesh as large as the piece
  // itself.
  if (piece.meshCode.size() == kTertiaryMeshDigits) {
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

// The survey date stays out of the comparison: a date behind the tuple list would make an
// unchanged file look changed.
bool isPieceLookedAt(const DemPiece& look, const GmlDem& dem) {
  return look.meshCode == dem.meshCode && look.spacing == dem.spacing &&
         look.columns == dem.columns && look.rows == dem.rows;
}

const ZipEntry* memberLookedAt(const ZipArchive& archive, const DemPiece& piece) {
  // A zip that lost members since its head was read has no such entry.
  const size_t member = static_cast<size_t>(piece.member);
  if (piece.member < 0 || member >= archive.entries().size()) return nullptr;
  const ZipEntry& entry = archive.entries()[member];
  return isDemMemberName(entry.name) ? &entry : nullptr;
}

bool ZipMemberRules::admit(const GmlDem& dem, std::string* reason) {
  const std::string_view code = dem.meshCode;
  if (code.size() == kSecondaryMeshDigits) {
    // members_ counts .xml members alone, so a readme beside a single secondary mesh does no harm.
    if (members_ == 1) return true;
    *reason = gsi_msg::kZipSecondaryAmongOthers;
    return false;
  }
  // The first tertiary member sets the mesh, spacing and grid that later ones must match.
  if (secondary_.empty()) {
    secondary_ = code.substr(0, kSecondaryMeshDigits);
    spacing_ = dem.spacing;
    columns_ = dem.columns;
    rows_ = dem.rows;
  } else if (code.substr(0, kSecondaryMeshDigits) != secondary_) {
    *reason = gsi_msg::kZipSeveralSecondaryMeshes;
    return false;
  } else if (dem.columns != columns_ || dem.rows != rows_ || dem.spacing != spacing_) {
    *reason = gsi_msg::kZipSeveralGridSizes;
    return false;
  }
  const TertiaryPlace place = tertiaryPlaceOf(code);
  // One flag per place, row by row: mesh 5238-74-55 has index 5 x 10 + 5 = 55.
  bool& taken = placed_[place.row * kTertiaryPerSide + place.column];
  if (taken) {
    *reason = gsi_msg::kZipMeshTwice + dashedMeshCode(code);
    return false;
  }
  taken = true;
  return true;
}

namespace {

bool readZipHead(DemPieceReader& reader, std::FILE* file, const std::string& path,
                 DemSourceHead* head, DemFault* fault) {
  ZipArchive archive;
  std::string reason;
  if (!archive.open(file, &reason)) return invalidZip(path, reason, fault);
  const std::vector<ZipEntry>& entries = archive.entries();
  // Counted before any member is read, because admit must know at the first one whether a
  // secondary mesh stands alone.
  size_t xmlMembers = 0;
  for (const ZipEntry& entry : entries) xmlMembers += isDemMemberName(entry.name) ? 1 : 0;
  if (xmlMembers == 0) return invalidZip(path, gsi_msg::kZipNoXmlMember, fault);

  ZipMemberRules rules(xmlMembers);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& entry = entries[i];
    if (!isDemMemberName(entry.name)) continue;
    if (!reader.readMember(archive, entry, DemReadMode::kHead, path, fault)) return false;
    if (!rules.admit(reader.dem(), &reason)) return invalidZip(path, reason, fault);
    // The index runs over all entries, skipped ones included, so that memberLookedAt can use it
    // directly.
    const DemPiece piece = pieceOf(reader.dem(), static_cast<int>(i));
    if (head->pieces.empty()) head->secondaryMesh = piece.meshCode.substr(0, kSecondaryMeshDigits);
    head->pieces.push_back(piece);
  }
  return true;
}

}  // namespace

bool readDemHead(DemPieceReader& reader, std::FILE* file, bool zip, const std::string& path,
                 DemSourceHead* head, DemFault* fault) {
  // A caller may pass the same head again; pieces of an earlier source must not remain.
  head->secondaryMesh.clear();
  head->pieces.clear();
  if (zip) return readZipHead(reader, file, path, head, fault);
  if (!reader.readFile(file, DemReadMode::kHead, path, fault)) return false;
  head->secondaryMesh = reader.dem().meshCode.substr(0, kSecondaryMeshDigits);
  head->pieces.assign(1, pieceOf(reader.dem(), -1));
  return true;
}
