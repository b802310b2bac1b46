// Reading "dm50.inf", the control file that the converter hands to
// resample.exe: numbered [SourceN] sections, one per RAW tile, then [Source]
// with their count and [Destination] with the area, the level of detail and
// the output name. Lines are "key = value"; ";" starts a comment line.
#ifndef STANDINS_CONTROL_FILE_READER_H_
#define STANDINS_CONTROL_FILE_READER_H_

#include <string>
#include <vector>

struct TileSource {
  int number = 0;
  std::string path;  // SourceDir and SourceFile joined
  double lat = 0;    // north-west corner of the tile
  double lon = 0;
  int columns = 0;  // NumOfCellsPerLine
  int rows = 0;     // NumOfLines
  double cellWidthDeg = 0;
  double cellHeightDeg = 0;
};

struct ResampleJob {
  std::vector<TileSource> sources;  // in the order of their numbers
  int lod = -1;                     // -1 for "Auto"
  std::string outputPath;           // DestDir and DestBaseFileName + ".tmf"
  double north = 0, south = 0, west = 0, east = 0;
};

// Fails on anything the tools could not act on, with the reason (and the
// line, where there is one) in `error`. Tiles are not looked at here.
bool parseControlFile(const std::string& text, ResampleJob* job, std::string* error);

#endif  // STANDINS_CONTROL_FILE_READER_H_
