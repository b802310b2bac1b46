#include "side_by_side.h"

#include <cstdio>

#include "batch_arguments.h"
#include "convert_mesh.h"
#include "messages.h"
#include "platform/child_processes.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processor_count.h"

namespace {

static_assert(kMostJobs <= kMostChildProcesses, "more conversions than children at once");

struct Conversion {
  int mesh;
  std::string folder;  // "5339.sildowe"
  ChildProcess converter;
};

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

bool isRegularFile(const std::string& path) {
  std::FILE* file = openRegularFileForReading(path);
  if (file) std::fclose(file);
  return file != nullptr;
}

// Whether a file moved to `name` can take its place: nothing of that name
// (a link to nothing included), or a file that may be read and that the move
// may take away. A folder, a file that may not be read and, on Windows, one
// that another program holds open without sharing its deletion (the
// simulator, an image viewer) would stop the move.
bool canTakeName(const std::string& name) {
  FileIdentity ignored;
  return !identifyPath(name, &ignored) || (isRegularFile(name) && moveCanTakeAway(name));
}

// The mesh's folder, its list and its converter. False, with the reason
// written, when the mesh has failed already; a folder of that name that was
// there before is never touched.
bool startConversion(Conversion* conversion, const std::vector<std::string>& lines, int lod,
                     bool preview, int converterJobs) {
  switch (createNewFolder(conversion->folder)) {
    case NewFolder::created:
      break;
    case NewFolder::taken:
      writeMessage(conversion->folder + msg::kMeshFolderTaken);
      return false;
    case NewFolder::failed:
      writeMessage(conversion->folder + msg::kCantCreateMeshFolder);
      return false;
  }
  if (const char* failure = writeMeshList(inFolder(conversion->folder, kFileListName), lines)) {
    writeMessage(failure);
    return false;
  }
  std::vector<std::string> command = {"kavrolt"};
  for (std::string& argument : converterArguments(conversion->mesh, lod, preview, converterJobs))
    command.push_back(std::move(argument));
  if (!startChildProcess(command, conversion->folder, msg::kConversionLog,
                         &conversion->converter)) {
    writeMessage(msg::kCantStartConverter);
    return false;
  }
  return true;
}

// Success is status 0 and the .bgl file (and the preview, when asked for),
// which then replace the working folder's own, as a run there would have.
// Every name is looked at before any file moves, so that a mesh that fails
// leaves the older .bgl and preview both as they were.
bool finishConversion(const Conversion& conversion, bool succeeded, bool preview) {
  writeFileToStandardError(inFolder(conversion.folder, msg::kConversionLog));
  std::vector<std::string> made = {bglName(conversion.mesh)};
  if (preview) made.push_back(previewName(conversion.mesh));
  if (!succeeded) return false;
  for (const std::string& name : made)
    if (!isRegularFile(inFolder(conversion.folder, name))) return false;
  for (const std::string& name : made) {
    if (!moveCanTakeAway(inFolder(conversion.folder, name)) || !canTakeName(name)) {
      writeMessage(name + msg::kCantMoveOut);
      return false;
    }
  }
  for (const std::string& name : made) {
    if (!moveFileReplacing(inFolder(conversion.folder, name), name)) {
      writeMessage(name + msg::kCantMoveOut);
      return false;
    }
  }
  removeFolderTree(conversion.folder);
  return true;
}

void reportEnd(int mesh, bool succeeded, int ended, size_t total) {
  if (!succeeded) writeMessage(msg::kMeshFailed);
  writeMessage(std::to_string(mesh) + msg::kCountOpen + std::to_string(ended) + msg::kCountOf +
               std::to_string(total) + msg::kCountClose);
}

}  // namespace

void convertMeshesSideBySide(const std::string& folderText, const std::vector<int>& meshes,
                             ListLinesFor listLinesFor, int lod, int jobs, bool preview) {
  stopChildrenOnInterruption();
  const std::string dataFolder = absoluteFolderText(folderText);
  const int jobsEach = converterJobs(jobs, processorCount());
  std::vector<Conversion> running;
  std::vector<ChildProcess> children;  // running[i].converter, as the wait takes them
  size_t next = 0;
  int ended = 0;
  while (next < meshes.size() || !running.empty()) {
    if (next < meshes.size() && running.size() < static_cast<size_t>(jobs)) {
      Conversion conversion{
          meshes[next], std::to_string(meshes[next]) + msg::kMeshFolderSuffix, {}};
      ++next;
      if (startConversion(&conversion, listLinesFor(dataFolder, conversion.mesh), lod, preview,
                          jobsEach)) {
        running.push_back(conversion);
        children.push_back(conversion.converter);
      } else {
        reportEnd(conversion.mesh, false, ++ended, meshes.size());
      }
      continue;
    }
    bool succeeded;
    const size_t i = waitForAnyChild(children, &succeeded);
    const Conversion conversion = running[i];
    running.erase(running.begin() + static_cast<long>(i));
    children.erase(children.begin() + static_cast<long>(i));
    reportEnd(conversion.mesh, finishConversion(conversion, succeeded, preview), ++ended,
              meshes.size());
  }
}
