// memgen <data folder> <mesh>...: writes sample .mem files of a made-up
// landscape in the folder layout of the data set, <folder>/<pppp>/<code>.mem.
// A mesh is a primary mesh number (its 64 secondary meshes) or one secondary
// mesh code.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mem_record.h"
#include "standins/report.h"
#include "terrain.h"

namespace {

int fail(const std::string& reason) {
  return failure("memgen", reason);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return fail("usage: memgen <data folder> <primary mesh number | secondary mesh code>...");
  const std::filesystem::path folder = argv[1];
  std::vector<Mesh> meshes;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const std::string& code :
         isPrimaryMesh(arg) ? secondaryCodesOf(arg) : std::vector<std::string>{arg}) {
      Mesh mesh;
      if (!parseMesh(code, &mesh) || mesh.tertiary())
        return fail("not a primary mesh number or secondary mesh code: " + arg);
      meshes.push_back(mesh);
    }
  }
  for (const Mesh& mesh : meshes) {
    const std::filesystem::path dir = folder / mesh.code.substr(0, 4);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / (mesh.code + ".mem")).string();
    const std::string text = memFileText(mesh, syntheticElevationTenths);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) return fail("cannot write " + path);
  }
  std::fprintf(stderr, "memgen: %zu .mem files in %s\n", meshes.size(), folder.string().c_str());
  return 0;
}
