#include "source_plan.h"

#include <map>
#include <set>

#include "converter_messages.h"
#include "platform/ansi_text.h"
#include "platform/file_names.h"
#include "platform/wildcard.h"

bool isTakenByCleanUp(const std::string& name) {
  return matchesWildcard("*" + std::string(kTileExtension), name);
}

std::string tileNameFor(const std::string& foundName) {
  size_t dot = findLastCharacter(foundName, ".");
  return (dot == std::string::npos ? foundName : foundName.substr(0, dot)) +
         std::string(kTileExtension);
}

std::vector<PlannedTile> groupSources(const std::vector<SourceMatch>& matches) {
  std::vector<PlannedTile> tiles;
  std::map<std::string, size_t> groupOfMesh;
  for (size_t i = 0; i < matches.size(); ++i) {
    const SourceMatch& match = matches[i];
    if (match.kind == SourceKind::kMem) {
      tiles.push_back({{i}, ""});
      continue;
    }
    if (isGsiFileNamedBefore(matches, i, match)) continue;
    auto group = groupOfMesh.find(match.head.secondaryMesh);
    if (group == groupOfMesh.end()) {
      groupOfMesh[match.head.secondaryMesh] = tiles.size();
      tiles.push_back({{i}, ""});
    } else {
      tiles[group->second].sources.push_back(i);
    }
  }
  return tiles;
}

void nameTiles(const std::vector<SourceMatch>& matches, std::vector<PlannedTile>* tiles) {
  // The name each tile would bear by its first source alone, and the
  // earlier tiles of each such name as Windows compares names.
  std::vector<std::string> ownNames;
  std::set<std::string> ownNamesCompared, assignedNames;
  std::map<std::string, std::vector<size_t>> tilesOfOwnName;
  for (const PlannedTile& tile : *tiles) {
    ownNames.push_back(tileNameFor(matches[tile.sources.front()].foundName));
    ownNamesCompared.insert(comparedName(ownNames.back()));
  }
  for (size_t k = 0; k < tiles->size(); ++k) {
    PlannedTile& tile = (*tiles)[k];
    const std::string& own = ownNames[k];
    const FileIdentity& identity = matches[tile.sources.front()].identity;
    // The same file named twice keeps the name it had the first time.
    std::vector<size_t>& sameOwnName = tilesOfOwnName[comparedName(own)];
    for (size_t j : sameOwnName)
      if (matches[(*tiles)[j].sources.front()].identity == identity) {
        tile.tileName = (*tiles)[j].tileName;
        break;
      }
    sameOwnName.push_back(k);
    if (tile.tileName.empty()) {
      // A suffixed name is one that no tile of the run bears as its own, so
      // that no later tile can want it.
      const std::string stem = own.substr(0, own.size() - kTileExtension.size());
      std::string name = own;
      for (int n = 2; assignedNames.count(comparedName(name)) != 0 ||
                      (name != own && ownNamesCompared.count(comparedName(name)) != 0);
           ++n)
        name = stem + "~" + std::to_string(n) + std::string(kTileExtension);
      tile.tileName = name;
    }
    assignedNames.insert(comparedName(tile.tileName));
  }
}

RunError planTiles(const std::vector<SourceMatch>& matches, const FileIdentity* fileList,
                   const FileIdentity* controlFile, const IdentifyPath& identify,
                   std::vector<PlannedTile>* tiles) {
  *tiles = groupSources(matches);
  nameTiles(matches, tiles);
  for (const PlannedTile& tile : *tiles) {
    const std::string& name = tile.tileName;
    // The control file names the tile on one line, inside double quotes; a
    // POSIX file name may hold a CR, a line feed or a quote, which would
    // break it. A tile that would replace a source of the run or the file
    // list would destroy it before it is read.
    bool refused = name.find_first_of("\r\n\"") != std::string::npos;
    FileIdentity existing;
    if (!refused && identify(name, &existing)) {
      refused = fileList && existing == *fileList;
      for (const SourceMatch& match : matches) refused = refused || existing == match.identity;
    }
    if (refused) return RunError::naming(msg::kCantOpenFile, name);
  }
  // A source that the clean-up takes would be gone after "done.", and one
  // that is the control file would be emptied before it is read.
  for (const SourceMatch& match : matches)
    if ((match.inWorkingFolder && isTakenByCleanUp(match.foundName)) ||
        (controlFile && match.identity == *controlFile))
      return RunError::naming(msg::kCantOpenFile, match.path);
  return RunError();
}
