#include "preview_file.h"

#include <cstdint>
#include <cstdio>

#include "converter_messages.h"
#include "files.h"
#include "png_writer.h"
#include "preview.h"

namespace {

// Reads the whole tile that `section` names, when it is a regular file of
// exactly the size that the section declares.
bool readTile(const SourceSection& section, std::vector<unsigned char>* bytes) {
  std::FILE* file = openRegularFileForReading(section.sourceFile);
  if (!file) return false;
  const uint64_t size = 2 * static_cast<uint64_t>(section.numOfLines) *
                        static_cast<uint64_t>(section.numOfCellsPerLine);
  uint64_t length = 0;
  bool read = fileLength(file, &length) && length == size && seekFile(file, 0);
  if (read) {
    bytes->resize(static_cast<size_t>(size));
    read = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
  }
  std::fclose(file);
  return read;
}

// A new file beside `name` for the image while it is written: the name with
// ".tmp" for ".png" (no longer than the name itself), or, where a file of
// that name is there, with a number before it. None that exists is touched.
std::FILE* createImageFileBeside(const std::string& name, std::string* created) {
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 0; n < 100; ++n) {
    *created = stem + (n == 0 ? "" : "~" + std::to_string(n)) + ".tmp";
    bool taken = false;
    if (std::FILE* file = createNewFile(*created, &taken)) return file;
    if (!taken) break;
  }
  return nullptr;
}

}  // namespace

RunError writePreview(const std::string& name, const std::vector<SourceSection>& sections,
                      const DestinationBounds& destination) {
  const PreviewGeometry geometry = previewGeometryFor(sections, destination);
  PreviewCanvas canvas(geometry, pngFilterRoom(geometry.width, geometry.height));
  std::vector<unsigned char> tile;
  for (size_t i : layingOrder(sections)) {
    const SourceSection& section = sections[i];
    if (canvas.shows(section) && readTile(section, &tile)) canvas.lay(section, tile.data());
  }
  std::vector<unsigned char>().swap(tile);
  canvas.shade();

  std::string temporary;
  std::FILE* file = createImageFileBeside(name, &temporary);
  if (!file) return RunError::naming(msg::kCantOpenFile, name);
  const bool written = writeRgbPng(file, canvas.memory(), canvas.width(), canvas.height());
  if (std::fclose(file) != 0 || !written) {
    removeFile(temporary);
    return RunError::naming(msg::kCantWriteFile, name);
  }
  if (!replaceFile(temporary, name)) {
    removeFile(temporary);
    return RunError::naming(msg::kCantOpenFile, name);
  }
  return RunError();
}
