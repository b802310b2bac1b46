// gsigen [options] <folder> <mesh>...: writes sample files of the GSI's
// elevation data (JPGIS GML DEM, as downloaded today) for the made-up
// landscape of memgen, into one download folder: .xml files, or their zip
// files as the GSI delivers them. The landscape is evaluated at each cell
// centre's JGD2011 latitude and longitude with the same formula that memgen
// evaluates in the Tokyo datum: the two sample sets show the same hills some
// 400 m apart, which a made-up landscape does not mind.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gsi/mesh_code.h"
#include "gsi_dem_file.h"
#include "mesh.h"
#include "standins/report.h"
#include "terrain.h"
#include "tools/zip_writer/zip_writer.h"

namespace {

// Printed when an option is unknown or lacks its values, or when fewer than a folder and one mesh
// follow the options. An option with an unacceptable value gets a one-line reason through fail
// instead.
const char kUsage[] =
    "usage: gsigen [options] <folder> <mesh>...\n"
    "  mesh: a primary mesh number (its 64 secondary meshes), a secondary mesh code\n"
    "        (6 digits) or, for DEM5A and DEM1A, a tertiary mesh code (8 digits);\n"
    "        a secondary mesh of DEM5A or DEM1A stands for its 100 tertiary meshes\n"
    "  -product DEM10B|DEM5A|DEM1A  (default DEM10B)\n"
    "  -zip          one zip per secondary mesh, FG-GML-pppp-qr-PRODUCT.zip\n"
    "  -descriptors  zip members with data descriptors\n"
    "  -stored       zip members stored, not deflated\n"
    "  -sjis         Shift_JIS text (default UTF-8)\n"
    "  -bom          a UTF-8 byte-order mark\n"
    "  -lf           LF line ends (default CR LF)\n"
    "  -start X Y    the tuple list begins at column X, row Y (its startPoint)\n"
    "  -end X Y      the tuple list ends at column X, row Y\n"
    "  -absent LIST  tertiary meshes left out: their two digits, comma separated,\n"
    "                or \"sea\" for those that hold nothing but sea\n"
    "  -lake         the volcano's crater lake, inland water without heights\n"
    "  -srs NAME     the envelope's srsName (default fguuid:jgd2011.bl)\n";

int fail(const std::string& reason) {
  return failure("gsigen", reason);
}

// Accepts text only if strtoll consumes all of it: an empty string leaves end at text, and "12x"
// leaves it at 'x'. A sign passes, so "-5" yields -5 and the caller must check the range. *value
// is untouched on failure.
bool parseCount(const char* text, int64_t* value) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') return false;
  *value = v;
  return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps the line ends that gsiDemText chose; text mode on Windows would turn LF into
  // CR LF.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands before "&& ok" so that the file is closed even after a short write. Its result
  // counts because buffered bytes may reach the disk only here.
  if (f) ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

// Works in three passes: read the options, turn the mesh arguments into a list of files per
// secondary mesh, then make and write each file. Mesh arguments are all checked before the folder
// is created, so a wrong code leaves nothing on disk.
int main(int argc, char** argv) {
  const GsiProduct* product = findGsiProduct("DEM10B");
  GsiDemLayout layout;
  bool zip = false, descriptors = false, stored = false, lake = false, absentSea = false;
  std::set<std::string> absent;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string option = argv[i];
    // True if n more arguments follow the option. If not, its branch is passed over and the chain
    // ends in the usage text.
    auto values = [&](int n) { return i + n < argc; };
    if (option == "-product" && values(1)) {
      product = findGsiProduct(argv[++i]);
      if (!product) return fail(std::string("unknown product: ") + argv[i]);
    } else if (option == "-zip") {
      zip = true;
    } else if (option == "-descriptors") {
      descriptors = true;
    } else if (option == "-stored") {
      stored = true;
    } else if (option == "-sjis") {
      layout.shiftJis = true;
    } else if (option == "-bom") {
      layout.byteOrderMark = true;
    } else if (option == "-lf") {
      layout.crlf = false;
    } else if ((option == "-start" || option == "-end") && values(2)) {
      int64_t x, y;
      // Negative numbers are refused because -1 in endX and endY stands for the grid's own last
      // cell.
      if (!parseCount(argv[i + 1], &x) || !parseCount(argv[i + 2], &y) || x < 0 || y < 0)
        return fail(option + " takes a column and a row");
      (option == "-start" ? layout.startX : layout.endX) = x;
      (option == "-start" ? layout.startY : layout.endY) = y;
      i += 2;
    } else if (option == "-absent" && values(1)) {
      std::string list = argv[++i];
      // With "07,45" pos goes 0, 3, 6 and the loop ends past size 5. The "<=" lets an empty item
      // after a trailing comma be seen: "07," reaches pos 3, yields "" and is rejected.
      for (size_t pos = 0; pos <= list.size();) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        std::string item = list.substr(pos, comma - pos);
        if (item == "sea") {
          absentSea = true;
        } else if (item.size() == 2 && item[0] >= '0' && item[0] <= '9' && item[1] >= '0' &&
                   item[1] <= '9') {
          absent.insert(item);
        } else {
          return fail("-absent takes tertiary digits such as 07,45 or \"sea\", not " + item);
        }
        pos = comma + 1;
      }
    } else if (option == "-lake") {
      lake = true;
    } else if (option == "-srs" && values(1)) {
      layout.srsName = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return 1;
    }
  }
  if (argc - i < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Tested after the loop so that the order of -sjis and -bom does not matter.
  if (layout.shiftJis && layout.byteOrderMark) return fail("a byte-order mark is UTF-8's");
  const std::filesystem::path folder = argv[i++];

  // The files to write, grouped by secondary mesh for the zips.
  std::vector<std::string> secondaries;
  // The map gathers the meshes of one secondary mesh even when they are named apart on the command
  // line; secondaries keeps the order of first mention, which the map alone would lose.
  std::map<std::string, std::vector<Mesh>> files;
  auto addFile = [&](const Mesh& mesh) {
    // For a tertiary code such as 52387400 this is 523874; a secondary code is already six digits
    // and stays whole.
    std::string secondary = mesh.code.substr(0, 6);
    if (files.find(secondary) == files.end()) secondaries.push_back(secondary);
    files[secondary].push_back(mesh);
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    const std::vector<std::string> codes =
        isPrimaryMesh(arg) ? secondaryCodesOf(arg) : std::vector<std::string>{arg};
    for (const std::string& code : codes) {
      Mesh mesh;
      if (!parseMesh(code, &mesh)) return fail("not a mesh code: " + arg);
      if (mesh.tertiary() && !product->tertiary)
        return fail(std::string(product->name) + " has a file per secondary mesh, not " + arg);
      // One mesh is one file when its level matches the product's. What passes this point is a
      // secondary mesh for a tertiary product, to be split into its tertiary meshes.
      if (mesh.tertiary() || !product->tertiary) {
        addFile(mesh);
        continue;
      }
      for (char s = '0'; s <= '9'; ++s)
        for (char t = '0'; t <= '9'; ++t)
          if (absent.count(std::string{s, t}) == 0) {
            // The result needs no check: code has already parsed as a secondary mesh, and two
            // digits 0 to 9 always make a valid tertiary one, as 523874 with 0 and 7 gives
            // 52387407.
            parseMesh(code + s + t, &mesh);
            addFile(mesh);
          }
    }
  }

  std::error_code ec;
  // The error_code overload does not throw. ec is not read, so a folder that could not be made
  // shows up as the first file that cannot be opened.
  std::filesystem::create_directories(folder, ec);
  int written = 0, members = 0;
  for (const std::string& secondary : secondaries) {
    // Each member is written as soon as it is made: a zip of 100 DEM1A
    // members holds 1.5 GB of text.
    ZipWriter writer;
    // Holds only what the writer has appended since the last writeZipBytes, so memory need not
    // hold the whole archive.
    std::string bytes;
    const std::string zipPath =
        (folder / ("FG-GML-" + dashedMeshCode(secondary) + "-" + product->name + ".zip")).string();
    std::FILE* zipFile = nullptr;
    // Without -zip the && stops before fopen, and zipFile stays null.
    if (zip && !(zipFile = std::fopen(zipPath.c_str(), "wb")))
      return fail("cannot write " + zipPath);
    auto writeZipBytes = [&]() {
      const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), zipFile) == bytes.size();
      bytes.clear();
      return ok;
    };
    for (const Mesh& mesh : files[secondary]) {
      GsiDemCounts counts;
      const std::string text = gsiDemText(mesh, *product, layout, syntheticElevationMetres,
                                          lake ? inSyntheticCraterLake : nullptr, &counts);
      // The counts exist only once the text is made, so a sea mesh is generated and then dropped.
      // A lake cell counts as inland water and keeps its file. Skipped meshes are not added to
      // members.
      if (absentSea && mesh.tertiary() && counts.ground == 0 && counts.inlandWater == 0) continue;
      const std::string name = gsiDemFileName(mesh, *product);
      if (zip) {
        ZipMember member;
        member.name = name;
        member.data = text;
        member.deflated = !stored;
        member.descriptor = descriptors;
        if (!writer.add(member, &bytes) || !writeZipBytes()) return fail("cannot write " + zipPath);
      } else {
        const std::string path = (folder / name).string();
        if (!writeFile(path, text)) return fail("cannot write " + path);
        ++written;
      }
      ++members;
    }
    if (zip) {
      // finish must follow the last add, since the central directory lists the members added so
      // far. The file is closed on the next line whether or not this succeeded.
      bool ok = writer.finish(&bytes) && writeZipBytes();
      ok = std::fclose(zipFile) == 0 && ok;
      if (!ok) return fail("cannot write " + zipPath);
      ++written;
    }
  }
  // With -zip, written counts archives and members the files inside them; otherwise the two are
  // equal.
  std::fprintf(stderr, "gsigen: %d %s of %s (%d meshes) in %s\n", written,
               zip ? "zip files" : ".xml files", product->name, members, folder.string().c_str());
  return 0;
}
