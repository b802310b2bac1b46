#include "convert_mesh.h"

#include <cstdio>

#include "console.h"
#include "files.h"
#include "messages.h"
#include "neighbourhood_list.h"
#include "process.h"

int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod) {
  // Text mode: CR LF line ends on Windows, which the converter reads back in
  // text mode as well.
  std::FILE* list = createOutputFile("flist.txt", true);
  if (!list) failWith(msg::kCantOpenList);
  bool written = writeFileList(list, listLines);
  if (std::fclose(list) != 0 || !written) failWith(msg::kCantWriteList);
  const std::string command = programByUsualSearch("kavrolt") + " -lod " + std::to_string(lod) + " -f flist.txt " +
                              std::to_string(mesh) + ".bgl";
  return runCommandLine(command);
}
