// The file list "flist.txt" that names the sources of one primary mesh M:
// M's own .mem files and a margin three secondary meshes wide taken from its
// eight neighbours, 14 by 14 secondary meshes in all, in 49 lines.
#ifndef BATCH_NEIGHBOURHOOD_LIST_H_
#define BATCH_NEIGHBOURHOOD_LIST_H_

#include <cstdio>
#include <string>
#include <vector>

// One line without its line end: the folder text as typed, "\", the number N
// of the primary mesh whose folder holds the files, "\", then N again followed
// by the rest of the file name pattern (such as "*7.mem" or "07.mem").
std::string listLineFor(const std::string& folderText, const char* patternAfterMesh,
                        int mesh);

// The 49 lines for the primary mesh `mesh`, without line ends, in the order in
// which they are written.
std::vector<std::string> fileListLines(const std::string& folderText, int mesh);

// Writes the 49 lines of `mesh`. False when a write fails.
bool writeFileList(std::FILE* list, const std::string& folderText, int mesh);

#endif  // BATCH_NEIGHBOURHOOD_LIST_H_
