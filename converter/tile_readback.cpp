/*
 * Checks a tile's length against its section before allocating, so a mismatched file leaves the
 * caller's buffer untouched.
 */
#include "tile_readback.h"

#include <cstdint>
#include <cstdio>

#include "files.h"

bool readTileBack(const SourceSection& section, std::vector<unsigned char>* bytes) {
  std::FILE* file = openRegularFileForReading(section.sourceFile);
  if (!file) return false;
  // Two bytes a cell, multiplied in 64 bits: 200 lines of 300 cells make 120000 bytes.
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
