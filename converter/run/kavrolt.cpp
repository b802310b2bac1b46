#include "kavrolt.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter_messages.h"
#include "options.h"
#include "out/control_file.h"
#include "out/geotiff_files.h"
#include "out/preview_file.h"
#include "out/tile_order.h"
#include "output_name.h"
#include "platform/console.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/interruption.h"
#include "platform/large_memory.h"
#include "platform/line_reader.h"
#include "platform/process.h"
#include "platform/processor_count.h"
#include "platform/program_arguments.h"
#include "run_error.h"
#include "source_conversion.h"
#include "source_pattern.h"
#include "source_plan.h"

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xef\xbb\xbf";

void printUsage(const char* programName) {
  std::string first = msg::kUsage[0];
  first.replace(first.find("%s"), 2, programName);
  writeMessage(first);
  for (size_t i = 1; i < sizeof msg::kUsage / sizeof msg::kUsage[0]; ++i)
    writeMessage(msg::kUsage[i]);
}

RunError commandLineError(const CommandLine& commandLine) {
  switch (commandLine.status) {
    case CommandLineStatus::kOk:
    case CommandLineStatus::kUsage:
      break;
    case CommandLineStatus::kUnknownOption:
      return RunError::quoting(msg::kUnknownOption, commandLine.offending);
    case CommandLineStatus::kArgumentError:
      return RunError::fixed(msg::kArgumentError);
    case CommandLineStatus::kInvalidThinout:
      return RunError::quoting(msg::kInvalidThinout, commandLine.offending);
    case CommandLineStatus::kInvalidPreviewName:
      return RunError::naming(msg::kInvalidPreviewName, commandLine.offending);
  }
  return RunError();
}

// Runs one tool of the chain after its progress message; a status other than
// 0 ends the run with the tool's failure message.
RunError runTool(const std::string& progress, const std::vector<std::string>& command,
                 const char* failure) {
  writeMessage(progress);
  if (runProgram(command) != 0) return RunError::fixed(failure);
  return RunError();
}

// Every source of the run, the "-f" list's first, each with what it is.
struct Sources {
  std::vector<SourceMatch> matches;
  std::vector<ScopedFile> files;  // each match's, from its look to its read
  bool hasFileList = false;
  FileIdentity fileList;
  bool hasControlFile = false;  // "dm50.inf" is there already
  FileIdentity controlFile;
};

const FileIdentity* controlFileOf(const Sources& sources) {
  return sources.hasControlFile ? &sources.controlFile : nullptr;
}

// The names the run writes that no input may be: the output and the
// preview, each looked up once for the whole look.
struct WrittenNames {
  WrittenName output;
  std::optional<WrittenName> preview;

  RunError refuseOver(const FileIdentity& input) const {
    if (RunError error = output.refuseOver(input)) return error;
    if (preview) return preview->refuseOver(input);
    return RunError();
  }
};

// The open files and threads of a look at `candidates` sources: those of
// the run, but by default two threads, and one more for every 64 sources
// beyond 128, at most the run's: a look opens a file and reads a few hundred
// bytes of it, less than a thread's start and hand-overs cost, but one
// thread alone leaves the first units of the run waiting for the whole look
// (16 zips on two cores took a quarter longer).
SourceFileBudget lookBudgetFor(const CommandLine& commandLine, SourceFileBudget budget,
                               size_t candidates) {
  if (commandLine.options.jobs <= 0)
    budget.threads = static_cast<int>(std::max<size_t>(
        1, std::min(static_cast<size_t>(budget.threads), std::max<size_t>(2, candidates / 64))));
  return budget;
}

RunError readFileList(const CommandLine& commandLine, const WrittenNames& written,
                      const SourceFileBudget& budget, SourceFolders& folders, Sources* sources) {
  const ConverterOptions& options = commandLine.options;
  ScopedFile list(openTextFileForReading(options.fileList));
  if (!list) return RunError::fixed(msg::kCantOpenFileList);
  // A list that the clean-up takes would be gone after "done.".
  if (isInWorkingFolder(options.fileList) && isTakenByCleanUp(storedFileName(options.fileList)))
    return RunError::naming(msg::kCantOpenFile, options.fileList);
  sources->hasFileList = identifyFile(list.get(), &sources->fileList);
  // A list that is the control file would be emptied before it is read.
  if (sources->hasFileList && sources->hasControlFile && sources->fileList == sources->controlFile)
    return RunError::naming(msg::kCantOpenFile, options.fileList);
  if (sources->hasFileList)
    if (RunError error = written.refuseOver(sources->fileList)) return error;
  std::vector<SourceCandidate> candidates;
  std::string line;
  for (bool first = true; readLine(list.get(), &line); first = false) {
    // Notepad begins a list saved as UTF-8 with a byte-order mark.
    if (first && line.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
      line.erase(0, kUtf8ByteOrderMark.size());
    findSourceCandidates(line, false, folders, &candidates);
  }
  if (RunError error = lookAtSources(candidates, controlFileOf(*sources),
                                     lookBudgetFor(commandLine, budget, candidates.size()),
                                     &sources->matches, &sources->files))
    return error;
  // A list that opens but cannot be read (a folder, on POSIX) is no list:
  // going on would report an empty run as a success.
  if (std::ferror(list.get())) return RunError::fixed(msg::kCantOpenFileList);
  return RunError();
}

RunError findSources(const CommandLine& commandLine, const SourceFileBudget& budget,
                     Sources* sources) {
  const ConverterOptions& options = commandLine.options;
  WrittenNames written{outputWrittenName(commandLine.outputName), std::nullopt};
  if (options.hasPreview) written.preview = previewWrittenName(options.previewFile);
  SourceFolders folders;
  if (options.hasFileList)
    if (RunError error = readFileList(commandLine, written, budget, folders, sources)) return error;
  bool fixedBounds = options.fixedBounds;
  std::vector<SourceCandidate> candidates;
  for (const std::string& argument : commandLine.sourceArguments) {
    if (argument == "--")
      fixedBounds = true;
    else
      findSourceCandidates(argument, fixedBounds, folders, &candidates);
  }
  if (RunError error = lookAtSources(candidates, controlFileOf(*sources),
                                     lookBudgetFor(commandLine, budget, candidates.size()),
                                     &sources->matches, &sources->files))
    return error;
  for (const SourceMatch& match : sources->matches)
    if (RunError error = written.refuseOver(match.identity)) return error;
  return RunError();
}

// No GeoTIFF of the run may replace a source or the "-f" list.
RunError refuseGeoTiffsOverSources(const CommandLine& commandLine,
                                   const std::vector<PlannedTile>& tiles, const Sources& sources) {
  std::vector<std::string> tileNames;
  for (const PlannedTile& tile : tiles) tileNames.push_back(tile.tileName);
  std::vector<FileIdentity> inputs;
  if (sources.hasFileList) inputs.push_back(sources.fileList);
  for (const SourceMatch& match : sources.matches) inputs.push_back(match.identity);
  return refuseGeoTiffsOver(commandLine.options.geoTiffFolder, tileNames, commandLine.outputName,
                            inputs);
}

// The files the run writes in the working folder or names on its command
// line, which no GeoTIFF folder may take the place of.
std::vector<std::string> runFileNames(const CommandLine& commandLine,
                                      const std::vector<PlannedTile>& tiles) {
  std::vector<std::string> names = {kControlFileName, "dm50.tmf", "dm50c.tmf",
                                    commandLine.outputName};
  if (commandLine.options.hasPreview) names.push_back(commandLine.options.previewFile);
  for (const PlannedTile& tile : tiles) names.push_back(tile.tileName);
  return names;
}

// The GeoTIFF folders that the run made (the folder, its "source" folder),
// taken away again, the inner one first, when the run fails before anything
// is written in them.
class MadeFolder {
 public:
  MadeFolder() = default;
  ~MadeFolder() {
    for (size_t i = paths_.size(); i-- > 0;) removeEmptyFolder(paths_[i]);
  }
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;
  std::vector<std::string>* made() { return &paths_; }
  void keep() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
};

RunError convert(const CommandLine& commandLine) {
  const ConverterOptions& options = commandLine.options;
  const std::string& outputName = commandLine.outputName;
  const std::vector<std::string> packaging = {"tmf2bgl.exe", "dm50c.tmf", outputName};
  // A device (NUL, "com1.bgl", "nul.png") would swallow the .bgl or the
  // preview.
  if (!canRunProgram(packaging) || hasSourceOrTileExtension(storedFileName(outputName)) ||
      namesDevice(outputName))
    return RunError::naming(msg::kInvalidBglName, outputName);
  if (options.hasPreview && namesDevice(options.previewFile))
    return RunError::naming(msg::kInvalidPreviewName, options.previewFile);

  // Every source is known before anything is written, the control file
  // included.
  // Fewer threads than asked where the open files would not serve them.
  const SourceFileBudget budget = sourceFileBudget(
      openFileLimit(), options.jobs > 0 ? options.jobs : defaultJobs(processorCount()));
  const int jobs = budget.threads;
  Sources sources;
  sources.hasControlFile = identifyPath(kControlFileName, &sources.controlFile);
  if (RunError error = findSources(commandLine, budget, &sources)) return error;
  std::vector<PlannedTile> tiles;
  if (RunError error = planTiles(sources.matches, sources.hasFileList ? &sources.fileList : nullptr,
                                 controlFileOf(sources), identifyPath, &tiles))
    return error;
  MadeFolder geoTiffFolder;
  if (options.hasGeoTiff) {
    if (RunError error =
            refuseGeoTiffFolderName(options.geoTiffFolder, runFileNames(commandLine, tiles)))
      return error;
    if (RunError error = refuseGeoTiffsOverSources(commandLine, tiles, sources)) return error;
    if (RunError error =
            prepareGeoTiffFolder(options.geoTiffFolder, outputName, geoTiffFolder.made()))
      return error;
  }

  // Without the tools only -keep wants the tiles and their control file.
  const bool writeTiles = !options.noTools || options.keepRaw;
  ResampleControlFile controlFile;
  if (!writeTiles)
    controlFile.openNowhere();
  else if (!controlFile.open())
    return RunError::naming(msg::kCantOpenFile, kControlFileName);

  ConversionRun run;
  run.thinout = options.thinout;
  run.jobs = jobs;
  run.writeTiles = writeTiles;
  run.exact = options.hasGeoTiff;
  DestinationBounds bounds = commandLine.bounds;
  run.threadsByWork = options.jobs <= 0;
  WrittenTiles written;
  written.recorded = options.hasPreview || options.hasGeoTiff;
  written.held = options.hasPreview && !writeTiles;
  std::optional<GeoTiffFiles> geoTiffs;
  if (options.hasGeoTiff) geoTiffs.emplace(options.geoTiffFolder, run.jobs);
  LookedAtSources files(sources.matches, sources.files);
  if (RunError error = convertPlannedTiles(
          run, bounds, controlFile, sources.matches, tiles, files,
          [&](const SourceSection& section, const TileInMemory& tile) {
            written.record(section, tile.raw.data, tile.raw.size);
            if (tile.releaseRaw) tile.releaseRaw();
            return geoTiffs ? geoTiffs->writeTile(section, tile.exact) : RunError();
          }))
    return error;
  const int sourceCount = static_cast<int>(tiles.size());
  sources.files.clear();  // every source read: none held open while the tools run

  if (options.hasPreview)
    if (RunError error = writePreview(options.previewFile, written, bounds)) return error;
  if (geoTiffs)
    if (RunError error = geoTiffs->writeMosaics(written.sections, outputName)) return error;
  if (writeTiles && (!controlFile.writeClosingSections(sourceCount, options.lodText, bounds) ||
                     !controlFile.close()))
    return controlFileNotWritten();
  if (options.noTools) {
    geoTiffFolder.keep();
    writeMessage(msg::kDone);
    return RunError();
  }

  if (RunError error =
          runTool(msg::kResampling, {"resample.exe", kControlFileName}, msg::kResampleFailed))
    return error;
  if (RunError error = runTool(msg::kCompressing, {"tmfcompress.exe", "dm50.tmf", "dm50c.tmf"},
                               msg::kCompressFailed))
    return error;
  if (RunError error = runTool(namingFile(msg::kCreateBglBefore, outputName, msg::kCreateBglAfter),
                               packaging, msg::kPackageFailed))
    return error;
  if (!options.keepRaw) removeFilesEndingIn(".raw");
  geoTiffFolder.keep();
  writeMessage(msg::kDone);
  return RunError();
}

}  // namespace

namespace {

int runArguments(int argc, char** argv) {
  const ProgramArguments program = programArguments(argc, argv);
  const CommandLine commandLine = parseCommandLine(program.arguments);
  if (commandLine.status == CommandLineStatus::kUsage) {
    printUsage(argc > 0 ? program.programName.c_str() : "kavrolt");
    return 1;
  }
  // An argument spelt otherwise would name another file than the one typed.
  RunError error = program.unspelt.empty() ? commandLineError(commandLine)
                                           : RunError::naming(msg::kCantOpenFile, program.unspelt);
  if (!error) error = convert(commandLine);
  if (error) failWith(error.message());
  return 0;
}

}  // namespace

int runConverter(int argc, char** argv) {
  setUpConsole();
  setUpInterruption();
  setUpLargeMemory();
  // What a source's read does not catch itself (memory that runs out while
  // the control file, the preview or a GeoTIFF is made) still ends the run
  // with a message and status 1, after the files being written are taken
  // away by their owners on the way up.
  try {
    return runArguments(argc, argv);
  } catch (const std::bad_alloc&) {
    failWith(msg::kOutOfMemory);
  } catch (...) {
    failWith(msg::kUnexpectedFailure);
  }
}
