// The file list "flist.txt" that names the sources of one primary mesh M:
// M's own files and a margin three secondary meshes wide taken from its eight
// neighbours, 14 by 14 secondary meshes in all.
#ifndef BATCH_NEIGHBOURHOOD_LIST_H_
#define BATCH_NEIGHBOURHOOD_LIST_H_

#include <cstdio>
#include <string>
#include <vector>

// The 49 lines of a folder in the CD layout, one folder per primary mesh N
// holding N's .mem files, in the order in which they are written, without
// line ends. Each line is the folder text as typed, "\", N, "\", then N
// again followed by the rest of the file name pattern, such as
// "D:\data\5338\5338*7.mem".
std::vector<std::string> fileListLines(const std::string& folderText, int mesh);

// The 98 lines of a folder of GSI downloads, all files side by side: each of
// the 49 entries above twice, for the extracted ".xml" files and then for
// the ".zip" files, such as "D:\gsi\FG-GML-5338-?7*.xml" and
// "D:\gsi\FG-GML-5338-?7*.zip".
std::vector<std::string> downloadListLines(const std::string& folderText, int mesh);

// Writes the lines, each with its line end. False when a write fails.
bool writeFileList(std::FILE* list, const std::vector<std::string>& lines);

#endif  // BATCH_NEIGHBOURHOOD_LIST_H_
