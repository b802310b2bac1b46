// Why a GSI DEM source is refused: the reason that the converter's message
// gives in parentheses (dem_fault.h), each exactly as it is written to
// standard error.
#ifndef CONVERTER_GSI_DEM_MESSAGES_H_
#define CONVERTER_GSI_DEM_MESSAGES_H_

namespace gsi_msg {

// Why a GML DEM file cannot be read, as the reason of its message.
inline const char kDemNotXml[] = "not XML";
inline const char kDemUtf16[] = "UTF-16 is not read";
inline const char kDemDoctype[] = "a DOCTYPE";
inline const char kDemNoDem[] = "no DEM";  // it ends before any DEM element
inline const char kDemEndsEarly[] = "ends before startPoint";
inline const char kDemBadMarkup[] = "bad markup";
inline const char kDemTagTooLong[] = "tag too long";
inline const char kDemUnknownEncoding[] = "unknown encoding";
inline const char kDemBadMeshCode[] = "bad mesh code";
inline const char kDemBadSurveyDate[] = "bad devDate";
inline const char kDemUnknownType[] = "unknown DEM type";
// A spacing of two digits or more ("10m") on a tertiary mesh, whose grids are
// 5 m or 1 m: their map name would not fit.
inline const char kDemGridOnTertiaryMesh[] = " grid on a tertiary mesh";  // spacing + this
inline const char kDemUnknownSrs[] = "unknown srsName";
inline const char kDemBadEnvelope[] = "bad envelope";
inline const char kDemBadGridSize[] = "bad grid size";
inline const char kDemGridTooLarge[] = "grid above 1125 x 750";
inline const char kDemNoGridBeforeTuples[] = "no grid size before the tuple list";
inline const char kDemBadTupleList[] = "bad tuple list";
inline const char kDemEmptyTupleList[] = "an empty-element tupleList";
inline const char kDemSecondTupleList[] = "a second tupleList";
inline const char kDemGridFunctionFirst[] = "sequenceRule or startPoint before the tuple list";
inline const char kDemBadTuple[] = "bad tuple ";                          // + tuple number
inline const char kDemBadValue[] = "bad value in tuple ";                 // + tuple number
inline const char kDemBeyond16Bits[] = "value beyond 16 bits in tuple ";  // + tuple number
inline const char kDemMoreTuplesThanCells[] = "more tuples than cells";
inline const char kDemUnsupportedRule[] = "unsupported sequenceRule";
inline const char kDemBadStartPoint[] = "bad startPoint";
inline const char kDemStartOutside[] = "startPoint outside the grid";
inline const char kDemNoMeshCode[] = "no mesh code";
inline const char kDemNoType[] = "no DEM type";
inline const char kDemNoEnvelope[] = "no envelope";
inline const char kDemEnvelopeOffMesh[] = "envelope off its mesh code";
inline const char kDemNoRule[] = "no sequenceRule";

// Why a zip file cannot be read, as the reason of its message.
inline const char kZipTruncated[] = "truncated";
inline const char kZipNoCentralDirectory[] = "no central directory";
inline const char kZipBadCentralDirectory[] = "bad central directory";
inline const char kZipSplitArchive[] = "split archive";
inline const char kZip64Archive[] = "ZIP64 archive";
inline const char kZipBadLocalHeader[] = "bad local header";
inline const char kZipEncryptedMember[] = "encrypted member";
inline const char kZipUnsupportedMethod[] = "unsupported method (";  // + number + ")"
inline const char kZipBadDeflateData[] = "bad deflate data";
inline const char kZipBadSize[] = "bad size";
inline const char kZipBadCrc[] = "bad CRC";
inline const char kZipReadError[] = "read error";
inline const char kZipNoXmlMember[] = "no .xml member";
inline const char kZipSecondaryAmongOthers[] = "a secondary mesh among other members";
inline const char kZipSeveralSecondaryMeshes[] = "members of several secondary meshes";
inline const char kZipSeveralGridSizes[] = "members of different grid sizes";
inline const char kZipMeshTwice[] = "two members of mesh ";  // + dashed mesh code

// A source whose whole read finds another mesh, spacing, grid or member than
// its first look found: the file was changed in between.
inline const char kDemChanged[] = "changed since it was first read";

}  // namespace gsi_msg

#endif  // CONVERTER_GSI_DEM_MESSAGES_H_
