// The primary meshes a data folder holds, in either of its two layouts: the
// CD layout, one folder per primary mesh named by its number and holding
// .mem files, or a folder of GSI downloads, every file side by side
// ("FG-GML-5339-45-DEM10B-20161001.xml", "FG-GML-5339-45-DEM5A.zip").
#ifndef BATCH_DATA_FOLDER_H_
#define BATCH_DATA_FOLDER_H_

#include <string>
#include <vector>

#include "platform/file_search.h"

// The meshes of the folders among `entries` (found with "????"), in the
// order found: those whose names read in the manner of atoi as a number
// above 1000.
std::vector<int> meshFolders(const std::vector<FoundEntry>& entries);

// The primary mesh of a GSI file name: "FG-GML-", four digits, "-", anything,
// then ".xml" or ".zip", ASCII letters in any case. False for every other
// name.
bool gsiFileMesh(const std::string& name, int* mesh);

// The primary meshes of the GSI files among `entries`, each once, ascending.
std::vector<int> downloadMeshes(const std::vector<FoundEntry>& entries);

#endif  // BATCH_DATA_FOLDER_H_
