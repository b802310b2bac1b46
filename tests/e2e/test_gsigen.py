"""gsigen, the generator of sample data in the layout of the GSI's elevation
downloads (JPGIS GML DEM files and their zips).

The environment names it: GSIGEN_BIN (the tests skip without it). The layout
checked here is that of real DEM5A and DEM10B files: element order and
namespaces, the envelope of the mesh code cut to 9 decimals, the grid's
limits, one "TYPE,VALUE" tuple a line, the sequence rule and start point.
"""
import io
import re
import subprocess
import xml.etree.ElementTree as ET
import zipfile

import pytest

from conftest import LAUNCHER
from helpers import tool

FGD = "{http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema}"
GML = "{http://www.opengis.net/gml/3.2}"

# Every element of a real file, in document order.
SKELETON = [
    FGD + "Dataset", GML + "description", GML + "name", FGD + "DEM", FGD + "fid",
    FGD + "lfSpanFr", GML + "timePosition", FGD + "devDate", GML + "timePosition",
    FGD + "orgGILvl", FGD + "orgMDId", FGD + "type", FGD + "mesh", FGD + "coverage",
    GML + "boundedBy", GML + "Envelope", GML + "lowerCorner", GML + "upperCorner",
    GML + "gridDomain", GML + "Grid", GML + "limits", GML + "GridEnvelope", GML + "low",
    GML + "high", GML + "axisLabels", GML + "rangeSet", GML + "DataBlock",
    GML + "rangeParameters", GML + "QuantityList", GML + "tupleList", GML + "coverageFunction",
    GML + "GridFunction", GML + "sequenceRule", GML + "startPoint",
]
TUPLE = re.compile(r"(地表面|海水面|内水面),(-?\d+\.\d\d|-9999\.)")
# The volcano's crater lake lies in tertiary mesh 5439-07-34.
LAKE = "54390734"
LAKE_FILE = "FG-GML-5439-07-34-DEM5A-20161001.xml"


def gsigen(folder, *args):
    folder.mkdir(parents=True, exist_ok=True)
    completed = subprocess.run([*LAUNCHER, tool("GSIGEN_BIN"), *args], cwd=folder,
                               capture_output=True)
    assert completed.returncode == 0, completed.stderr
    return folder


def parse(data):
    """Elements in order, and the text of each by its tag (last one wins)."""
    order, text = [], {}
    for _, element in ET.iterparse(io.BytesIO(data), events=("end",)):
        text[element.tag] = element
    for _, element in ET.iterparse(io.BytesIO(data), events=("start",)):
        order.append(element.tag)
    return order, text


def tuples_of(data):
    body = data.split(b"<gml:tupleList>\r\n", 1)[1].split(b"</gml:tupleList>", 1)[0]
    return body.decode("utf-8").split("\r\n")[:-1]


@pytest.fixture(scope="module")
def dem5a(tmp_path_factory):
    folder = gsigen(tmp_path_factory.mktemp("gsigen") / "utf8", "-product", "DEM5A", "-lake",
                    ".", LAKE)
    return (folder / LAKE_FILE).read_bytes()


def test_dem5a_has_the_real_layout(dem5a):
    assert dem5a.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<Dataset ')
    assert b"\n" not in dem5a.replace(b"\r\n", b"")
    assert dem5a.endswith(b"\t</DEM>\r\n</Dataset>\r\n")
    order, element = parse(dem5a)
    assert order == SKELETON
    assert element[FGD + "type"].text == "5mメッシュ（標高）"
    assert element[FGD + "mesh"].text == LAKE
    assert element[GML + "Envelope"].attrib == {"srsName": "fguuid:jgd2011.bl"}
    # 36°01'30"N 139°55'30"E, 30" by 45": the upper corner cut, not rounded.
    assert element[GML + "lowerCorner"].text == "36.025 139.925"
    assert element[GML + "upperCorner"].text == "36.033333333 139.9375"
    assert element[GML + "low"].text == "0 0" and element[GML + "high"].text == "224 149"
    assert element[GML + "QuantityList"].attrib == {"uom": "DEM構成点"}
    assert element[GML + "sequenceRule"].attrib == {"order": "+x-y"}
    assert element[GML + "sequenceRule"].text == "Linear"
    assert element[GML + "startPoint"].text == "0 0"
    # One tuple a line, without indentation, right after the tag.
    lines = tuples_of(dem5a)
    assert len(lines) == 225 * 150
    assert all(TUPLE.fullmatch(line) for line in lines)
    kinds = {line.split(",")[0] for line in lines}
    assert kinds == {"地表面", "内水面"}
    assert all(line == "内水面,-9999." for line in lines if line.startswith("内水面"))
    # The summit, and the lake in its crater around the peak at 36.03°N
    # 139.93°E: row 60, column 90.
    heights = [float(line.split(",")[1]) for line in lines if line.startswith("地表面")]
    assert max(heights) == 3776 and min(heights) > 2000
    assert lines[60 * 225 + 90] == "内水面,-9999." and lines[0].startswith("地表面")


def test_encodings_and_line_ends_change_nothing_else(dem5a, tmp_path):
    sjis = (gsigen(tmp_path / "sjis", "-product", "DEM5A", "-lake", "-sjis", ".", LAKE)
            / LAKE_FILE).read_bytes()
    assert sjis.startswith(b'<?xml version="1.0" encoding="Shift_JIS"?>\r\n')
    assert sjis.decode("cp932").replace("Shift_JIS", "UTF-8").encode("utf-8") == dem5a
    # 表 and 構 end in the byte of a backslash.
    assert "地表面".encode("cp932") in sjis and b"\x8d\x5c" in sjis
    bom = (gsigen(tmp_path / "bom", "-product", "DEM5A", "-lake", "-bom", ".", LAKE)
           / LAKE_FILE).read_bytes()
    assert bom == b"\xef\xbb\xbf" + dem5a
    lf = (gsigen(tmp_path / "lf", "-product", "DEM5A", "-lake", "-lf", ".", LAKE)
          / LAKE_FILE).read_bytes()
    assert lf == dem5a.replace(b"\r\n", b"\n")


def test_start_and_end_cut_the_tuple_list(dem5a, tmp_path):
    cut = (gsigen(tmp_path, "-product", "DEM5A", "-lake", "-start", "3", "1", "-end", "10", "149",
                  ".", LAKE) / LAKE_FILE).read_bytes()
    _, element = parse(cut)
    assert element[GML + "startPoint"].text == "3 1"
    assert tuples_of(cut) == tuples_of(dem5a)[225 + 3:149 * 225 + 10 + 1]


def test_dem10b_of_a_coast(tmp_path):
    data = (gsigen(tmp_path, "-srs", "fguuid:jgd2024.bl", ".", "534070")
            / "FG-GML-5340-70-DEM10B-20161001.xml").read_bytes()
    order, element = parse(data)
    assert order == SKELETON
    assert element[FGD + "type"].text == "10mメッシュ（標高）"
    assert element[FGD + "mesh"].text == "534070"
    assert element[GML + "Envelope"].attrib == {"srsName": "fguuid:jgd2024.bl"}
    # 35°55'N 140°E, 5' by 7'30".
    assert element[GML + "lowerCorner"].text == "35.916666666 140"
    assert element[GML + "upperCorner"].text == "36 140.125"
    assert element[GML + "high"].text == "1124 749"
    lines = tuples_of(data)
    assert len(lines) == 1125 * 750
    assert all(TUPLE.fullmatch(line) for line in lines[::97])
    assert {line.split(",")[0] for line in lines} == {"地表面", "海水面"}
    assert all(line == "海水面,-9999." for line in lines if line.startswith("海水面"))


def test_zips_hold_the_files(dem5a, tmp_path):
    # A secondary mesh mostly at sea: the GSI's zips leave out tertiary meshes
    # with nothing on land, and "00" is left out by name.
    folder = gsigen(tmp_path, "-product", "DEM5A", "-zip", "-descriptors", "-absent", "sea,05",
                    ".", "534060")
    with zipfile.ZipFile(folder / "FG-GML-5340-60-DEM5A.zip") as z:
        assert z.testzip() is None
        infos = z.infolist()
        names = [i.filename for i in infos]
        assert 10 < len(names) < 99
        assert all(re.fullmatch(r"FG-GML-5340-60-\d\d-DEM5A-20161001\.xml", n) for n in names)
        assert "FG-GML-5340-60-05-DEM5A-20161001.xml" not in names
        assert all(i.flag_bits & 8 and i.compress_type == zipfile.ZIP_DEFLATED for i in infos)
        for name in names:
            assert "地表面".encode() in z.read(name)
    # Tertiary meshes go into the zip of their secondary mesh, stored if asked.
    folder = gsigen(tmp_path / "two", "-product", "DEM5A", "-zip", "-stored", "-lake", ".", LAKE,
                    "54390735")
    with zipfile.ZipFile(folder / "FG-GML-5439-07-DEM5A.zip") as z:
        assert [i.filename for i in z.infolist()] == [LAKE_FILE,
                                                      "FG-GML-5439-07-35-DEM5A-20161001.xml"]
        assert all(i.compress_type == zipfile.ZIP_STORED and not i.flag_bits & 8
                   for i in z.infolist())
        assert z.read(LAKE_FILE) == dem5a
