// The meshes of Japan's standard grid square system, named by their codes, as
// the sample-data generators take them: a primary mesh "pppp" (4 digits), a
// secondary mesh "pppp" "qr" (6 digits) or a tertiary mesh "pppp" "qr" "st"
// (8 digits). The primary mesh pppp has its south edge at pp / 1.5 degrees and
// its west edge at 100 + the last two digits degrees, 40' by 1 degree;
// secondary row q (0 south to 7 north) and column r (0 west to 7 east) are
// 5' by 7'30"; tertiary row s and column t (0 to 9) a tenth of that each way,
// 30" by 45". The same edges hold in the Tokyo datum of the .mem files and in
// the JGD2011 of the GSI's files.
#ifndef TOOLS_MESH_H_
#define TOOLS_MESH_H_

#include <cstdint>
#include <string>
#include <vector>

struct Mesh {
  std::string code;  // 6 or 8 digits
  // Edges in seconds of arc (exact: every edge is a whole number of them).
  int64_t southSeconds = 0, westSeconds = 0, northSeconds = 0, eastSeconds = 0;
  bool tertiary() const { return code.size() == 8; }
};

// Accepts 6 digits with row and column 0 to 7, or 8 digits whose tertiary
// row and column are 0 to 9.
bool parseMesh(const std::string& code, Mesh* mesh);

// Whether `text` is a primary mesh number: 4 digits.
bool isPrimaryMesh(const std::string& text);

// The 64 secondary mesh codes of a primary mesh, row by row from the south.
std::vector<std::string> secondaryCodesOf(const std::string& primary);

// Seconds of arc as decimal degrees cut (not rounded) to 9 decimals, without
// trailing zeros: 126930" -> "35.258333333", 498600" -> "138.5".
std::string cutDegrees(int64_t seconds);

#endif  // TOOLS_MESH_H_
