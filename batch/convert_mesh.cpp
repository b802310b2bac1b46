/*
 * Builds the names, arguments and file list of one mesh's conversion, and in convertMesh runs it
 * to its end. The list is written first because the command names it after "-f". writeMeshList
 * takes a path and converterArguments a job count, so both also serve conversions run in folders
 * of their own.
 */
#include "convert_mesh.h"

#include <cstdio>

#include "messages.h"
#include "neighbourhood_list.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"

std::string bglName(int mesh) {
  return std::to_string(mesh) + ".bgl";
}

std::string previewName(int mesh) {
  return std::to_string(mesh) + ".png";
}

std::vector<std::string> converterArguments(int mesh, int lod, bool preview, int jobs) {
  std::vector<std::string> arguments = {"-lod", std::to_string(lod)};
  if (preview) arguments.insert(arguments.end(), {"-preview", previewName(mesh)});
  if (jobs > 0) arguments.insert(arguments.end(), {"-j", std::to_string(jobs)});
  arguments.insert(arguments.end(), {"-f", kFileListName, bglName(mesh)});
  return arguments;
}

const char* writeMeshList(const std::string& path, const std::vector<std::string>& listLines) {
  std::FILE* list = createOutputFile(path, true);
  if (!list) return msg::kCantOpenList;
  const bool written = writeFileList(list, listLines);
  // fclose stands first so that the file is closed even after a failed write. It also flushes
  // buffered text, so a full disk may show only here.
  if (std::fclose(list) != 0 || !written) return msg::kCantWriteList;
  return nullptr;
}

int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod, bool preview) {
  if (const char* failure = writeMeshList(kFileListName, listLines)) failWith(failure);
  // Fixed words and numbers only: nothing the interpreter would read twice.
  std::string command = programByUsualSearch("kavrolt");
  for (const std::string& argument : converterArguments(mesh, lod, preview))
    command += " " + argument;
  return runCommandLine(command);
}
