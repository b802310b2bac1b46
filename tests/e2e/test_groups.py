"""kavrolt end to end on groups: every GSI source of one secondary mesh in
one tile, best data first; and the tiles' names fixed before any is written."""
import itertools
import os
import re
import subprocess
import zipfile
from pathlib import Path

import pytest

from conftest import LAUNCHER
from gmlfile import (GROUND, INLAND, NO_VALUE, SEA, Dem, SecondaryMesh, merged_tile, mesh_edges,
                     zip_bytes)
from helpers import NODATA, cells, five, inf, sections, ten, tool
from memfile import mem_bytes

REAL_DEM5A = Path(__file__).resolve().parents[3] / "shared" / "gsi" / \
    "FG-GML-5238-74-00-DEM5A-20161001.xml"


def run(ws, *sources, options=()):
    r = ws.kavrolt("-keep", *options, "out.bgl", *sources)
    assert r.status == 0, r.stderr
    return r


def assert_group(ws, tile_name, pieces, section):
    columns, rows, tile = merged_tile(pieces)
    south, west, north, east = mesh_edges("523874")
    spacing = min((p.spacing for p in pieces), key=lambda s: int(s[:-1]))
    assert section["name"] == f"FG-GML-5238-74 {spacing}".encode().ljust(20)
    assert section["SourceFile"] == b'"%s"' % tile_name.encode()
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (columns, rows)
    assert section["Lat"] == b"%.16f" % north and section["Lon"] == b"%.16f" % west
    assert section["CellXdimensionDeg"] == b"%.16f" % ((east - west) / columns)
    assert ws.path(tile_name).read_bytes() == tile


def test_group_cell_by_cell_against_the_rule(ws):
    # Members absent and present, a late start and an early end, two surveys
    # of one tertiary mesh, and a 10 m file under all of them.
    pieces = [
        ten(date="2016-10-01"),
        five("90", date="2014-01-01"),
        five("91", "nnivs", start=(1, 0), date="2014-01-01"),
        five("95", "svvvi", count=1),
        five("90", "vnnnnnnsi", date="2019-05-01"),  # newer: before the other 5238-74-90
        five("00", "iiiiv"),
        five("09", "sssss"),
    ]
    for i, p in enumerate(pieces):
        ws.write(f"f{i}/{p.file_name()}", p.xml())
    r = run(ws, *[f"f{i}/{p.file_name()}" for i, p in enumerate(pieces)])
    (section,) = sections(inf(ws))
    assert_group(ws, pieces[0].file_name()[:-4] + ".raw", pieces, section)
    assert r.stderr.replace(b"\r\n", b"\n").startswith(b"[FG-GML-5238-74 5m   ]\n")


def test_lakes_take_the_water_level_or_their_shore(ws):
    # A 5 m lake over a 10 m lake whose level is known on one side and not
    # on the other: the known level where it has one, the shore elsewhere.
    lake = five("90", "iiii")
    level = ten("vvvv")
    pieces = [lake, Dem("523874", "DEM10B", columns=10, rows=5,
                        cell=lambda c, r: (INLAND, "412.00" if c == 0 else NO_VALUE) if r == 0
                        and c < 2 else level.cells[r * 10 + c])]
    for p in pieces:
        ws.write(p.file_name(), p.xml())
    run(ws, *[p.file_name() for p in pieces])
    (section,) = sections(inf(ws))
    assert_group(ws, lake.file_name()[:-4] + ".raw", pieces, section)
    tile = ws.path(lake.file_name()[:-4] + ".raw").read_bytes()
    assert tile[0:2] == (412).to_bytes(2, "little")


def test_the_order_of_the_sources_does_not_matter(ws):
    pieces = [ten(), five("90"), five("45", "vsn"), five("45", "nnv", date="2030-01-01")]
    paths = []
    for i, p in enumerate(pieces):
        paths.append(f"d{i}/{p.file_name()}")
        ws.write(paths[-1], p.xml())
    tiles = set()
    for order in itertools.permutations(range(len(pieces))):
        run(ws, *[paths[i] for i in order])
        (section,) = sections(inf(ws))
        first = pieces[order[0]].file_name()[:-4] + ".raw"
        tiles.add(ws.path(first).read_bytes())
        assert section["name"] == b"FG-GML-5238-74 5m".ljust(20)
    assert tiles == {merged_tile(pieces)[2]}


def test_a_zip_and_its_extracted_members_give_one_tile(ws):
    # A lake across two members: the zip fills it across them, and so do its
    # extracted files now, alone or beside the zip.
    members = [five("45", "iivv"), five("46", "iiii"), five("56", "vvv")]
    ws.write("z.zip", zip_bytes([(m.file_name(), m.xml()) for m in members]))
    for m in members:
        ws.write(f"x/{m.file_name()}", m.xml())
    run(ws, "z.zip")
    zipped = ws.path("z.raw").read_bytes()
    assert zipped == SecondaryMesh(members).tile()
    run(ws, "z.zip", "x/*.xml")
    assert ws.path("z.raw").read_bytes() == zipped
    for sources in (["x/*.xml", "z.zip"], ["x/*.xml"]):
        run(ws, *sources)
        (section,) = sections(inf(ws))
        assert ws.path(section["SourceFile"].strip(b'"').decode()).read_bytes() == zipped


def test_a_group_of_one_stays_as_it_was(ws):
    # A lone tertiary file keeps its own small tile, also when named twice
    # or three times (a lone zip: test_gml.py).
    dem = Dem("52387400")
    ws.write("a.xml", dem.xml())
    run(ws, "a.xml", "a.xml", "*.xml")
    (section,) = sections(inf(ws))
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (225, 150)
    assert ws.path("a.raw").read_bytes() == dem.tile()


def test_a_zip_of_one_tertiary_member_is_that_meshs_tile(ws):
    # The zip alone, beside its own extracted file and beside a copy of
    # itself: pieces that all lie in one tertiary mesh make that mesh's tile,
    # whatever sources they come from.
    subprocess.run([*LAUNCHER, tool("GSIGEN_BIN"), "-zip", "-product", "DEM5A", ".", "54390745"],
                   cwd=ws.dir, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    (zip_name,) = [n for n in os.listdir(ws.dir) if n.endswith(".zip")]
    with zipfile.ZipFile(ws.path(zip_name)) as z:
        (member,) = z.namelist()
        ws.write("x/" + member, z.read(member))
    ws.write("copy/" + zip_name, ws.path(zip_name).read_bytes())
    tile_name = zip_name[:-4] + ".raw"
    made = []
    for sources in ([zip_name], [zip_name, "x/" + member], [zip_name, "copy/" + zip_name]):
        run(ws, *sources)
        (section,) = sections(inf(ws))
        made.append((section, ws.path(tile_name).read_bytes()))
    section, tile = made[0]
    assert section["name"] == b"FG-GML-5439-07-45 5m"
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (225, 150)
    south, west, north, east = mesh_edges("54390745")
    assert section["Lat"] == b"%.16f" % north and section["Lon"] == b"%.16f" % west
    assert len(tile) == 225 * 150 * 2 and any(tile)
    assert made[1] == made[0] and made[2] == made[0]


def test_groups_and_mem_sources_keep_the_order_of_their_first_source(ws):
    ws.write("533945.mem", mem_bytes("533945"))
    ws.write("t.xml", ten().xml())
    ws.write("f.xml", five("90").xml())
    ws.write("o.xml", Dem("533946", "DEM10B", count=3).xml())
    run(ws, "t.xml", "533945.mem", "o.xml", "f.xml", "--")
    assert [(s["number"], s["SourceFile"]) for s in sections(inf(ws))] == [
        (1, b'"t.raw"'), (2, b'"533945.raw"'), (3, b'"o.raw"')]
    assert not ws.path("f.raw").exists()


def test_a_group_takes_the_bounds_state_of_its_first_source(ws):
    # A group whose sources stand on both sides of "--" stands where its
    # first source does, section and bounds alike.
    ws.write("t.xml", ten().xml())
    ws.write("f.xml", five("00").xml())
    for args in (["t.xml", "--", "f.xml"], ["f.xml", "--", "t.xml"]):
        run(ws, *args)
        assert b"NorthLat            = 35.333333\n" in inf(ws)
        assert b"EastLong            = 138.625000\n" in inf(ws)
    run(ws, "--", "t.xml", "f.xml")
    assert b"NorthLat            = -10000.000000\n" in inf(ws)


def test_thinning_a_group(ws):
    pieces = [ten(), five("90")]
    for p in pieces:
        ws.write(p.file_name(), p.xml())
    run(ws, *[p.file_name() for p in pieces], options=("-thinout", "4"))
    (section,) = sections(inf(ws))
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (5, 2)
    assert ws.path(pieces[0].file_name()[:-4] + ".raw").read_bytes() == \
        merged_tile(pieces, step=4)[2]


# Tiles named before any is written.

def snapshot(ws):
    return {p.relative_to(ws.dir).as_posix(): p.read_bytes()
            for p in sorted(ws.dir.rglob("*")) if p.is_file() and p.name != "dm50.inf"}


def test_a_tile_that_would_replace_a_source_is_refused_before_anything_is_written(ws):
    dem = Dem("52387400")
    ws.write("X.xml", dem.xml())
    ws.write("X.raw", mem_bytes("533945"))  # a .mem file under a tile's name
    ws.write("list.txt", b"a.mem\n")
    ws.write("a.mem", mem_bytes("533946"))
    ws.write("list.raw", b"not a tile")
    before = snapshot(ws)
    for args in (["X.xml", "X.raw"], ["X.raw", "X.xml"], ["X.xml", "*.raw"]):
        r = ws.kavrolt("-keep", "out.bgl", *args)
        assert (r.status, r.stderr.replace(b"\r\n", b"\n"), r.tools) == (
            1, b"can't open file : X.raw\n", [])
        assert snapshot(ws) == before and not ws.path("dm50.inf").exists()
    # The list's own tile name: a match named "list.txt" would become list.raw,
    # a file that is no source; but a list that the clean-up would take is
    # refused.
    os.replace(ws.path("list.txt"), ws.path("l.raw"))
    ws.write("l.mem", mem_bytes("533947"))
    before = snapshot(ws)
    r = ws.kavrolt("-keep", "-f", "l.raw", "out.bgl", "l.mem")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, b"can't open file : l.raw\n")
    assert snapshot(ws) == before and not ws.path("dm50.inf").exists()


def test_a_bad_source_never_touches_a_file_of_its_tiles_name(ws):
    ws.write("good.mem", mem_bytes("533945"))
    ws.write("bad.mem", mem_bytes("533946")[:5000])
    ws.write("bad.raw", b"the user's own")
    ws.write("z.zip", b"PK\x03\x04 cut short")
    ws.write("z.raw", b"the user's too")
    before = snapshot(ws)
    r = ws.kavrolt("-keep", "out.bgl", "good.mem", "bad.mem")
    assert r.status == 1 and b"invalid mem file : bad.mem" in r.stderr
    after = snapshot(ws)
    assert after.pop("good.raw") and after == before
    os.remove(ws.path("good.raw"))
    r = ws.kavrolt("-keep", "out.bgl", "good.mem", "z.zip")
    assert r.status == 1 and b"invalid zip file : z.zip" in r.stderr
    assert snapshot(ws) == before


def test_two_folders_one_file_name(ws):
    a, b = Dem("523874", "DEM10B", count=40), Dem("523875", "DEM10B", count=40,
                                                  cell=lambda c, r: (GROUND, f"{900 + c}.00"))
    ws.write("a/X.xml", a.xml())
    ws.write("b/X.xml", b.xml())
    ws.write("X~2.mem", mem_bytes("533945"))  # its tile takes the name X~2.raw
    run(ws, "a/X.xml", "b/X.xml", "X~2.mem")
    assert [(s["SourceFile"], s["name"]) for s in sections(inf(ws))] == [
        (b'"X.raw"', a.map_name), (b'"X~3.raw"', b.map_name), (b'"X~2.raw"', mem_name())]
    assert ws.path("X.raw").read_bytes() == a.tile()
    assert ws.path("X~3.raw").read_bytes() == b.tile()
    assert len(ws.path("X~2.raw").read_bytes()) == 80000


def mem_name():
    return "東京西南部".encode("shift_jis").ljust(20, b" ")


# The real DEM5A file beside a generated 10 m file of its secondary mesh.

def parse_gml(data):
    """A Dem of a GML file's bytes, read here by regular expressions."""
    text = data.decode("utf-8")
    code = re.search(r"<mesh>(\d+)</mesh>", text).group(1)
    product = {"10": "DEM10B", "5": "DEM5A", "1": "DEM1A"}[
        re.search(r"<type>(\d+)m", text).group(1)]
    high = [int(x) for x in re.search(r"<gml:high>(\d+) (\d+)</gml:high>", text).groups()]
    start = tuple(int(x) for x in re.search(
        r"<gml:startPoint>(\d+) (\d+)</gml:startPoint>", text).groups())
    date = re.search(r"<devDate[^>]*>\s*<gml:timePosition>([\d-]+)<", text)
    tuples = re.search(r"<gml:tupleList>(.*)</gml:tupleList>", text, re.S).group(1).split()
    tuples = [tuple(t.split(",")) for t in tuples]
    dem = Dem(code, product, columns=high[0] + 1, rows=high[1] + 1, count=0,
              date=date.group(1) if date else None)
    first = start[1] * dem.columns + start[0]
    dem.cells[first:first + len(tuples)] = tuples
    return dem


def test_the_real_dem5a_file_with_generated_10m_data(ws):
    if not REAL_DEM5A.exists():
        pytest.skip("the real DEM5A file is not here")
    ws.write("FG-GML-5238-74-00-DEM5A-20161001.xml", REAL_DEM5A.read_bytes())
    ws.path("ten").mkdir()
    subprocess.run([*LAUNCHER, tool("GSIGEN_BIN"), "-lake", "ten", "523874"], cwd=ws.dir,
                   check=True)
    (ten_name,) = os.listdir(ws.path("ten"))
    run(ws, "ten/" + ten_name, "FG-GML-5238-74-00-DEM5A-20161001.xml")
    pieces = [parse_gml(ws.path("ten", ten_name).read_bytes()), parse_gml(REAL_DEM5A.read_bytes())]
    (section,) = sections(inf(ws))
    assert_group(ws, ten_name[:-4] + ".raw", pieces, section)
