// Meshes converted side by side ("sildowe LOD -j N"). The fixed names of a
// conversion ("flist.txt", "dm50.inf", "dm50.tmf", "dm50c.tmf", the tiles)
// tie it to its folder, so each mesh M gets a new folder of its own in the
// working folder, "M.sildowe", where its list lies and its converter runs.
#ifndef BATCH_SIDE_BY_SIDE_H_
#define BATCH_SIDE_BY_SIDE_H_

#include <string>
#include <vector>

// The list lines of one mesh: fileListLines or downloadListLines.
using ListLinesFor = std::vector<std::string> (*)(const std::string& folderText, int mesh);

// Converts `meshes` in this order with up to `jobs` converters at once, each
// run by its full path in its mesh's folder over the list of the data folder
// made absolute. When a mesh ends, its output (the converter's and the
// tools', captured in the folder's log) goes to standard error whole; then,
// after a failure, the failure message; then the mesh and how many have
// ended. A mesh that succeeds leaves only M.bgl (and with `preview` M.png),
// moved into the working folder; one that fails keeps its folder as it is and
// leaves the working folder's own M.bgl and M.png as they were. An
// interruption ends the running conversions and the whole process.
void convertMeshesSideBySide(const std::string& folderText, const std::vector<int>& meshes,
                             ListLinesFor listLinesFor, int lod, int jobs, bool preview);

#endif  // BATCH_SIDE_BY_SIDE_H_
