/*
 * Turns the command line into a finished BGL file. Arguments are parsed and checked first, then
 * the source patterns are expanded into matches and the matches into planned tiles. Each tile is
 * converted in turn, with one ConversionRun and one open control file shared by all of them. The
 * optional preview and GeoTIFFs come from the sections kept in that run. Only after the control
 * file is closed do the three external tools run, each on files named in fixed arguments.
 */
#include "kavrolt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "control_file.h"
#include "files.h"
#include "geotiff_files.h"
#include "line_reader.h"
#include "messages.h"
#include "options.h"
#include "output_name.h"
#include "preview_file.h"
#include "process.h"
#include "source_conversion.h"
#include "source_pattern.h"
#include "source_plan.h"

namespace {

// Only the first usage line takes the program name, and it must contain "%s": without it find
// gives npos and replace throws.
void printUsage(const char* programName) {
  std::string first = msg::kUsage[0];
  first.replace(first.find("%s"), 2, programName);
  writeMessage(first);
  for (size_t i = 1; i < sizeof msg::kUsage / sizeof msg::kUsage[0]; ++i)
    writeMessage(msg::kUsage[i]);
}

// Runs one tool of the chain after its progress message; a status other than
// 0 ends the run with the tool's failure message.
void runTool(const std::string& progress, const std::vector<std::string>& command,
             const char* failure) {
  writeMessage(progress);
  if (runProgram(command) != 0) failWith(failure);
}

// Blocks of a GeoTIFF compressed side by side.
constexpr int kGeoTiffThreads = 1;

}  // namespace

int runConverter(int argc, char** argv) {
  setUpConsole();
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine commandLine = parseCommandLine(args);
  // The cases that call failWith have no break, so they rely on it not returning.
  switch (commandLine.status) {
    case CommandLineStatus::kOk:
      break;
    case CommandLineStatus::kUsage:
      printUsage(argc > 0 ? argv[0] : "kavrolt");
      return 1;
    case CommandLineStatus::kUnknownOption:
      failWith(msg::kUnknownOption + commandLine.offending + "\n");
    case CommandLineStatus::kArgumentError:
      failWith(msg::kArgumentError);
    case CommandLineStatus::kInvalidThinout:
      failWith(msg::kInvalidThinout + commandLine.offending + "\n");
    case CommandLineStatus::kInvalidPreviewName:
      failWith(msg::kInvalidPreviewName + commandLine.offending + "\n");
  }
  const std::string& outputName = commandLine.outputName;
  // Built here, long before it runs, so that the check below tests the same command the last step
  // executes.
  const std::vector<std::string> packaging = {"tmf2bgl.exe", "dm50c.tmf", outputName};
  if (!canRunProgram(packaging) || hasSourceOrTileExtension(storedFileName(outputName)))
    failWith(msg::kInvalidBglName + shownInMessage(outputName) + "\n");
  if (commandLine.options.hasGeoTiff)
    prepareGeoTiffFolder(commandLine.options.geoTiffFolder, outputName);

  ConversionRun run;
  run.options = commandLine.options;
  run.bounds = commandLine.bounds;
  // The preview and the GeoTIFFs are written after the conversion loop from these sections, so
  // they are kept if either is wanted.
  run.writtenTiles.kept = run.options.hasPreview || run.options.hasGeoTiff;
  const std::string cantWriteControlFile =
      std::string(msg::kCantWriteFile) + kControlFileName + "\n";

  ResampleControlFile controlFile;
  if (!controlFile.open()) failWith(std::string(msg::kCantOpenFile) + kControlFileName + "\n");

  // Every source is known before the first tile is written.
  std::vector<SourceMatch> matches;
  FileIdentity fileList;
  bool hasFileList = false;
  if (run.options.hasFileList) {
    std::FILE* list = openTextFileForReading(run.options.fileList);
    if (!list) failWith(msg::kCantOpenFileList);
    // fileList holds a usable identity only when this succeeds; otherwise the overwrite checks
    // against the list are skipped and planTiles gets a null pointer.
    hasFileList = identifyFile(list, &fileList);
    if (hasFileList) refuseOutputOver(outputName, fileList);
    if (hasFileList && run.options.hasPreview) refusePreviewOver(run.options.previewFile, fileList);
    std::string line;
    while (readLine(list, &line)) expandSourcePattern(line, false, *run.groupReader, &matches);
    // A list that opens but cannot be read (a folder, on POSIX) is no list:
    // going on would report an empty run as a success.
    if (std::ferror(list)) failWith(msg::kCantOpenFileList);
    std::fclose(list);
  }
  // Patterns from the list are expanded with false whatever this option says. For arguments, "--"
  // switches it on for those that follow: in "a -- b", a takes the option's value and b takes
  // true.
  bool fixedBounds = run.options.fixedBounds;
  for (const std::string& argument : commandLine.sourceArguments) {
    if (argument == "--")
      fixedBounds = true;
    else
      expandSourcePattern(argument, fixedBounds, *run.groupReader, &matches);
  }
  for (const SourceMatch& match : matches) {
    refuseOutputOver(outputName, match.identity);
    if (run.options.hasPreview) refusePreviewOver(run.options.previewFile, match.identity);
  }
  const std::vector<PlannedTile> tiles = planTiles(matches, hasFileList ? &fileList : nullptr);
  // The check needs the tile names, so it can run only after planning, but still before any tile
  // is converted.
  if (run.options.hasGeoTiff) {
    std::vector<std::string> tileNames;
    for (const PlannedTile& tile : tiles) tileNames.push_back(tile.tileName);
    std::vector<FileIdentity> inputs;
    if (hasFileList) inputs.push_back(fileList);
    for (const SourceMatch& match : matches) inputs.push_back(match.identity);
    refuseGeoTiffsOver(run.options.geoTiffFolder, tileNames, outputName, inputs);
  }

  // Tiles are numbered from 1; after the loop the count equals the number of tiles, 0 if there
  // were none, and goes into the closing sections.
  int sourceCount = 0;
  for (const PlannedTile& tile : tiles) {
    convertPlannedTile(run, sourceCount + 1, controlFile, matches, tile);
    ++sourceCount;
  }

  if (run.options.hasPreview)
    writePreview(run.options.previewFile, run.writtenTiles.sections, run.bounds);
  if (run.options.hasGeoTiff)
    writeGeoTiffs(run.options.geoTiffFolder, run.writtenTiles.sections, outputName,
                  kGeoTiffThreads);
  // close is tried only if the sections were written, and must succeed before resample.exe is
  // given the file's name.
  if (!controlFile.writeClosingSections(sourceCount, run.options.lodText, run.bounds) ||
      !controlFile.close())
    failWith(cantWriteControlFile);

  runTool(msg::kResampling, {"resample.exe", kControlFileName}, msg::kResampleFailed);
  runTool(msg::kCompressing, {"tmfcompress.exe", "dm50.tmf", "dm50c.tmf"}, msg::kCompressFailed);
  runTool(msg::kCreateBglBefore + outputName + msg::kCreateBglAfter, packaging,
          msg::kPackageFailed);
  // Reached only when all three tools returned 0, so a failed run leaves the raw tiles in place.
  if (!run.options.keepRaw) removeRawTiles();
  writeMessage(msg::kDone);
  return 0;
}
