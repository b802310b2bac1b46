// The run's sources, all known before the first tile is written: which of the
// matches make one tile together, every tile's name, and the tiles that must
// not be written. Pure: what it needs of the disk it is given.
//
// A .mem source is a tile of its own. GSI sources (GML files and zips) of one
// secondary mesh make one group, wherever they stand among the sources; the
// same file named twice counts once. A group of one source is converted as
// that source alone; a larger one becomes one tile of the whole secondary
// mesh (tile_assembly.h). Tiles and their sections come in the order of each
// one's first source, and a group takes the "--" state of its first source:
// the place where its section stands.
//
// A tile is named after its first source: the found name up to its last "."
// and ".raw". A later tile whose name an earlier one already bears, as the
// file systems of Windows compare names (letter case aside, of É and é as of
// A and a: file_names.h), takes "~2", "~3" ... before ".raw", the first such name that no
// tile of the run bears, unless both are the same file named twice: a .mem
// file named twice keeps one name for its two sections.
#ifndef CONVERTER_SOURCE_PLAN_H_
#define CONVERTER_SOURCE_PLAN_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "run_error.h"
#include "source_pattern.h"

inline constexpr std::string_view kTileExtension = ".raw";

// One tile and its section.
struct PlannedTile {
  std::vector<size_t> sources;  // matches, in the order listed
  std::string tileName;
};

// The tiles of the matches, in the order of each one's first source.
std::vector<PlannedTile> groupSources(const std::vector<SourceMatch>& matches);

// Names every tile after its first source, the clashes resolved.
void nameTiles(const std::vector<SourceMatch>& matches, std::vector<PlannedTile>* tiles);

// The name of a tile whose first source has this found name:
// "533901.mem" -> "533901.raw", "a.b.mem" -> "a.b.raw".
std::string tileNameFor(const std::string& foundName);

// Whether the clean-up ("del *.raw") takes a file of the working folder of
// this name: it ends in ".raw", letter case aside.
bool isTakenByCleanUp(const std::string& name);

// Which file a name in the working folder reaches, as identifyPath tells;
// false when none.
using IdentifyPath = std::function<bool(const std::string& name, FileIdentity* identity)>;

// The plan of a run, once every source pattern is expanded: groups, names,
// and the refusals, before anything is written: a source that the clean-up
// would take or that is the run's control file ("can't open file : PATH"),
// and a tile that must not be written ("can't open file : TILE"): one that
// would replace a source of the run or the "-f" list, or whose name would
// break its quoted line in the control file. `fileList` and `controlFile`
// are the identities of the "-f" list and of "dm50.inf", each null when there
// is none.
RunError planTiles(const std::vector<SourceMatch>& matches, const FileIdentity* fileList,
                   const FileIdentity* controlFile, const IdentifyPath& identify,
                   std::vector<PlannedTile>* tiles);

#endif  // CONVERTER_SOURCE_PLAN_H_
