// A recording stand-in for the three terrain tools, used by the end-to-end
// suite. Installed under the names resample.exe, tmfcompress.exe and
// tmf2bgl.exe; it knows which one it is from the name it was started by.
//
// Environment:
//   TOOL_LOG   file to which one record per run is appended: the tool's name,
//              its arguments, and the working folder's "*.raw" files with
//              their sizes at that moment. Fields end with 0x1f, the record
//              with 0x1e.
//   TOOL_FAIL  the tool name (e.g. "tmfcompress.exe") that exits with 3
//              instead of succeeding.
// On success it leaves the file the real tool would leave: resample.exe
// "dm50.tmf", the others their last argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_search.h"

namespace {

std::string toolName(const char* argv0) {
  std::string name = argv0;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".exe") != 0) name += ".exe";
  return name;
}

long sizeOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = toolName(argv[0]);
  if (const char* log = std::getenv("TOOL_LOG")) {
    std::string record = name + "\x1f";
    for (int i = 1; i < argc; ++i) record += std::string(argv[i]) + "\x1f";
    std::vector<FoundEntry> tiles;
    findEntries("*.raw", &tiles);
    for (const FoundEntry& tile : tiles)
      record += "raw:" + tile.name + "=" + std::to_string(sizeOf(tile.name)) + "\x1f";
    record += "\x1e";
    if (std::FILE* f = std::fopen(log, "ab")) {
      std::fwrite(record.data(), 1, record.size(), f);
      std::fclose(f);
    }
  }
  const char* failing = std::getenv("TOOL_FAIL");
  if (failing && name == failing) return 3;
  std::string output = name == "resample.exe" ? "dm50.tmf" : (argc > 1 ? argv[argc - 1] : "");
  if (!output.empty()) {
    if (std::FILE* f = std::fopen(output.c_str(), "wb")) {
      std::fputs(name.c_str(), f);
      std::fclose(f);
    }
  }
  return 0;
}
