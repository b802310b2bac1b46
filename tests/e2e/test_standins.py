"""The stand-in terrain tools, the sample-data generator and the preview.

The environment names what to run (each test skips without it):
  STANDINS_DIR     folder holding our resample.exe, tmfcompress.exe, tmf2bgl.exe
  MEMGEN_BIN       the sample-data generator
  TMFPREVIEW_BIN   the preview
The formats are decoded here from their description, independently of the
C++ readers.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import zlib

import pytest

from conftest import LAUNCHER, Workspace
from helpers import tool
from memfile import mem_bytes

NO_DATA = -32768
MESHES = ["533945", "533946", "533955", "533956"]


def standin(name):
    folder = os.environ.get("STANDINS_DIR")
    if not folder or not os.path.exists(os.path.join(folder, name)):
        pytest.skip("STANDINS_DIR is not set")
    return os.path.join(folder, name)


def read_mosaic(data):
    assert data[:4] == b"TMF1"
    columns, rows, lod = struct.unpack_from("<3i", data, 4)
    north, south, west, east, width, height = struct.unpack_from("<6d", data, 16)
    assert len(data) == 64 + 2 * columns * rows
    samples = struct.unpack_from(f"<{columns * rows}h", data, 64)
    return dict(columns=columns, rows=rows, lod=lod, north=north, south=south, west=west,
                east=east, width=width, height=height, samples=samples)


def control_sections(text):
    """{section name: {key: value}} of a control file."""
    sections, current = {}, None
    for line in text.decode("latin-1").split("\n"):
        if line.startswith("["):
            current = sections.setdefault(line.strip("[]"), {})
        elif "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            current[key.strip()] = value.strip().strip('"')
    return sections


def tile_sample(index, row, column):
    """Metres, distinct enough that a cell one off in any direction differs."""
    return (row * 201 + column * 7 + index * 1013) % 9000


@pytest.fixture(scope="module")
def chain(tmp_path_factory):
    """The real converter over four secondary meshes with the stand-ins first
    on PATH, tiles kept. The second run moves the area's north-west corner out
    by 0.6 of a cell, so that cell centres fall off the tiles' own centres
    and the grid gets a row and a column that no tile covers."""
    standins = os.path.dirname(standin("resample.exe"))
    ws = Workspace(tmp_path_factory.mktemp("chain"))
    for i, code in enumerate(MESHES):
        ws.write(f"data/{code}.mem",
                 mem_bytes(code, samples=lambda r, c, i=i: tile_sample(i, r, c) * 10))
    r = ws.kavrolt("-keep", "out.bgl", "data/*.mem", path_first=[standins])
    assert r.status == 0, r.stderr
    m = read_mosaic(ws.path("dm50.tmf").read_bytes())
    area = [m["north"] + 0.6 * m["height"], m["south"], m["east"], m["west"] - 0.6 * m["width"]]
    r = ws.kavrolt("-keep", "-lod", "8", "-range", *map(repr, area), "out.bgl", "data/*.mem",
                   path_first=[standins])
    assert r.status == 0, r.stderr
    return ws


def tiles_of(ws, inf):
    tiles = []
    for n in range(1, int(inf["Source"]["NumberOfSources"]) + 1):
        s = inf[f"Source{n}"]
        cells = int(s["NumOfCellsPerLine"])
        raw = ws.path(s["SourceFile"]).read_bytes()
        tiles.append(dict(lat=float(s["Lat"]), lon=float(s["Lon"]), n=cells,
                          dx=float(s["CellXdimensionDeg"]), dy=float(s["CellYdimensionDeg"]),
                          samples=struct.unpack(f"<{cells * cells}h", raw)))
    return tiles


def sample_under(tiles, lat, lon):
    """The sample of the first tile that covers the point, or NO_DATA."""
    for t in tiles:
        y, x = (t["lat"] - lat) / t["dy"], (lon - t["lon"]) / t["dx"]
        if 0 <= y < t["n"] and 0 <= x < t["n"]:
            return t["samples"][int(y) * t["n"] + int(x)]
    return NO_DATA


def test_mosaic_cells_take_the_tile_sample_under_their_centre(chain):
    inf = control_sections(chain.path("dm50.inf").read_bytes())
    m = read_mosaic(chain.path("dm50.tmf").read_bytes())
    dest = inf["Destination"]
    assert m["lod"] == 8
    for key, name in [("north", "NorthLat"), ("south", "SouthLat"), ("west", "WestLong"),
                      ("east", "EastLong")]:
        assert m[key] == pytest.approx(float(dest[name]), abs=1e-9)
    tiles = tiles_of(chain, inf)
    assert m["width"] == pytest.approx(min(t["dx"] for t in tiles), rel=1e-12)
    assert m["height"] == pytest.approx(min(t["dy"] for t in tiles), rel=1e-12)
    assert (m["columns"], m["rows"]) == (401, 401)

    checked = 0
    for i in range(0, m["rows"], 13):
        lat = m["north"] - (i + 0.5) * m["height"]
        for j in range(0, m["columns"], 11):
            lon = m["west"] + (j + 0.5) * m["width"]
            expected = sample_under(tiles, lat, lon)
            assert m["samples"][i * m["columns"] + j] == expected, (i, j)
            checked += expected != NO_DATA
    assert checked > 1000
    assert set(m["samples"][:m["columns"]]) == {NO_DATA}
    assert set(m["samples"][::m["columns"]]) == {NO_DATA}


def test_compressed_mosaic_and_container(chain):
    plain = chain.path("dm50.tmf").read_bytes()
    packed = chain.path("dm50c.tmf").read_bytes()
    assert packed[:4] == b"TMFZ"
    assert struct.unpack_from("<I", packed, 4)[0] == len(plain)
    assert zlib.decompress(packed[8:]) == plain
    bgl = chain.path("out.bgl").read_bytes()
    assert bgl[:4] == b"TBGL"
    assert struct.unpack_from("<II", bgl, 4) == (len(packed), zlib.crc32(packed))
    assert bgl[12:] == packed


def fresh_copy(chain, tmp_path):
    ws = Workspace(tmp_path)
    for name in ["dm50.inf", "dm50.tmf", "dm50c.tmf", *[c + ".raw" for c in MESHES]]:
        shutil.copy(chain.path(name), ws.path(name))
    return ws


def edit_inf(pattern, replacement):
    def edit(ws):
        text = ws.path("dm50.inf").read_bytes()
        changed = re.sub(pattern, replacement, text, count=1, flags=re.M)
        assert changed != text
        ws.path("dm50.inf").write_bytes(changed)
    return edit


def remove(name):
    return lambda ws: ws.path(name).unlink()


def cut(name, size):
    def edit(ws):
        ws.path(name).write_bytes(ws.path(name).read_bytes()[:size])
    return edit


def no_sources(ws):
    ws.path("dm50.inf").write_bytes(
        b"[Source]\nType = MultiSource\nNumberOfSources = 0\n\n[Destination]\n"
        b"LOD                 = Auto\nDestDir             = \".\"\n"
        b"DestBaseFileName    = \"dm50\"\nNorthLat            = -10000.000000\n"
        b"SouthLat            = 10000.000000\nWestLong            = 10000.000000\n"
        b"EastLong            = -10000.000000\n")


RESAMPLE_ERRORS = [
    ("missing tile", remove("533946.raw"), "names 533946.raw, which cannot be read"),
    ("short tile", cut("533955.raw", 79998), "533955.raw holds 79998 bytes"),
    ("no source", no_sources, "no source to resample"),
    ("count", edit_inf(rb"^NumberOfSources = 4", b"NumberOfSources = 3"),
     "NumberOfSources is 3 but 4 source sections"),
    ("north below south", edit_inf(rb"^NorthLat( += )\S+", rb"NorthLat\g<1>35.0"),
     "north is not above its south"),
    ("east before west", edit_inf(rb"^EastLong( += )\S+", rb"EastLong\g<1>139.0"),
     "east is not beyond its west"),
    ("hair-thin cells",
     edit_inf(rb"^CellXdimensionDeg( += )\S+", rb"CellXdimensionDeg\g<1>1e-200"),
     "too large for a grid of at most 67108864 cells"),
    ("not a number", edit_inf(rb"^Lat( += )\S+", rb"Lat\g<1>north"), "Lat is not a number"),
    ("no cells", edit_inf(rb"^NumOfLines( += )\S+", rb"NumOfLines\g<1>0"),
     "NumOfLines must be a whole number"),
    ("unknown key", edit_inf(rb"^NumOfLines", b"NumOfLine"), "unknown key NumOfLine"),
    ("cell type", edit_inf(rb"^CellType( += )\S+", rb"CellType\g<1>F32"), "CellType must be S16LSB"),
    ("no control file", remove("dm50.inf"), "cannot open dm50.inf"),
]


@pytest.mark.parametrize("case, damage, message", RESAMPLE_ERRORS, ids=[c[0] for c in RESAMPLE_ERRORS])
def test_resample_refuses_bad_input(chain, tmp_path, case, damage, message):
    ws = fresh_copy(chain, tmp_path)
    ws.path("dm50.tmf").unlink()
    damage(ws)
    r = ws.run(standin("resample.exe"), "dm50.inf")
    assert r.status != 0
    assert r.stderr.startswith(b"resample.exe: ") and message.encode() in r.stderr
    assert not ws.path("dm50.tmf").exists()


MAX_CELLS = 1 << 26


def test_resample_coarsens_a_grid_beyond_its_limit(chain, tmp_path):
    """An area of 10 x 8 degrees at the tiles' spacing needs about 4.5 times
    the cells the stand-in allows: twice the spacing is still too fine, three
    times fits."""
    ws = fresh_copy(chain, tmp_path)
    ws.path("dm50.tmf").unlink()
    dest = control_sections(ws.path("dm50.inf").read_bytes())["Destination"]
    north, west = float(dest["NorthLat"]), float(dest["WestLong"])
    edit_inf(rb"^SouthLat( += )\S+", rb"SouthLat\g<1>" + f"{north - 7.9:f}".encode())(ws)
    edit_inf(rb"^EastLong( += )\S+", rb"EastLong\g<1>" + f"{west + 10:f}".encode())(ws)
    inf = control_sections(ws.path("dm50.inf").read_bytes())
    dest = inf["Destination"]
    tiles = tiles_of(ws, inf)
    width, height = min(t["dx"] for t in tiles), min(t["dy"] for t in tiles)

    def grid(factor):
        return (max(1, round((float(dest["EastLong"]) - west) / (width * factor))),
                max(1, round((north - float(dest["SouthLat"])) / (height * factor))))
    assert [grid(f)[0] * grid(f)[1] > MAX_CELLS for f in (1, 2, 3)] == [True, True, False]

    r = ws.run(standin("resample.exe"), "dm50.inf")
    assert r.status == 0, r.stderr
    columns, rows = grid(3)
    assert re.fullmatch(
        rf"resample\.exe: 4 tiles -> dm50\.tmf, {columns} x {rows} cells \(3 times the finest "
        rf"source spacing, to stay within {MAX_CELLS} cells\), 0\.\d% covered\r?\n".encode(),
        r.stderr), r.stderr
    data = ws.path("dm50.tmf").read_bytes()
    assert struct.unpack_from("<2i", data, 4) == (columns, rows)
    assert struct.unpack_from("<2d", data, 48) == pytest.approx((3 * width, 3 * height), rel=1e-12)
    assert len(data) == 64 + 2 * columns * rows
    checked = 0
    for i in range(0, 150, 7):
        for j in range(0, 150, 5):
            expected = sample_under(tiles, north - (i + 0.5) * 3 * height,
                                    west + (j + 0.5) * 3 * width)
            assert struct.unpack_from("<h", data, 64 + 2 * (i * columns + j))[0] == expected
            checked += expected != NO_DATA
    assert checked > 300


def flip_last_byte(name):
    def edit(ws):
        data = bytearray(ws.path(name).read_bytes())
        data[-5] ^= 0xFF
        ws.path(name).write_bytes(bytes(data))
    return edit


PACKING_ERRORS = [
    ("tmfcompress.exe", ["dm50.tmf"], None, "usage"),
    ("tmfcompress.exe", ["missing.tmf", "out"], None, "cannot open missing.tmf"),
    ("tmfcompress.exe", ["533945.raw", "out"], None, "no TMF1 magic"),
    ("tmfcompress.exe", ["dm50.tmf", "out"], cut("dm50.tmf", 1000), "header asks for"),
    ("tmf2bgl.exe", ["dm50.tmf", "out"], None, "no TMFZ magic"),
    ("tmf2bgl.exe", ["dm50c.tmf", "out"], flip_last_byte("dm50c.tmf"), "damaged"),
    ("tmf2bgl.exe", ["dm50c.tmf", "out"], cut("dm50c.tmf", 6), "cut short"),
]


@pytest.mark.parametrize("name, args, damage, message", PACKING_ERRORS)
def test_packing_tools_refuse_bad_input(chain, tmp_path, name, args, damage, message):
    ws = fresh_copy(chain, tmp_path)
    if damage:
        damage(ws)
    r = ws.run(standin(name), *args)
    assert r.status != 0
    assert r.stderr.startswith(name.encode() + b": ") and message.encode() in r.stderr
    assert not ws.path("out").exists()


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
    return struct.unpack(">II", data[16:24])


def test_preview_reads_every_layer_alike(chain, tmp_path):
    preview = tool("TMFPREVIEW_BIN")
    ws = Workspace(tmp_path)
    pictures = []
    for name in ["dm50.tmf", "dm50c.tmf", "out.bgl"]:
        shutil.copy(chain.path(name), ws.path(name))
        r = ws.run(preview, "-size", "100", name, name + ".png")
        assert r.status == 0, r.stderr
        pictures.append(ws.path(name + ".png").read_bytes())
    assert 50 < max(png_size(pictures[0])) <= 100
    assert pictures[0] == pictures[1] == pictures[2]
    flip_last_byte("out.bgl")(ws)
    r = ws.run(preview, "out.bgl", "bad.png")
    assert r.status != 0 and b"checksum" in r.stderr and not ws.path("bad.png").exists()


# Four secondary meshes around 36°N 140°E: the corner of four primary meshes.
CORNER = ["533977", "534070", "543907", "544000"]


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    root = tmp_path_factory.mktemp("memgen")
    completed = subprocess.run([*LAUNCHER, tool("MEMGEN_BIN"), "data", *CORNER], cwd=root,
                               capture_output=True)
    assert completed.returncode == 0, completed.stderr
    return root / "data"


def grid_of(path):
    records = path.read_bytes().split(b"\r\n")
    assert records[-1] == b"" and len(records) == 202
    return [[int(line[9 + 5 * k:14 + 5 * k]) for k in range(200)] for line in records[1:201]]


def test_generator_record_layout(generated):
    assert sorted(p.relative_to(generated).as_posix() for p in generated.rglob("*")
                  if p.is_file()) == sorted(f"{c[:4]}/{c}.mem" for c in CORNER)
    records = (generated / "5339" / "533977.mem").read_bytes().split(b"\r\n")
    assert all(len(line) == 1009 for line in records[:201])
    header = records[0]
    assert header[:29] == b"533977" + b"25000" + b"199519982001" + b"200200"
    # 35°55'N 139°52'30"E to 36°00'N 140°00'E.
    assert header[29:57] == b"0355500" + b"1395230" + b"0360000" + b"1400000"
    assert header[57:58] == b" " and header[78:].strip() == b""
    assert header[58:78] == "合成５３３９７７".encode("shift_jis") + b"    "
    for number, line in enumerate(records[1:201], start=1):
        assert line[:9] == b"533977" + f"{number:03d}".encode()
        assert re.fullmatch(rb"(?:\d{5}|-\d{4})*", line[9:])


def test_generated_terrain_is_seamless_and_varied(generated):
    sw, se = grid_of(generated / "5339/533977.mem"), grid_of(generated / "5340/534070.mem")
    nw = grid_of(generated / "5439/543907.mem")
    step_inside = max(abs(row[k + 1] - row[k]) for row in sw for k in range(199))
    across_east = max(abs(sw[r][199] - se[r][0]) for r in range(200)
                      if -9999 not in (sw[r][199], se[r][0]))
    across_north = max(abs(sw[0][k] - nw[199][k]) for k in range(200))
    assert across_east <= 2 * step_inside and across_north <= 2 * step_inside
    values = [v for name in CORNER for row in grid_of(generated / name[:4] / f"{name}.mem")
              for v in row]
    assert -9999 in values                              # sea
    assert any(-9999 < v < 0 for v in values)           # land below sea level
    assert max(values) == 37760                         # the peak, 3776 m


def test_gdal_reads_generated_files(generated):
    if not shutil.which("gdalinfo") or not shutil.which("gdallocationinfo"):
        pytest.skip("gdal-bin is not installed")
    path = generated / "5339" / "533977.mem"
    info = json.loads(subprocess.run(["gdalinfo", "-json", str(path)], capture_output=True,
                                     check=True).stdout)
    assert info["driverShortName"] == "JDEM" and info["size"] == [200, 200]
    corners = info["cornerCoordinates"]
    assert corners["upperLeft"] == pytest.approx([139 + 52.5 / 60, 36.0])
    assert corners["lowerRight"] == pytest.approx([140.0, 35 + 55 / 60])
    value = subprocess.run(["gdallocationinfo", "-valonly", str(path), "3", "5"],
                           capture_output=True, check=True).stdout
    assert float(value) == pytest.approx(grid_of(path)[5][3] / 10, abs=1e-3)
