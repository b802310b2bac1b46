#include "geotiff_files.h"

#include <utility>

#include "geotiff/cog_writer.h"
#include "geotiff/mosaic_vrt.h"
#include "platform/ansi_text.h"
#include "platform/file_names.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/wildcard.h"
#include "run/converter_messages.h"
#include "tile_order.h"
#include "whole_file.h"

namespace {

// The level of deflate: zlib's and libdeflate's default, where a smaller file
// costs more time than it saves.
constexpr int kDeflateLevel = 6;

// The path without the separators that end it ("g\" is "g"), and its last
// component.
std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && findLastCharacter(path, "/\\") + 1 == path.size()) path.pop_back();
  return path;
}

std::string lastComponentOf(const std::string& path) {
  const size_t last = findLastCharacter(path, "/\\");
  return last == std::string::npos ? path : path.substr(last + 1);
}

// Two paths that name one file of the folder the run writes in: by their
// whole text, or as two names of the working folder, as the file system
// compares names.
bool namesSameFile(const std::string& a, const std::string& b) {
  const auto key = [](const std::string& name) { return comparedName(storedFileName(name)); };
  if (key(a) == key(b)) return true;
  return key(lastComponentOf(a)) == key(lastComponentOf(b)) && isInWorkingFolder(a) &&
         isInWorkingFolder(b);
}

// The name without its last 4 characters when they are `extension`, letter
// case aside.
std::string withoutExtension(const std::string& name, const char* extension) {
  return matchesWildcard(std::string("*") + extension, name) ? name.substr(0, name.size() - 4)
                                                             : name;
}

std::string tifNameFor(const std::string& tileName) {
  return withoutExtension(tileName, ".raw") + ".tif";
}

std::string mosaicNameFor(const std::string& outputName) {
  // "sub\" names the folder "sub" on Windows.
  const std::string base = lastComponentOf(withoutTrailingSeparators(storedFileName(outputName)));
  return withoutExtension(storedFileName(base), ".bgl") + ".vrt";
}

// The file of a GeoTIFF, written from after its header on.
class FileSink : public CogSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool writeAt(uint64_t offset, const void* data, size_t size) override {
    if (offset != position_ && !seekFile(file_, offset)) return false;
    position_ = offset + size;
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
  uint64_t position_ = 0;
};

GeoReference whereIs(const SourceSection& section) {
  return GeoReference{section.lat, section.lon, section.cellXdimensionDeg,
                      section.cellYdimensionDeg};
}

}  // namespace

std::string geoTiffPathFor(const std::string& folder, const std::string& tileName) {
  return pathInFolder(folder, tifNameFor(tileName));
}

std::string mosaicPathFor(const std::string& folder, const std::string& outputName) {
  return pathInFolder(folder, mosaicNameFor(outputName));
}

std::string sourceFolderOf(const std::string& folder) {
  return pathInFolder(folder, "source");
}

RunError refuseGeoTiffFolderName(const std::string& folder,
                                 const std::vector<std::string>& runFiles) {
  if (folder.empty()) return RunError::naming(msg::kCantOpenFile, "''");
  const std::string path = withoutTrailingSeparators(folder);
  const std::string last = lastComponentOf(path);
  const bool kept = last == "." || last == ".." || storedFileName(path) == path;
  if (!kept) return RunError::naming(msg::kCantOpenFile, folder);
  for (const std::string& file : runFiles)
    if (namesSameFile(path, file)) return RunError::naming(msg::kCantOpenFile, folder);
  return RunError();
}

RunError prepareGeoTiffFolder(const std::string& folder, const std::string& outputName,
                              std::vector<std::string>* made) {
  bool tried = false;
  for (const std::string& f : {folder, sourceFolderOf(folder)}) {
    const NewFolder created = createNewFolder(f);
    if (created == NewFolder::created) made->push_back(f);
    // A "source" folder made just now inside a folder that took a new file
    // takes one too: one file tried, not two in a row, which a Ctrl-C
    // between them on Windows (its handler runs beside the run) could leave.
    const bool usable =
        created != NewFolder::failed && ((tried && created == NewFolder::created) ||
                                         WholeFile(mosaicPathFor(f, outputName)).file() != nullptr);
    if (!usable) return RunError::naming(msg::kCantOpenFile, f);
    tried = true;
  }
  return RunError();
}

RunError refuseGeoTiffsOver(const std::string& folder, const std::vector<std::string>& tileNames,
                            const std::string& outputName,
                            const std::vector<FileIdentity>& inputs) {
  for (const std::string& tileName : tileNames) {
    std::string spelled;
    if (!mosaicFileName(tifNameFor(tileName), &spelled))
      return RunError::naming(msg::kInvalidGeoTiffName, geoTiffPathFor(folder, tileName));
  }
  std::vector<std::string> paths;
  for (const std::string& f : {folder, sourceFolderOf(folder)}) {
    for (const std::string& tileName : tileNames) paths.push_back(geoTiffPathFor(f, tileName));
    paths.push_back(mosaicPathFor(f, outputName));
  }
  for (const std::string& path : paths) {
    FileIdentity named;
    if (!identifyPath(path, &named)) continue;
    for (const FileIdentity& input : inputs)
      if (named == input) return RunError::naming(msg::kInvalidGeoTiffName, path);
  }
  return RunError();
}

GeoTiffFiles::GeoTiffFiles(const std::string& folder, int threads)
    : folder_(folder),
      threads_(threads),
      compress_(deflateBlockCompressor(kDeflateLevel, threads)) {}

RunError GeoTiffFiles::writeTile(const SourceSection& section, ExactTile* exact) {
  if (!written_.insert(section.sourceFile).second) return RunError();
  auto write = [&](const std::string& path, const CloudOptimizedGeoTiff& tiff) {
    return writeWholeFile(path, [&](std::FILE* file) {
      FileSink sink(file);
      return writeCloudOptimizedGeoTiff(tiff, compress_, threads_, &sink, &buffers_);
    });
  };
  // One file's levels at a time: the heights' are gone before the codes'
  // are made.
  if (RunError error = write(geoTiffPathFor(folder_, section.sourceFile),
                             CloudOptimizedGeoTiff(std::move(exact->heights), whereIs(section))))
    return error;
  return write(geoTiffPathFor(sourceFolderOf(folder_), section.sourceFile),
               CloudOptimizedGeoTiff(std::move(exact->sources), whereIs(section)));
}

RunError GeoTiffFiles::writeMosaics(const std::vector<SourceSection>& sections,
                                    const std::string& outputName) const {
  std::vector<MosaicTile> tiles;
  for (size_t i : oneSectionPerTileFile(sections, layingOrder(sections))) {
    const SourceSection& s = sections[i];
    MosaicTile tile{std::string(), s.numOfCellsPerLine, s.numOfLines, whereIs(s)};
    if (!mosaicFileName(tifNameFor(s.sourceFile), &tile.fileName))
      return RunError::naming(msg::kInvalidGeoTiffName, geoTiffPathFor(folder_, s.sourceFile));
    tiles.push_back(std::move(tile));
  }
  // A run without a tile has no box to show.
  if (tiles.empty()) return RunError();
  const std::pair<std::string, MosaicBand> mosaics[] = {
      {folder_, MosaicBand{"Float32", heightFormat().noData}},
      {sourceFolderOf(folder_), MosaicBand{"Byte", sourceFormat().noData}},
  };
  for (const auto& [folder, band] : mosaics) {
    const std::string text = mosaicVrtText(tiles, band);
    if (RunError error = writeWholeFile(mosaicPathFor(folder, outputName), [&](std::FILE* file) {
          return std::fwrite(text.data(), 1, text.size(), file) == text.size();
        }))
      return error;
  }
  return RunError();
}
