/*
 * Builds in memory the XML text of an elevation file for one mesh, with heights taken from a
 * function of latitude and longitude. findGsiProduct gives the grid, which gsiDemFileName and
 * gsiDemText both take along with the mesh. The text is a head, one line per cell running east
 * along each row and then south, and a tail. The layout chooses the encoding, the line ends and
 * the stretch of cells written, and the counts come from the same loop that writes the lines.
 */
#include "gsi_dem_file.h"

#include <cmath>
#include <cstdlib>

#include "gsi/mesh_code.h"
#include "terrain.h"

namespace {

const GsiProduct kProducts[] = {
    {"DEM10B", 1125, 750, false, "10mメッシュ（標高）",
     "10m\x83\x81\x83\x62\x83\x56\x83\x85\x81\x69\x95\x57\x8d\x82\x81\x6a"},
    {"DEM5A", 225, 150, true, "5mメッシュ（標高）",
     "5m\x83\x81\x83\x62\x83\x56\x83\x85\x81\x69\x95\x57\x8d\x82\x81\x6a"},
    {"DEM1A", 1125, 750, true, "1mメッシュ（標高）",
     "1m\x83\x81\x83\x62\x83\x56\x83\x85\x81\x69\x95\x57\x8d\x82\x81\x6a"},
};

// The other Japanese texts of a file, UTF-8 and Shift-JIS.
struct Text {
  const char* utf8;
  const char* shiftJis;
};
const Text kDescription = {"基盤地図情報メタデータ",
                           "\x8a\xee\x94\xd5\x92\x6e\x90\x7d\x8f\xee\x95\xf1\x83\x81\x83\x5e"
                           "\x83\x66\x81\x5b\x83\x5e"};
const Text kName = {"基盤地図情報ダウンロードデータ（GML版）",
                    "\x8a\xee\x94\xd5\x92\x6e\x90\x7d\x8f\xee\x95\xf1\x83\x5f\x83\x45\x83\x93"
                    "\x83\x8d\x81\x5b\x83\x68\x83\x66\x81\x5b\x83\x5e\x81\x69GML\x94\xc5\x81\x6a"};
const Text kQuantity = {"DEM構成点", "DEM\x8d\x5c\x90\xac\x93\x5f"};
const Text kGround = {"地表面", "\x92\x6e\x95\x5c\x96\xca"};
const Text kSeaWater = {"海水面", "\x8a\x43\x90\x85\x96\xca"};
const Text kInlandWater = {"内水面", "\x93\xe0\x90\x85\x96\xca"};

// Metres with two decimals, "-3.05"; "-9999." for no value.
void appendValue(std::string* out, double metres) {
  // Rounding comes before the split into digits, so a carry reaches the whole metres: 9.996
  // becomes 1000 hundredths and prints as "10.00". The sign is taken from the rounded number, so
  // -0.004 prints as "0.00" without a minus.
  long long hundredths = std::llround(metres * 100);
  if (hundredths < 0) out->push_back('-');
  long long magnitude = std::llabs(hundredths);
  *out += std::to_string(magnitude / 100);
  out->push_back('.');
  out->push_back(static_cast<char>('0' + magnitude / 10 % 10));
  out->push_back(static_cast<char>('0' + magnitude % 10));
}

}  // namespace

// The name must match exactly, case included. The pointer leads into the static table, so the
// caller must not free it; an unknown name gives null.
const GsiProduct* findGsiProduct(const std::string& name) {
  for (const GsiProduct& p : kProducts)
    if (name == p.name) return &p;
  return nullptr;
}

std::string gsiDemFileName(const Mesh& mesh, const GsiProduct& product) {
  // Only the mesh and the product enter the name, so two layouts of the same mesh and product
  // share one file name.
  return "FG-GML-" + dashedMeshCode(mesh.code) + "-" + product.name + "-20161001.xml";
}

std::string gsiDemText(const Mesh& mesh, const GsiProduct& product, const GsiDemLayout& layout,
                       double (*metres)(double, double), bool (*lake)(double, double),
                       GsiDemCounts* counts) {
  const bool sj = layout.shiftJis;
  // Japanese text has to go through this choice, or its bytes would disagree with the encoding
  // declared in the XML head.
  auto jp = [sj](const Text& t) { return std::string(sj ? t.shiftJis : t.utf8); };
  // The text carries its final line ends, so it has to be written in binary mode: text mode on
  // Windows would turn "\r\n" into "\r\r\n".
  const std::string nl = layout.crlf ? "\r\n" : "\n";
  const std::string type = sj ? product.typeShiftJis : product.typeUtf8;
  const int64_t columns = product.columns, rows = product.rows;
  *counts = GsiDemCounts();

  std::string out;
  // Sixteen bytes a cell is an estimate that spares most regrowth; the string still grows by
  // itself when the lines are longer.
  out.reserve(static_cast<size_t>(columns * rows * 16 + 4096));
  if (layout.byteOrderMark) out += "\xef\xbb\xbf";
  out += std::string("<?xml version=\"1.0\" encoding=\"") + (sj ? "Shift_JIS" : "UTF-8") + "\"?>" +
         nl + nl;
  out +=
      "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema "
      "FGD_GMLSchema.xsd\" " +
      nl + "\txmlns:gml=\"http://www.opengis.net/gml/3.2\" " + nl +
      "\txmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " + nl +
      "\txmlns:xlink=\"http://www.w3.org/1999/xlink\" " + nl +
      "\txmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" " + nl + "\tgml:id=\"Dataset1\">" +
      nl;
  out += "\t<gml:description>" + jp(kDescription) + " ID=fmdid:gsigen</gml:description>" + nl;
  out += "\t<gml:name>" + jp(kName) + "</gml:name>" + nl + "\t" + nl;
  out += "\t<DEM gml:id=\"DEM001\">" + nl;
  out += "\t\t<fid>fgoid:gsigen-" + mesh.code + "</fid>" + nl;
  out += "\t\t<lfSpanFr gml:id=\"DEM001-1\">" + nl +
         "\t\t\t<gml:timePosition>2016-10-01</gml:timePosition>" + nl + "\t\t</lfSpanFr>" + nl;
  out += "\t\t<devDate gml:id=\"DEM001-2\">" + nl +
         "\t\t\t<gml:timePosition>2016-10-01</gml:timePosition>" + nl + "\t\t</devDate>" + nl;
  out += "\t\t<orgGILvl>0</orgGILvl>" + nl + "\t\t<orgMDId>gsigen</orgMDId>" + nl;
  out += "\t\t<type>" + type + "</type>" + nl;
  out += "\t\t<mesh>" + mesh.code + "</mesh>" + nl;
  out += "\t\t<coverage gml:id=\"DEM001-3\">" + nl + "\t\t\t<gml:boundedBy>" + nl;
  out += "\t\t\t\t<gml:Envelope srsName=\"" + layout.srsName + "\">" + nl;
  out += "\t\t\t\t\t<gml:lowerCorner>" + cutDegrees(mesh.southSeconds) + " " +
         cutDegrees(mesh.westSeconds) + "</gml:lowerCorner>" + nl;
  out += "\t\t\t\t\t<gml:upperCorner>" + cutDegrees(mesh.northSeconds) + " " +
         cutDegrees(mesh.eastSeconds) + "</gml:upperCorner>" + nl;
  out += "\t\t\t\t</gml:Envelope>" + nl + "\t\t\t</gml:boundedBy>" + nl;
  // The high corner holds the last indices, not the counts: 1125 x 750 cells give "1124 749".
  out += "\t\t\t<gml:gridDomain>" + nl + "\t\t\t\t<gml:Grid dimension=\"2\" gml:id=\"DEM001-4\">" +
         nl + "\t\t\t\t\t<gml:limits>" + nl + "\t\t\t\t\t\t<gml:GridEnvelope>" + nl +
         "\t\t\t\t\t\t\t<gml:low>0 0</gml:low>" + nl + "\t\t\t\t\t\t\t<gml:high>" +
         std::to_string(columns - 1) + " " + std::to_string(rows - 1) + "</gml:high>" + nl +
         "\t\t\t\t\t\t</gml:GridEnvelope>" + nl + "\t\t\t\t\t</gml:limits>" + nl +
         "\t\t\t\t\t<gml:axisLabels>x y</gml:axisLabels>" + nl + "\t\t\t\t</gml:Grid>" + nl +
         "\t\t\t</gml:gridDomain>" + nl;
  out += "\t\t\t<gml:rangeSet>" + nl + "\t\t\t\t<gml:DataBlock>" + nl +
         "\t\t\t\t\t<gml:rangeParameters>" + nl + "\t\t\t\t\t\t<gml:QuantityList uom=\"" +
         jp(kQuantity) + "\"></gml:QuantityList>" + nl + "\t\t\t\t\t</gml:rangeParameters>" + nl +
         nl + "<gml:tupleList>" + nl;

  // A water line is the same for each cell, so it is built once; a ground line gets its height and
  // line end in the loop.
  const std::string ground = jp(kGround) + ",", sea = jp(kSeaWater) + ",-9999." + nl,
                    inland = jp(kInlandWater) + ",-9999." + nl;
  // Cell centres from the exact edges, in degrees.
  const double north = mesh.northSeconds / 3600.0, west = mesh.westSeconds / 3600.0;
  const double dy = (mesh.northSeconds - mesh.southSeconds) / 3600.0 / rows;
  const double dx = (mesh.eastSeconds - mesh.westSeconds) / 3600.0 / columns;
  // Cells are numbered row by row from the north-west. With 225 columns, a start at x 3, y 2 is
  // cell 2 * 225 + 3 = 453.
  const int64_t first = layout.startY * columns + layout.startX;
  // The end cell is itself written, and a negative endX means the grid's last cell.
  const int64_t last = layout.endX < 0 ? columns * rows - 1 : layout.endY * columns + layout.endX;
  // Both ends are held within the grid, whatever the layout asks for. Cells outside the stretch
  // get no line at all, not a "no value" line.
  for (int64_t cell = std::max<int64_t>(first, 0); cell <= last && cell < columns * rows; ++cell) {
    // The division is between integers and gives the row; the half then moves to the cell's
    // centre. Cell 453 of 225 columns is row 2, column 3, so it lies 2.5 * dy south and 3.5 * dx
    // east of the corner.
    const double lat = north - (cell / columns + 0.5) * dy;
    const double lon = west + (cell % columns + 0.5) * dx;
    // `lake` may be null, for no inland water. It is asked first, so it wins over the sea and
    // `metres` is not called for a lake cell.
    if (lake && lake(lat, lon)) {
      out += inland;
      ++counts->inlandWater;
      continue;
    }
    const double height = metres(lat, lon);
    // The comparison is exact: `metres` has to return kSea itself, as a value merely close to it
    // would be written as ground.
    if (height == kSea) {
      out += sea;
      ++counts->sea;
      continue;
    }
    out += ground;
    appendValue(&out, height);
    out += nl;
    ++counts->ground;
  }

  // The order "+x-y" describes the loop above, and the start point tells a reader which cell the
  // first line belongs to, since skipped cells leave no trace in the list.
  out += "</gml:tupleList>" + nl + nl + "\t\t\t\t</gml:DataBlock>" + nl + "\t\t\t</gml:rangeSet>" +
         nl + "\t\t\t<gml:coverageFunction>" + nl + "\t\t\t\t<gml:GridFunction>" + nl +
         "\t\t\t\t\t<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>" + nl +
         "\t\t\t\t\t<gml:startPoint>" + std::to_string(layout.startX) + " " +
         std::to_string(layout.startY) + "</gml:startPoint>" + nl + "\t\t\t\t</gml:GridFunction>" +
         nl + "\t\t\t</gml:coverageFunction>" + nl + "\t\t</coverage>" + nl + "\t</DEM>" + nl +
         "</Dataset>" + nl;
  return out;
}
