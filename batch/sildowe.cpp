#include "sildowe.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "convert_mesh.h"
#include "decimal.h"
#include "file_search.h"
#include "line_reader.h"
#include "messages.h"

namespace {

const int kDefaultLod = 8;

// Primary mesh numbers have four digits; the search's "????" lets through
// every name of one to four characters, "." and ".." included, and those that
// read as 1000 or less name no mesh.
bool isMeshFolder(const FoundEntry& entry, int* mesh) {
  if (!entry.isFolder) return false;
  *mesh = readIntegerLikeAtoi(entry.name.c_str());
  return *mesh > 1000;
}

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
  for (const FoundEntry& entry : entries) {
    int mesh;
    if (!isMeshFolder(entry, &mesh)) continue;
    if (convertMesh(folderText, mesh, lod) != 0) writeMessage(msg::kMeshFailed);
  }

  writeMessage(msg::kFinished);
  std::string ignored;
  readLine(stdin, &ignored);
  return 0;
}
