#include "sildowe.h"

#include <cstdio>
#include <string>
#include <vector>

#include "batch_arguments.h"
#include "convert_mesh.h"
#include "data_folder.h"
#include "messages.h"
#include "neighbourhood_list.h"
#include "platform/console.h"
#include "platform/file_search.h"
#include "platform/line_reader.h"
#include "platform/processor_count.h"
#include "platform/program_arguments.h"
#include "side_by_side.h"

namespace {

// One at a time, the working folder's own flist.txt and kavrolt run there
// through the command interpreter; side by side, a folder for each mesh.
void convertMeshes(const std::string& folderText, const std::vector<int>& meshes,
                   ListLinesFor listLinesFor, const BatchArguments& arguments) {
  if (arguments.jobs > 1) {
    convertMeshesSideBySide(folderText, meshes, listLinesFor, arguments.lod, arguments.jobs,
                            arguments.preview);
    return;
  }
  for (int mesh : meshes)
    if (convertMesh(listLinesFor(folderText, mesh), mesh, arguments.lod, arguments.preview) != 0)
      writeMessage(msg::kMeshFailed);
}

}  // namespace

int runBatch(int argc, char** argv) {
  setUpConsole();
  // Taken as the code page spells them exactly: a full-width "７" is "?" and
  // no LOD of 7, as a best fit would make it.
  const ProgramArguments program = programArguments(argc, argv);
  std::vector<const char*> spelt = {program.programName.c_str()};
  for (const std::string& argument : program.arguments) spelt.push_back(argument.c_str());
  BatchArguments arguments;
  std::string refused;
  if (!parseBatchArguments(static_cast<int>(spelt.size()), spelt.data(), processorCount(),
                           &arguments, &refused))
    failWith(msg::kBadJobsBefore + std::to_string(kMostJobs) + msg::kBadJobsAfter + refused + "\n");
  writeMessage(msg::kLodBefore + std::to_string(arguments.lod) + msg::kLodAfter);
  writeMessage(msg::kAskFolder);
  writeMessage(msg::kFolderExample);

  std::string folderText;
  if (!readTypedLine(&folderText)) failWith(msg::kNoFolder);
  // The text ends at a NUL byte: the search would stop there, and the list
  // would name a folder that no search found.
  const size_t nul = folderText.find('\0');
  if (nul != std::string::npos) folderText.resize(nul);

  // The backslash separates folders on POSIX as well (see folderPartOf).
  std::vector<FoundEntry> entries;
  findEntries(folderText + "\\????", &entries);
  // One mesh folder makes the CD layout; a folder without any is taken as a
  // folder of GSI downloads, whose files name their meshes.
  const std::vector<int> meshes = meshFolders(entries);
  if (!meshes.empty()) {
    convertMeshes(folderText, meshes, fileListLines, arguments);
  } else {
    findEntries(folderText + "\\*", &entries);
    convertMeshes(folderText, downloadMeshes(entries), downloadListLines, arguments);
  }

  writeMessage(msg::kFinished);
  std::string ignored;
  readLine(stdin, &ignored);
  return 0;
}
