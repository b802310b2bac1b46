#include "convert_mesh.h"

#include <cstdio>

#include "console.h"
#include "files.h"
#include "messages.h"
#include "neighbourhood_list.h"
#include "process.h"

std::vector<std::string> converterArguments(int mesh, int lod, bool preview, int jobs) {
  std::vector<std::string> arguments = {"-lod", std::to_string(lod)};
  if (preview) arguments.insert(arguments.end(), {"-preview", previewName(mesh)});
  if (jobs > 0) arguments.insert(arguments.end(), {"-j", std::to_string(jobs)});
  arguments.insert(arguments.end(), {"-f", "flist.txt", std::to_string(mesh) + ".bgl"});
  return arguments;
}

std::string previewName(int mesh) {
  return std::to_string(mesh) + ".png";
}

int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod, bool preview) {
  // Text mode: CR LF line ends on Windows, which the converter reads back in
  // text mode as well.
  std::FILE* list = createOutputFile("flist.txt", true);
  if (!list) failWith(msg::kCantOpenList);
  bool written = writeFileList(list, listLines);
  if (std::fclose(list) != 0 || !written) failWith(msg::kCantWriteList);
  // Fixed words and numbers only: nothing the interpreter would read twice.
  std::string command = programByUsualSearch("kavrolt");
  for (const std::string& argument : converterArguments(mesh, lod, preview))
    command += " " + argument;
  return runCommandLine(command);
}
