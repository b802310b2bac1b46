// One primary mesh: its file list, then a converter run over it.
#ifndef BATCH_CONVERT_MESH_H_
#define BATCH_CONVERT_MESH_H_

#include <string>
#include <vector>

// The names of one mesh's conversion, in the folder where its converter runs:
// the list it reads, the .bgl file it makes ("MESH.bgl") and its preview
// ("MESH.png").
inline const char kFileListName[] = "flist.txt";
std::string bglName(int mesh);
std::string previewName(int mesh);

// The converter's arguments for one mesh: "-lod LOD -f flist.txt MESH.bgl",
// with "-preview MESH.png" after the LOD when previews are asked for, and
// then "-j JOBS" when `jobs` is above 0.
std::vector<std::string> converterArguments(int mesh, int lod, bool preview, int jobs = 0);

// Writes `listLines` as the file list `path`, in text mode: CR LF line ends
// on Windows, which the converter reads back in text mode as well. Null when
// the list is written and closed; otherwise the message that says why not
// (msg::kCantOpenList, msg::kCantWriteList), for a list no converter may read.
const char* writeMeshList(const std::string& path, const std::vector<std::string>& listLines);

// Writes `listLines` to "flist.txt" and runs kavrolt with converterArguments()
// through the command interpreter. Returns the converter's exit
// status (non-zero, -1 included, is a failed mesh). When the list cannot be
// created, written or closed it prints why and ends the process with status 1,
// so that no converter ever reads a partial list.
int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod, bool preview);

#endif  // BATCH_CONVERT_MESH_H_
