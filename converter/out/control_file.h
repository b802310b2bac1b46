// "dm50.inf", the control file that tells the resampler which RAW tiles to
// read, where each lies, and what area and level of detail to produce.
//
// One fourteen-line block per source, then [Source] and [Destination]. Lines
// end with a bare line feed on every system; text is written byte for byte
// (map names may hold Shift-JIS). Numbers use "." whatever the locale, since
// neither program ever changes the C locale.
#ifndef CONVERTER_CONTROL_FILE_H_
#define CONVERTER_CONTROL_FILE_H_

#include <cstdio>
#include <string>

#include "destination_bounds.h"
#include "run/run_error.h"
#include "words/edges.h"

struct SourceSection {
  int number = 0;          // 1-based
  std::string mapName;     // the 20 bytes of the header's name field
  std::string sourceFile;  // tile name, no folder
  double lat = 0;          // north-west corner of the tile
  double lon = 0;
  int numOfCellsPerLine = 0;
  int numOfLines = 0;
  double cellXdimensionDeg = 0;
  double cellYdimensionDeg = 0;
};

// The section of a tile of columns x rows cells whose edges are `extent`,
// converted with the thinning step `thinout`: the spacing is the
// edge-to-edge extent over the cells, times the step.
SourceSection sectionFor(int number, const std::string& mapName, const Edges& extent,
                         const std::string& tileName, int columns, int rows, int thinout);

std::string sourceSectionText(const SourceSection& section);
std::string closingSectionsText(int sourceCount, const std::string& lodText,
                                const DestinationBounds& bounds);

inline const char kControlFileName[] = "dm50.inf";

// "can't write file : dm50.inf": a section, the closing sections or the close
// failed.
RunError controlFileNotWritten();

// The writer. Every call reports whether the bytes reached the file, the
// final close included, so that a control file that lost lines never reaches
// the resampler.
class ResampleControlFile {
 public:
  ResampleControlFile() = default;
  ~ResampleControlFile();
  ResampleControlFile(const ResampleControlFile&) = delete;
  ResampleControlFile& operator=(const ResampleControlFile&) = delete;

  bool open();  // creates or truncates "dm50.inf" in the working folder
  // Instead of open(): every section goes nowhere and every write succeeds,
  // for a run that leaves no control file.
  void openNowhere() { nowhere_ = true; }
  bool writeSourceSection(const SourceSection& section);
  bool writeClosingSections(int sourceCount, const std::string& lodText,
                            const DestinationBounds& bounds);
  bool close();

 private:
  bool write(const std::string& text);
  std::FILE* file_ = nullptr;
  bool nowhere_ = false;
};

#endif  // CONVERTER_CONTROL_FILE_H_
