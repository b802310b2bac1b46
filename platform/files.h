// Opening the converter's sources, and removing its RAW tiles.
#ifndef PLATFORM_FILES_H_
#define PLATFORM_FILES_H_

#include <cstdint>
#include <cstdio>
#include <string>

// Opens a path for reading in binary mode when it names a readable regular
// file; returns nullptr for a folder, a device, a pipe or anything that cannot
// be opened, so that such a match is skipped and nothing ever blocks on it.
std::FILE* openRegularFileForReading(const std::string& path);

// Positions an open file at a byte offset from its start, and tells its
// length (which leaves it at its end), with 64-bit offsets on every system:
// a zip may exceed 2 GB.
bool seekFile(std::FILE* file, uint64_t offset);
bool fileLength(std::FILE* file, uint64_t* length);

// Removes every regular file of the working folder whose name matches "*.raw"
// (never a folder, and on Windows never a file whose short 8.3 name alone
// matches). Failures are ignored.
void removeRawTiles();

#endif  // PLATFORM_FILES_H_
