#include "tile_readback.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

// Reads the tile into the memory that `resize` makes for its `count`
// samples, when the file has exactly their 2 bytes each.
template <typename Resize>
bool readTile(const SourceSection& section, Resize resize) {
  std::FILE* file = openRegularFileForReading(section.sourceFile);
  if (!file) return false;
  const uint64_t count =
      static_cast<uint64_t>(section.numOfLines) * static_cast<uint64_t>(section.numOfCellsPerLine);
  uint64_t length = 0;
  bool read = fileLength(file, &length) && length == 2 * count && seekFile(file, 0);
  if (read) {
    void* memory = resize(static_cast<size_t>(count));
    read = std::fread(memory, 1, static_cast<size_t>(length), file) == length;
  }
  std::fclose(file);
  return read;
}

}  // namespace

bool readTileBack(const SourceSection& section, std::vector<unsigned char>* bytes) {
  return readTile(section, [bytes](size_t count) {
    bytes->resize(2 * count);
    return static_cast<void*>(bytes->data());
  });
}

bool readTileSamples(const SourceSection& section, std::vector<int16_t>* samples) {
  if (!readTile(section, [samples](size_t count) {
        samples->resize(count);
        return static_cast<void*>(samples->data());
      }))
    return false;
  // The file's bytes are low first; on a host of the other order each sample
  // is put together from its two bytes where it stands.
  for (int16_t& sample : *samples) {
    unsigned char bytes[2];
    std::memcpy(bytes, &sample, 2);
    const uint16_t value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    std::memcpy(&sample, &value, 2);
  }
  return true;
}
