/*
 * Finds the primary meshes of a data folder from its entries' names alone, opening no file.
 * meshFolders looks at folders and keeps repeats; downloadMeshes looks at files, gets each number
 * from gsiFileMesh and gathers them in a set, which sorts them and drops repeats.
 */
#include "data_folder.h"

#include <set>

#include "platform/decimal.h"

namespace {

// Only `text` is raised to upper case, so `expected` must be in capitals. The caller ensures that
// `text` reaches far enough past `at`.
bool sameLettersAnyCase(const std::string& text, size_t at, const char* expected) {
  for (size_t i = 0; expected[i] != '\0'; ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != expected[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<int> meshFolders(const std::vector<FoundEntry>& entries) {
  // The search's "????" lets through every name of one to four characters,
  // "." and ".." included, and those that read as 1000 or less name no mesh.
  std::vector<int> meshes;
  for (const FoundEntry& entry : entries) {
    if (!entry.isFolder) continue;
    const int mesh = readIntegerLikeAtoi(entry.name.c_str());
    if (mesh > 1000) meshes.push_back(mesh);
  }
  return meshes;
}

bool gsiFileMesh(const std::string& name, int* mesh) {
  // "FG-GML-", the mesh number's 4 digits, "-", ..., the extension.
  const size_t kMeshAt = 7, kMeshDigits = 4, kDashAt = kMeshAt + kMeshDigits;
  const size_t kPrefix = kDashAt + 1, kExtension = 4;
  // At least 16 characters: 12 through the dash after the number, 4 for the extension. This keeps
  // the indexes below in range and the two parts from overlapping.
  if (name.size() < kPrefix + kExtension) return false;
  if (!sameLettersAnyCase(name, 0, "FG-GML-") || name[kDashAt] != '-') return false;
  int number = 0;
  for (size_t i = kMeshAt; i < kDashAt; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + (name[i] - '0');
  }
  const size_t dot = name.size() - kExtension;
  if (!sameLettersAnyCase(name, dot, ".XML") && !sameLettersAnyCase(name, dot, ".ZIP"))
    return false;
  *mesh = number;
  return true;
}

std::vector<int> downloadMeshes(const std::vector<FoundEntry>& entries) {
  std::set<int> meshes;
  // Read only after gsiFileMesh returns true, the one case in which it is set.
  int mesh;
  for (const FoundEntry& entry : entries)
    if (!entry.isFolder && gsiFileMesh(entry.name, &mesh)) meshes.insert(mesh);
  return std::vector<int>(meshes.begin(), meshes.end());
}
