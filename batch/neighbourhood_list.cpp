#include "neighbourhood_list.h"

#include <cstdio>

namespace {

// '*' for every row or every column of the neighbour.
const char kAny = '*';

struct ListEntry {
  int offset;   // N - M
  char row;     // secondary mesh row, '0' (south) to '7' (north), or kAny
  char column;  // secondary mesh column, '0' (west) to '7' (east), or kAny
};

// The groups run: M itself; the edge neighbours west, north, east, south; the
// corner neighbours north-west, north-east, south-east, south-west. Within a
// group the rows or columns next to M come first, row outside column.
const ListEntry kEntries[] = {
    {0, kAny, kAny},   {-1, kAny, '7'},   {-1, kAny, '6'},   {-1, kAny, '5'},  {100, '0', kAny},
    {100, '1', kAny},  {100, '2', kAny},  {1, kAny, '0'},    {1, kAny, '1'},   {1, kAny, '2'},
    {-100, '7', kAny}, {-100, '6', kAny}, {-100, '5', kAny}, {99, '0', '7'},   {99, '0', '6'},
    {99, '0', '5'},    {99, '1', '7'},    {99, '1', '6'},    {99, '1', '5'},   {99, '2', '7'},
    {99, '2', '6'},    {99, '2', '5'},    {101, '0', '0'},   {101, '0', '1'},  {101, '0', '2'},
    {101, '1', '0'},   {101, '1', '1'},   {101, '1', '2'},   {101, '2', '0'},  {101, '2', '1'},
    {101, '2', '2'},   {-99, '7', '0'},   {-99, '7', '1'},   {-99, '7', '2'},  {-99, '6', '0'},
    {-99, '6', '1'},   {-99, '6', '2'},   {-99, '5', '0'},   {-99, '5', '1'},  {-99, '5', '2'},
    {-101, '7', '7'},  {-101, '7', '6'},  {-101, '7', '5'},  {-101, '6', '7'}, {-101, '6', '6'},
    {-101, '6', '5'},  {-101, '5', '7'},  {-101, '5', '6'},  {-101, '5', '5'},
};

bool isWholeMesh(const ListEntry& entry) {
  return entry.row == kAny && entry.column == kAny;
}

// The .mem file names after the leading N: "*.mem", "*7.mem", "0*.mem",
// "07.mem".
std::string memPatternAfterMesh(const ListEntry& entry) {
  if (isWholeMesh(entry)) return "*.mem";
  return std::string{entry.row, entry.column} + ".mem";
}

// The GSI names after "FG-GML-N-", without the extension: the secondary mesh
// code comes first, and a tertiary code, the product and the date may follow
// ("45-DEM10B-20161001", "45-07-DEM5A-20161001"), so one row of a neighbour
// is "4?*", one column "?5*", one secondary mesh "45*".
std::string gsiPatternAfterMesh(const ListEntry& entry) {
  if (isWholeMesh(entry)) return "*";
  const char row = entry.row == kAny ? '?' : entry.row;
  const char column = entry.column == kAny ? '?' : entry.column;
  return std::string{row, column, '*'};
}

// A .mem line: the folder text as typed, "\", the number N of the primary
// mesh whose folder holds the files, "\", then N again and the rest of the
// name.
std::string memListLine(const std::string& folderText, int mesh, const ListEntry& entry) {
  const std::string number = std::to_string(mesh + entry.offset);
  return folderText + "\\" + number + "\\" + number + memPatternAfterMesh(entry);
}

// Primary mesh numbers in GSI file names have four digits, those of Japan
// (3036 to 6848) without padding.
std::string gsiMeshText(int mesh) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", mesh);
  return text;
}

}  // namespace

std::vector<std::string> fileListLines(const std::string& folderText, int mesh) {
  std::vector<std::string> lines;
  for (const ListEntry& entry : kEntries) lines.push_back(memListLine(folderText, mesh, entry));
  return lines;
}

std::vector<std::string> downloadListLines(const std::string& folderText, int mesh) {
  std::vector<std::string> lines;
  for (const ListEntry& entry : kEntries) {
    const std::string stem = folderText + "\\FG-GML-" + gsiMeshText(mesh + entry.offset) + "-" +
                             gsiPatternAfterMesh(entry);
    lines.push_back(stem + ".xml");
    lines.push_back(stem + ".zip");
  }
  return lines;
}

bool writeFileList(std::FILE* list, const std::vector<std::string>& lines) {
  for (std::string line : lines) {
    line += "\n";
    if (std::fwrite(line.data(), 1, line.size(), list) != line.size()) return false;
  }
  return true;
}
