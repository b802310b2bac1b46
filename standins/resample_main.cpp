// resample.exe <control file>: lays the RAW tiles that the control file names
// onto one grid over its destination area and writes the mosaic.
#include <cstdio>
#include <string>
#include <vector>

#include "byte_file.h"
#include "control_file_reader.h"
#include "mosaic.h"
#include "report.h"
#include "tmf_format.h"

namespace {
// The name passed to report and failure, which puts it in front of each line this program prints
// on standard error.
const char kTool[] = "resample.exe";
}

int main(int argc, char** argv) {
  if (argc != 2) return failure(kTool, "usage: resample.exe <control file>");
  const std::string controlPath = argv[1];
  std::string error;
  std::vector<unsigned char> text;
  if (!readWholeFile(controlPath, &text, &error)) return failure(kTool, error);
  ResampleJob job;
  if (!parseControlFile(std::string(text.begin(), text.end()), &job, &error))
    return failure(kTool, controlPath + ": " + error);

  // Every tile is checked before the grid is allocated.
  for (const TileSource& tile : job.sources) {
    // Starting from 2LL keeps the whole product in 64 bits, where columns times rows alone could
    // overflow an int. A tile of 1125 x 750 cells must hold 1,687,500 bytes.
    const long long expected = 2LL * tile.columns * tile.rows;
    const long long size = fileSize(tile.path);
    if (size < 0)
      return failure(kTool, "[Source" + std::to_string(tile.number) + "] names " + tile.path +
                                ", which cannot be read");
    if (size != expected)
      return failure(kTool, tile.path + " holds " + std::to_string(size) + " bytes; [Source" +
                                std::to_string(tile.number) + "] declares " +
                                std::to_string(tile.columns) + " x " + std::to_string(tile.rows) +
                                " cells, " + std::to_string(expected) + " bytes");
  }
  tmf::Mosaic mosaic;
  long long coarsening;
  // Must come before the first paintTile, which relies on the grid's size and on its fill of no
  // data. planMosaic starts its search for the finest spacing at the first source, so the list has
  // to hold at least one.
  if (!planMosaic(job, &mosaic, &coarsening, &error)) return failure(kTool, error);
  std::vector<unsigned char> bytes;
  for (const TileSource& tile : job.sources) {
    if (!readWholeFile(tile.path, &bytes, &error)) return failure(kTool, error);
    // Checked again on the bytes in hand, because paintTile indexes the samples by the declared
    // rows and columns without a bounds test of its own.
    if (bytes.size() != 2ULL * tile.columns * tile.rows)
      return failure(kTool, tile.path + " changed while it was read");
    // paintTile fills only cells that still hold no data, so the order of this loop decides which
    // tile wins an overlap.
    paintTile(tile, tileSamples(bytes), &mosaic);
  }
  size_t covered = 0;
  // Each comparison adds 0 or 1. A tile's own sample of -32768 counts as uncovered too.
  for (int16_t s : mosaic.samples) covered += s != tmf::kNoData;
  if (!writeWholeFile(job.outputPath, tmf::encodeMosaic(mosaic), &error))
    return failure(kTool, error);
  // Stays empty when the finest spacing fits, so the summary's %s then adds nothing.
  char coarser[120] = "";
  if (coarsening > 1)
    std::snprintf(coarser, sizeof coarser,
                  " (%lld times the finest source spacing, to stay within %llu cells)", coarsening,
                  static_cast<unsigned long long>(tmf::kMaxCells));
  char summary[400];
  // The divisor is never zero: planMosaic gives the grid at least one column and one row.
  std::snprintf(summary, sizeof summary, "%zu tiles -> %s, %d x %d cells%s, %.1f%% covered",
                job.sources.size(), job.outputPath.c_str(), mosaic.columns, mosaic.rows, coarser,
                100.0 * static_cast<double>(covered) / static_cast<double>(mosaic.samples.size()));
  report(kTool, summary);
  return 0;
}
