#include "neighbourhood_list.h"

namespace {

struct ListEntry {
  int offset;                    // N - M
  const char* patternAfterMesh;  // the file name after the leading N
};

// Secondary mesh codes are the row digit (0 south to 7 north), then the column
// digit (0 west to 7 east). The groups run: M itself; the edge neighbours
// west, north, east, south; the corner neighbours north-west, north-east,
// south-east, south-west. Within a group the rows or columns next to M come
// first.
const ListEntry kEntries[] = {
    {0, "*.mem"},
    {-1, "*7.mem"}, {-1, "*6.mem"}, {-1, "*5.mem"},
    {100, "0*.mem"}, {100, "1*.mem"}, {100, "2*.mem"},
    {1, "*0.mem"}, {1, "*1.mem"}, {1, "*2.mem"},
    {-100, "7*.mem"}, {-100, "6*.mem"}, {-100, "5*.mem"},
    {99, "07.mem"}, {99, "06.mem"}, {99, "05.mem"},
    {99, "17.mem"}, {99, "16.mem"}, {99, "15.mem"},
    {99, "27.mem"}, {99, "26.mem"}, {99, "25.mem"},
    {101, "00.mem"}, {101, "01.mem"}, {101, "02.mem"},
    {101, "10.mem"}, {101, "11.mem"}, {101, "12.mem"},
    {101, "20.mem"}, {101, "21.mem"}, {101, "22.mem"},
    {-99, "70.mem"}, {-99, "71.mem"}, {-99, "72.mem"},
    {-99, "60.mem"}, {-99, "61.mem"}, {-99, "62.mem"},
    {-99, "50.mem"}, {-99, "51.mem"}, {-99, "52.mem"},
    {-101, "77.mem"}, {-101, "76.mem"}, {-101, "75.mem"},
    {-101, "67.mem"}, {-101, "66.mem"}, {-101, "65.mem"},
    {-101, "57.mem"}, {-101, "56.mem"}, {-101, "55.mem"},
};

}  // namespace

std::string listLineFor(const std::string& folderText, const char* patternAfterMesh,
                        int mesh) {
  const std::string number = std::to_string(mesh);
  return folderText + "\\" + number + "\\" + number + patternAfterMesh;
}

std::vector<std::string> fileListLines(const std::string& folderText, int mesh) {
  std::vector<std::string> lines;
  for (const ListEntry& entry : kEntries)
    lines.push_back(listLineFor(folderText, entry.patternAfterMesh, mesh + entry.offset));
  return lines;
}

bool writeFileList(std::FILE* list, const std::string& folderText, int mesh) {
  for (std::string line : fileListLines(folderText, mesh)) {
    line += "\n";
    if (std::fwrite(line.data(), 1, line.size(), list) != line.size()) return false;
  }
  return true;
}
