"""kavrolt end to end on the GSI's DEM files (JPGIS GML) and their zips."""
import struct
import zipfile

import pytest

from gmlfile import GROUND, INLAND, NO_VALUE, SEA, Dem, SecondaryMesh, default_cell, zip_bytes
from helpers import destination, inf, sections
from memfile import mem_bytes


def run_one(ws, name, data, *options):
    ws.write(name, data)
    r = ws.kavrolt("-keep", *options, "out.bgl", name)
    assert r.status == 0, r.stderr
    return r


def assert_section(s, dem, tile_name, step=1):
    """The section of a DEM tile: its map name, mesh edges (no datum shift)
    and spacing over its cells."""
    south, west, north, east = dem.edges
    assert s["name"] == dem.map_name
    assert s["SourceFile"] == b'"%s"' % tile_name.encode()
    assert s["Lat"] == b"%.16f" % north and s["Lon"] == b"%.16f" % west
    assert int(s["NumOfCellsPerLine"]) == dem.columns // step
    assert int(s["NumOfLines"]) == dem.rows // step
    assert s["CellXdimensionDeg"] == b"%.16f" % ((east - west) * step / dem.columns)
    assert s["CellYdimensionDeg"] == b"%.16f" % ((north - south) * step / dem.rows)


@pytest.mark.parametrize("product, code", [
    ("DEM10B", "533945"), ("DEM5A", "52387400"), ("DEM1A", "36243099")])
def test_each_product(ws, product, code):
    dem = Dem(code, product)
    r = run_one(ws, dem.file_name(), dem.xml())
    tile = dem.file_name()[:-4] + ".raw"
    (s,) = sections(inf(ws))
    assert_section(s, dem, tile)
    assert ws.path(tile).read_bytes() == dem.tile()
    assert r.stderr.replace(b"\r\n", b"\n").startswith(b"[" + dem.map_name + b"]\n")
    south, west, north, east = dem.edges
    assert destination(inf(ws)) == pytest.approx(
        {"NorthLat": north, "SouthLat": south, "WestLong": west, "EastLong": east}, abs=5e-7)


def test_late_start_and_early_end(ws):
    # As real DEM10B files do, the list starts late; this one also ends early.
    dem = Dem("533945", "DEM10B", start=(639, 743), count=500)
    run_one(ws, "a.xml", dem.xml())
    tile = struct.unpack(f"<{1125 * 750}h", ws.path("a.raw").read_bytes())
    first = 743 * 1125 + 639
    assert tile == struct.unpack(f"<{1125 * 750}h", dem.tile())
    assert not any(tile[:first]) and not any(tile[first + 500:]) and all(tile[first:first + 500])


def lake(column, row):
    """A lake without value in the middle, a sea in the south-west corner."""
    if (column - 100) ** 2 + (row - 70) ** 2 < 40 ** 2:
        return INLAND, NO_VALUE
    if column + row < 30:
        return SEA, NO_VALUE
    return GROUND, f"{300 + column - row}.50"


@pytest.mark.parametrize("form", [
    {}, {"bom": True}, {"line_end": "\n"}, {"encoding": "shift_jis"},
    {"encoding": "shift_jis", "line_end": "\n"}], ids=["crlf", "bom", "lf", "sjis", "sjis-lf"])
def test_encodings_and_line_ends(ws, form):
    dem = Dem(cell=lake)
    run_one(ws, "a.xml", dem.xml(**form))
    tile = ws.path("a.raw").read_bytes()
    assert tile == dem.tile()
    centre = 2 * (70 * 225 + 100)
    assert tile[centre:centre + 2] != b"\0\0" and tile[:2] == b"\0\0"  # lake filled, sea 0 m


@pytest.mark.parametrize("step", [2, 7, 150])
def test_thinning(ws, step):
    dem = Dem(cell=lake)
    run_one(ws, "a.xml", dem.xml(), "-thinout", str(step))
    (s,) = sections(inf(ws))
    assert_section(s, dem, "a.raw", step)
    assert ws.path("a.raw").read_bytes() == dem.tile(step)


def test_grid_below_the_thinning_step(ws):
    ws.write("a.xml", Dem().xml())
    r = ws.kavrolt("-thinout", "151", "out.bgl", "a.xml")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (
        1, b"invalid dem file : a.xml (grid smaller than the thinning step)\n")
    assert r.tools == []


def test_dem5_zip_with_absent_members(ws):
    # Three of a hundred tertiary meshes; a lake on the western edge of
    # 5238-74-45 reaches into absent 44 and takes its values from 45 alone.
    def cell(column, row):
        return (INLAND, NO_VALUE) if column < 20 and 50 < row < 90 else default_cell(column, row)
    members = [Dem("52387400"), Dem("52387445", cell=cell), Dem("52387499", start=(5, 3))]
    files = [(m.file_name(), m.xml()) for m in members]
    files.insert(1, ("readme.txt", b"PK\x03\x04 whatever a non-xml member holds"))
    r = run_one(ws, "FG-GML-5238-74-DEM5A.zip", zip_bytes(files))
    secondary = SecondaryMesh(members)
    (s,) = sections(inf(ws))
    assert s["name"] == b"FG-GML-5238-74 5m".ljust(20)
    assert_section(s, secondary, "FG-GML-5238-74-DEM5A.raw")
    assert int(s["NumOfCellsPerLine"]) == 2250 and int(s["NumOfLines"]) == 1500
    tile = ws.path("FG-GML-5238-74-DEM5A.raw").read_bytes()
    assert tile == secondary.tile()
    row, column = 5 * 150 + 70, 5 * 225  # in the lake, in 45's first column
    assert tile[2 * (row * 2250 + column):][:2] != b"\0\0"
    assert r.stderr.replace(b"\r\n", b"\n").startswith(b"[FG-GML-5238-74 5m   ]\n")


def test_zip_of_one_secondary_mesh_stored_or_deflated(ws):
    dem = Dem("533945", "DEM10B", start=(639, 743))
    for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
        run_one(ws, "a.zip", zip_bytes([(dem.file_name().upper(), dem.xml())], method))
        assert ws.path("a.raw").read_bytes() == dem.tile()
        assert_section(sections(inf(ws))[0], dem, "a.raw")


def test_the_first_bytes_decide_not_the_name(ws):
    dem, zipped = Dem("533946", "DEM10B"), Dem("533947", "DEM10B")
    ws.write("533945.xml", mem_bytes("533945"))
    ws.write("533946.mem", dem.xml(bom=True))
    ws.write("533947.MEM", zip_bytes([(zipped.file_name(), zipped.xml())]))
    r = ws.kavrolt("-keep", "out.bgl", "533945.xml", "533946.mem", "533947.MEM")
    assert r.status == 0, r.stderr
    assert [s["name"] for s in sections(inf(ws))][1:] == [dem.map_name, zipped.map_name]
    assert ws.path("533946.raw").read_bytes() == dem.tile()
    assert ws.path("533947.raw").read_bytes() == zipped.tile()
    assert ws.path("533945.raw").stat().st_size == 80000


def test_mixed_run_of_mem_and_gml_sources(ws):
    ws.write("533945.mem", mem_bytes("533945"))
    r = ws.kavrolt("-keep", "out.bgl", "533945.mem")
    mem_alone = inf(ws)
    gml, tertiary = Dem("533946", "DEM10B"), [Dem("53394700"), Dem("53394711")]
    ws.write("533946.xml", gml.xml())
    ws.write("5339-47.zip", zip_bytes([(t.file_name(), t.xml()) for t in tertiary]))
    ws.write("533944.mem", mem_bytes("533944"))
    r = ws.kavrolt("-keep", "out.bgl", "533945.mem", "533946.xml", "5339-47.zip", "533944.mem")
    assert r.status == 0, r.stderr
    found = sections(inf(ws))
    assert [s["number"] for s in found] == [1, 2, 3, 4]
    # The .mem source's section is what it is in a run of its own.
    assert inf(ws).startswith(mem_alone[:mem_alone.index(b"[Source]")])
    assert_section(found[1], gml, "533946.raw")
    assert_section(found[2], SecondaryMesh(tertiary), "5339-47.raw")
    assert ws.path("533946.raw").read_bytes() == gml.tile()
    assert ws.path("5339-47.raw").read_bytes() == SecondaryMesh(tertiary).tile()
    assert ws.path("533945.raw").stat().st_size == 80000
    bounds = destination(inf(ws))
    assert bounds["EastLong"] == 140.0  # the east edge of 5339-47, the zip's secondary mesh


def damaged_crc(members):
    """A stored zip whose first member's data has one byte changed."""
    data = bytearray(zip_bytes(members, zipfile.ZIP_STORED))
    at = data.index(b"<gml:tupleList>")
    data[at + 20] ^= 0x01
    return bytes(data)


def damaged_deflate(members):
    """A deflated zip with bytes in the middle of its first member's data
    that are no deflate data."""
    data = bytearray(zip_bytes(members))
    at = 30 + len(members[0][0]) + 200
    data[at:at + 40] = b"\xff" * 40
    return bytes(data)


def with_flag(data, flag):
    """Every local and central header of a zip with a flag bit set."""
    data = bytearray(data)
    for signature, at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        i = data.find(signature)
        while i >= 0:
            data[i + at] |= flag
            i = data.find(signature, i + 4)
    return bytes(data)


D = Dem()
T = Dem(start=(3, 1), count=5, columns=4, rows=3)  # a tiny 5 m file
TUPLES_13 = "".join(f"{GROUND},1.00\n" for _ in range(13))

# what, the bad file, its reason, whether the fault lies in the file's
# beginning (what the file is), which is read before any source is converted
REFUSED_FILES = [
    ("truncated", D.xml()[:len(D.xml()) // 2], "ends before startPoint", False),
    ("no DEM at all", b"<?xml version='1.0'?><html><body/></html>", "no DEM", True),
    ("more tuples than cells", T.xml(tuples=TUPLES_13), "more tuples than cells", False),
    ("past the last cell", Dem(start=(3, 1), count=5, columns=4, rows=3).xml(
        tuples=TUPLES_13[:8 * 9]), "more tuples than cells", False),
    ("no number", T.xml(tuples=f"{GROUND},1.00\n{GROUND},12,5\n"), "bad value in tuple 2",
     False),
    ("beyond 16 bits", T.xml(tuples=f"{GROUND},32767.50\n"), "value beyond 16 bits in tuple 1",
     False),
    ("no comma", T.xml(tuples=f"{GROUND} 1.00\n"), "bad tuple 1", False),
    ("Tokyo datum", D.xml(envelope='<gml:Envelope srsName="fguuid:tokyo.bl">'),
     "unknown srsName", True),
    ("envelope off", D.xml(lower="35.26 138.5"), "envelope off its mesh code", False),
    ("another rule", D.xml(rule='<gml:sequenceRule order="+y+x">Linear</gml:sequenceRule>'),
     "unsupported sequenceRule", False),
    ("no mesh", D.xml(mesh=""), "no mesh code", True),
    ("mesh of 7 digits", D.xml(mesh="<mesh>5238740</mesh>"), "bad mesh code", True),
    ("start outside", D.xml(start="<gml:startPoint>225 0</gml:startPoint>"),
     "startPoint outside the grid", False),
    ("grid too large", D.xml(high="1125 749"), "grid above 1125 x 750", True),
    ("10 m type on a tertiary mesh", D.xml(type="<type>10mメッシュ（標高）</type>"),
     "10m grid on a tertiary mesh", True),
]
OTHER_MESH = Dem("52387500")  # of another secondary mesh than D


@pytest.mark.parametrize("what, data, reason, in_head", REFUSED_FILES,
                         ids=[c[0] for c in REFUSED_FILES])
def test_refused_gml_files(ws, what, data, reason, in_head):
    ws.write("good.xml", OTHER_MESH.xml())
    ws.write("bad.xml", data)
    ws.write("bad.raw", b"a file of the tile's name")
    message = b"invalid dem file : bad.xml (" + reason.encode() + b")\n"
    r = ws.kavrolt("out.bgl", "good.xml", "bad.xml")
    assert r.status == 1
    assert r.tools == []
    # A fault in what the file is stops the run before any tile; one further
    # in when the file is converted, the sources before it keeping their
    # tiles and sections. The bad source's tile is never begun.
    if in_head:
        assert r.stderr.replace(b"\r\n", b"\n") == message
        assert not ws.path("dm50.inf").exists() and not ws.path("good.raw").exists()
    else:
        assert r.stderr.replace(b"\r\n", b"\n") == (
            b"[" + OTHER_MESH.map_name + b"]\n" + message)
        assert len(sections(inf(ws))) == 1
        assert ws.path("good.raw").read_bytes() == OTHER_MESH.tile()
    assert ws.path("bad.raw").read_bytes() == b"a file of the tile's name"
    # In a group with a good source of its mesh, nothing of the group is written.
    ws.write("same.xml", D.xml())
    r = ws.kavrolt("out.bgl", "same.xml", "bad.xml")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n"), r.tools) == (1, message, [])
    assert not ws.path("same.raw").exists()
    assert not ws.path("dm50.inf").exists() if in_head else inf(ws) == b""
    assert ws.path("bad.raw").read_bytes() == b"a file of the tile's name"


M45, M46 = Dem("52387445"), Dem("52387446")
SECONDARY = Dem("523874", "DEM10B", start=(1000, 749))
BAD_MEMBER = M46.xml(envelope='<gml:Envelope srsName="x">')

REFUSED_ZIPS = [
    ("no xml member", zip_bytes([("readme.txt", b"text")]), "invalid zip file : z.zip (no .xml member)"),
    ("bad CRC", damaged_crc([(M45.file_name(), M45.xml())]), "invalid zip file : z.zip (bad CRC)"),
    ("bad CRC and bad text", damaged_crc([(M45.file_name(), M45.xml(tuples=f"{GROUND},x\n"))]),
     "invalid zip file : z.zip (bad CRC)"),
    ("bad deflate data", damaged_deflate([(M45.file_name(), M45.xml())]),
     "invalid zip file : z.zip (bad deflate data)"),
    ("truncated", zip_bytes([(M45.file_name(), M45.xml())])[:-30],
     "invalid zip file : z.zip (no central directory)"),
    ("encrypted", with_flag(zip_bytes([(M45.file_name(), M45.xml())]), 1),
     "invalid zip file : z.zip (encrypted member)"),
    ("bzip2", zip_bytes([(M45.file_name(), M45.xml())], zipfile.ZIP_BZIP2),
     "invalid zip file : z.zip (unsupported method (12))"),
    ("secondary among others", zip_bytes([("a.xml", SECONDARY.xml()), ("b.xml", M45.xml())]),
     "invalid zip file : z.zip (a secondary mesh among other members)"),
    ("two secondary meshes", zip_bytes([("a.xml", M45.xml()), ("b.xml", Dem("52387545").xml())]),
     "invalid zip file : z.zip (members of several secondary meshes)"),
    ("two grid sizes", zip_bytes([("a.xml", M45.xml()),
                                  ("b.xml", Dem("52387446", "DEM1A").xml())]),
     "invalid zip file : z.zip (members of different grid sizes)"),
    ("one mesh twice", zip_bytes([("a.xml", M45.xml()), ("b.xml", M45.xml())]),
     "invalid zip file : z.zip (two members of mesh 5238-74-45)"),
    ("a zip as its member", zip_bytes([("inner.xml", zip_bytes([("a.xml", M45.xml())]))]),
     "invalid dem file : z.zip:inner.xml (not XML)"),
    ("a bad member", zip_bytes([("a.xml", M45.xml()), ("dir/表b.XML", BAD_MEMBER)]),
     "invalid dem file : z.zip:dir/表b.XML (unknown srsName)"),
]


@pytest.mark.parametrize("what, data, message", REFUSED_ZIPS, ids=[c[0] for c in REFUSED_ZIPS])
def test_refused_zips(ws, what, data, message):
    ws.write("z.zip", data)
    r = ws.kavrolt("out.bgl", "z.zip")
    assert r.status == 1
    assert r.stderr.replace(b"\r\n", b"\n") == message.encode() + b"\n"
    # Refused at its first look, before dm50.inf; damage further in when it
    # is read, before its section.
    assert r.tools == [] and (not ws.path("dm50.inf").exists() or sections(inf(ws)) == [])
