/*
 * Turns mesh codes into edges in whole seconds of arc, and such seconds into decimal text. Integer
 * arithmetic throughout lets neighbouring meshes share exactly equal edges. The codes that
 * secondaryCodesOf builds from a four-digit number are ones that parseMesh accepts.
 */
#include "mesh.h"

namespace {

bool allDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Leaves `mesh` untouched on failure. For 533945 the south edge is 53 x 2400 + 4 x 300 = 128400"
// and the west edge 139 x 3600 + 5 x 450 = 502650".
bool parseMesh(const std::string& code, Mesh* mesh) {
  if ((code.size() != 6 && code.size() != 8) || !allDigits(code)) return false;
  int pp = (code[0] - '0') * 10 + (code[1] - '0');
  int uu = (code[2] - '0') * 10 + (code[3] - '0');
  int q = code[4] - '0', r = code[5] - '0';
  if (q > 7 || r > 7) return false;
  mesh->code = code;
  mesh->southSeconds = pp * 2400 + q * 300;  // pp / 1.5 degrees = pp x 40'
  mesh->westSeconds = (100 + uu) * 3600 + r * 450;
  if (code.size() == 6) {
    mesh->northSeconds = mesh->southSeconds + 300;
    mesh->eastSeconds = mesh->westSeconds + 450;
  } else {
    mesh->southSeconds += (code[6] - '0') * 30;
    mesh->westSeconds += (code[7] - '0') * 45;
    mesh->northSeconds = mesh->southSeconds + 30;
    mesh->eastSeconds = mesh->westSeconds + 45;
  }
  return true;
}

bool isPrimaryMesh(const std::string& text) {
  return text.size() == 4 && allDigits(text);
}

std::vector<std::string> secondaryCodesOf(const std::string& primary) {
  std::vector<std::string> codes;
  for (char row = '0'; row < '8'; ++row)
    for (char column = '0'; column < '8'; ++column) codes.push_back(primary + row + column);
  return codes;
}

std::string cutDegrees(int64_t seconds) {
  // Nanodegrees, cut toward zero; the edges of Japan are all positive.
  int64_t nano = seconds * 1000000000 / 3600;
  std::string text = std::to_string(nano / 1000000000);
  std::string fraction = std::to_string(nano % 1000000000);
  // Restores leading zeros lost in the number: 1" is 277777 nanodegrees and has to read
  // 0.000277777.
  fraction.insert(0, 9 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}
