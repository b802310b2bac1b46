// One primary mesh: its file list, then a converter run over it.
#ifndef BATCH_CONVERT_MESH_H_
#define BATCH_CONVERT_MESH_H_

#include <string>
#include <vector>

// Writes `listLines` to "flist.txt" and runs "kavrolt -lod LOD -f flist.txt
// MESH.bgl" through the command interpreter. Returns the converter's exit
// status (non-zero, -1 included, is a failed mesh). When the list cannot be
// created, written or closed it prints why and ends the process with status 1,
// so that no converter ever reads a partial list.
int convertMesh(const std::vector<std::string>& listLines, int mesh, int lod);

#endif  // BATCH_CONVERT_MESH_H_
