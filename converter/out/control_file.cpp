/*
 * Computes a tile's section, turns sections and closing values into text, and puts that text on
 * disk. The text functions only build strings, and the writer's two section methods hand those
 * strings to one private write. The writer has to be opened, for real or to nowhere, before the
 * first section. Sections land in the order of the calls, and the result of the final close counts
 * as much as those of the writes.
 */
#include "control_file.h"

#include <cstdarg>
#include <vector>

#include "platform/files.h"
#include "run/converter_messages.h"

namespace {

// printf into a string of whatever length the value needs ("%f" of a bound
// given as 1e300 is three hundred digits long). Every usual line fits the
// first buffer and is formatted once.
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // vsnprintf uses up the list it is given, so the first pass gets the copy and `args` stays fresh
  // for a second one.
  va_copy(copy, args);
  char line[128];
  int length = std::vsnprintf(line, sizeof line, fmt, copy);
  va_end(copy);
  std::string out;
  // The result is the full length without the terminator, even when the text was cut: 127
  // characters still fit here, 128 take the branch below. An error or an empty result gives an
  // empty string.
  if (length > 0 && static_cast<size_t>(length) < sizeof line) {
    out.assign(line, static_cast<size_t>(length));
  } else if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    out.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return out;
}

}  // namespace

RunError controlFileNotWritten() {
  return RunError::naming(msg::kCantWriteFile, kControlFileName);
}

SourceSection sectionFor(int number, const std::string& mapName, const Edges& extent,
                         const std::string& tileName, int columns, int rows, int thinout) {
  SourceSection section;
  section.number = number;
  section.mapName = mapName;
  section.sourceFile = tileName;
  section.lat = extent.north;
  section.lon = extent.west;
  // Integer division drops a partial cell: 225 columns at step 4 give 56. The spacing below still
  // divides by all 225, so the last column lies outside the section instead of stretching its
  // cells. `thinout`, `columns` and `rows` must not be zero.
  section.numOfCellsPerLine = columns / thinout;
  section.numOfLines = rows / thinout;
  section.cellXdimensionDeg = (extent.east - extent.west) * thinout / static_cast<double>(columns);
  section.cellYdimensionDeg = (extent.north - extent.south) * thinout / static_cast<double>(rows);
  return section;
}

std::string sourceSectionText(const SourceSection& s) {
  std::string text = "; ";
  text += s.mapName;  // verbatim, trailing blanks and any byte included
  text += "\n";
  text += format("[Source%d]\n", s.number);
  text += "Type              = ElevS16LSB\n";
  text += "SourceDir         = \".\"\n";
  text += "SourceFile        = \"" + s.sourceFile + "\"\n";
  text += "CellType          = S16LSB\n";
  // Sixteen decimals, because errors in a cell size add up across the tile; "%f" would turn
  // 1/18000 degree into 0.000056.
  text += format("Lat               = %.16f\n", s.lat);
  text += format("Lon               = %.16f\n", s.lon);
  text += format("NumOfCellsPerLine = %d\n", s.numOfCellsPerLine);
  text += format("NumOfLines        = %d\n", s.numOfLines);
  text += format("CellXdimensionDeg = %.16f\n", s.cellXdimensionDeg);
  text += format("CellYdimensionDeg = %.16f\n", s.cellYdimensionDeg);
  text += "ScaleinMeters     = 1.0\n\n";
  return text;
}

std::string closingSectionsText(int sourceCount, const std::string& lodText,
                                const DestinationBounds& bounds) {
  std::string text = "[Source]\n";
  text += "Type = MultiSource\n";
  text += format("NumberOfSources = %d\n\n", sourceCount);
  text += "[Destination]\n";
  text += "LOD                 = " + lodText + "\n";
  text += "DestDir             = \".\"\n";
  text += "DestBaseFileName    = \"dm50\"\n";
  text += format("NorthLat            = %f\n", bounds.north);
  text += format("SouthLat            = %f\n", bounds.south);
  text += format("WestLong            = %f\n", bounds.west);
  text += format("EastLong            = %f\n", bounds.east);
  return text;
}

ResampleControlFile::~ResampleControlFile() {
  // Reached with an open file only when close() was not called; the result of this fclose is lost.
  if (file_) std::fclose(file_);
}

bool ResampleControlFile::open() {
  file_ = createOutputFile(kControlFileName, false);
  return file_ != nullptr;
}

bool ResampleControlFile::write(const std::string& text) {
  if (nowhere_) return true;
  if (!file_) return false;
  // A full count may only mean that the bytes are in the stream's buffer; close() finds a failure
  // to flush them.
  return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

bool ResampleControlFile::writeSourceSection(const SourceSection& section) {
  return write(sourceSectionText(section));
}

bool ResampleControlFile::writeClosingSections(int sourceCount, const std::string& lodText,
                                               const DestinationBounds& bounds) {
  return write(closingSectionsText(sourceCount, lodText, bounds));
}

bool ResampleControlFile::close() {
  if (nowhere_) return true;
  if (!file_) return false;
  // Read before fclose, after which the stream may not be touched.
  bool ok = std::ferror(file_) == 0;
  // fclose stands left of && so that it runs even after an earlier error.
  ok = std::fclose(file_) == 0 && ok;
  // Keeps the destructor from closing the stream again.
  file_ = nullptr;
  return ok;
}
