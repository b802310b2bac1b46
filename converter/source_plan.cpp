#include "source_plan.h"

#include <map>
#include <set>

#include "ansi_text.h"
#include "console.h"
#include "messages.h"

namespace {

bool isGsi(const SourceMatch& match) {
  return match.kind != SourceKind::kMem;
}

// A tile name as the file systems of Windows compare it: ASCII letters
// without case. The second byte of a double-byte character is no letter.
std::string folded(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size();) {
    const size_t length = characterLengthAt(out, i);
    if (length == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
    i += length;
  }
  return out;
}

std::FILE* openSource(const std::string& path) {
  std::FILE* file = openRegularFileForReading(path);
  if (!file) failWith(msg::kCantOpenFile + shownInMessage(path) + "\n");
  return file;
}

}  // namespace

std::string tileNameFor(const std::string& foundName) {
  size_t dot = findLastCharacter(foundName, ".");
  return (dot == std::string::npos ? foundName : foundName.substr(0, dot)) + ".raw";
}

std::vector<PlannedTile> groupSources(const std::vector<SourceMatch>& matches) {
  std::vector<PlannedTile> tiles;
  std::map<std::string, size_t> groupOfMesh;
  for (size_t i = 0; i < matches.size(); ++i) {
    const SourceMatch& match = matches[i];
    if (!isGsi(match)) {
      tiles.push_back({{i}, ""});
      continue;
    }
    bool named = false;
    for (size_t j = 0; j < i && !named; ++j)
      named = isGsi(matches[j]) && matches[j].identity == match.identity;
    if (named) continue;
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
  std::vector<std::string> natural;
  std::set<std::string> naturalNames, assignedNames;
  for (const PlannedTile& tile : *tiles) {
    natural.push_back(tileNameFor(matches[tile.sources.front()].foundName));
    naturalNames.insert(folded(natural.back()));
  }
  for (size_t k = 0; k < tiles->size(); ++k) {
    PlannedTile& tile = (*tiles)[k];
    const FileIdentity& identity = matches[tile.sources.front()].identity;
    // The same file named twice keeps the name it had the first time.
    for (size_t j = 0; j < k && tile.tileName.empty(); ++j)
      if (folded(natural[j]) == folded(natural[k]) &&
          matches[(*tiles)[j].sources.front()].identity == identity)
        tile.tileName = (*tiles)[j].tileName;
    if (tile.tileName.empty()) {
      // A suffixed name is one that no tile of the run bears by nature, so
      // that no later tile can want it.
      const std::string stem = natural[k].substr(0, natural[k].size() - 4);
      std::string name = natural[k];
      for (int n = 2; assignedNames.count(folded(name)) != 0 ||
                      (name != natural[k] && naturalNames.count(folded(name)) != 0);
           ++n)
        name = stem + "~" + std::to_string(n) + ".raw";
      tile.tileName = name;
    }
    assignedNames.insert(folded(tile.tileName));
  }
}

std::vector<PlannedTile> planTiles(const std::vector<SourceMatch>& matches,
                                   const FileIdentity* fileList) {
  std::vector<PlannedTile> tiles = groupSources(matches);
  nameTiles(matches, &tiles);
  for (const PlannedTile& tile : tiles) {
    const std::string& name = tile.tileName;
    // The control file names the tile on one line, inside double quotes; a
    // POSIX file name may hold a CR, a line feed or a quote, which would
    // break it. A tile that would replace a source of the run or the file
    // list would destroy it before it is read.
    bool refused = name.find_first_of("\r\n\"") != std::string::npos;
    FileIdentity existing;
    if (!refused && identifyPath(name, &existing)) {
      refused = fileList && existing == *fileList;
      for (const SourceMatch& match : matches) refused = refused || existing == match.identity;
    }
    if (refused) failWith(msg::kCantOpenFile + shownInMessage(name) + "\n");
  }
  return tiles;
}

void convertPlannedTile(ConversionRun& run, int number, ResampleControlFile& controlFile,
                        const std::vector<SourceMatch>& matches, const PlannedTile& tile) {
  const SourceMatch& first = matches[tile.sources.front()];
  if (first.kind == SourceKind::kMem) {
    std::FILE* source = openSource(first.path);
    // Read in large blocks of the converter's own: a stream buffer would
    // only cost an allocation and a size query per source.
    std::setvbuf(source, nullptr, _IONBF, 0);
    convertMemSource(run, number, controlFile, source, first.path, tile.tileName,
                     first.fixedBounds);
    std::fclose(source);
    return;
  }
  std::string message;
  if (tile.sources.size() == 1) {
    std::FILE* source = openSource(first.path);
    std::setvbuf(source, nullptr, _IONBF, 0);
    const bool read =
        first.kind == SourceKind::kZip
            ? run.demReader->readZipFile(source, first.path, run.demSource.get(), &message)
            : run.demReader->readGmlFile(source, first.path, run.demSource.get(), &message);
    std::fclose(source);
    if (!read) failWith(message);
  } else {
    std::vector<DemGroupReader::Source> sources;
    for (size_t i : tile.sources)
      sources.push_back({matches[i].path, matches[i].kind == SourceKind::kZip, matches[i].head});
    auto open = [&](size_t i) {
      std::FILE* source = openSource(sources[i].path);
      std::setvbuf(source, nullptr, _IONBF, 0);
      return source;
    };
    if (!run.groupReader->readGroup(sources, open, run.demSource.get(), &message))
      failWith(message);
  }
  convertDemSource(run, number, controlFile, first.path, tile.tileName, first.fixedBounds);
}
