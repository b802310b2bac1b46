#include "sildowe.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "convert_mesh.h"
#include "data_folder.h"
#include "decimal.h"
#include "file_search.h"
#include "line_reader.h"
#include "messages.h"
#include "neighbourhood_list.h"

namespace {

const int kDefaultLod = 8;

}  // namespace

int runBatch(int argc, char** argv) {
  setUpConsole();
  const int lod = argc > 1 ? readIntegerLikeAtoi(argv[1]) : kDefaultLod;
  writeMessage(msg::kLodBefore + std::to_string(lod) + msg::kLodAfter);
  writeMessage(msg::kAskFolder);
  writeMessage(msg::kFolderExample);

  std::string folderText;
  if (!readLine(stdin, &folderText)) failWith(msg::kNoFolder);

  // The backslash separates folders on POSIX as well (see folderPartOf).
  std::vector<FoundEntry> entries;
  findEntries(folderText + "\\????", &entries);
  // One mesh folder makes the CD layout; a folder without any is taken as a
  // folder of GSI downloads, whose files name their meshes.
  const std::vector<int> meshes = meshFolders(entries);
  if (!meshes.empty()) {
    for (int mesh : meshes)
      if (convertMesh(fileListLines(folderText, mesh), mesh, lod) != 0)
        writeMessage(msg::kMeshFailed);
  } else {
    findEntries(folderText + "\\*", &entries);
    for (int mesh : downloadMeshes(entries))
      if (convertMesh(downloadListLines(folderText, mesh), mesh, lod) != 0)
        writeMessage(msg::kMeshFailed);
  }

  writeMessage(msg::kFinished);
  std::string ignored;
  readLine(stdin, &ignored);
  return 0;
}
