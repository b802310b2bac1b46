// One primary mesh: its file list, then a converter run over it.
#ifndef BATCH_CONVERT_MESH_H_
#define BATCH_CONVERT_MESH_H_

#include <string>
#include <vector>

// The converter's arguments for one mesh: "-lod LOD -f flist.txt MESH.bgl",
// with "-preview MESH.png" after the LOD when previews are asked for, and
// then "-j JOBS" when `jobs` is above 0.
std::vector<std::string> converterArguments(int mesh, int lod, bool preview, int jobs = 0);

// The preview a mesh's conversion draws: "MESH.png".
std::string previewName(int mesh);

// Writes `listLines` to "flist.txt" and runs kavrolt with converterArguments()
// through the command interpreter. Returns the converter's exit
// status (non-zero, -1 included, is a failed mesh). When the list cannot be
// created, written or closed it prints why and ends the process with status 1,
// so that no converter ever reads a partial list.
int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod, bool preview);

#endif  // BATCH_CONVERT_MESH_H_
