"""kavrolt end to end: source patterns, the file list, malformed sources."""
import os
from pathlib import Path

import pytest

from conftest import ON_WINDOWS_BUILD
from helpers import destination, inf, sections
from memfile import mem_bytes

# Three neighbouring secondary meshes, west to east, and one to the north.
WEST, MIDDLE, EAST, NORTH = "533944", "533945", "533946", "533955"


def numbered_files(text):
    return [(s["number"], s["SourceFile"].strip(b'"').decode()) for s in sections(text)]


def test_patterns_number_sources_across_patterns(ws):
    for code in (WEST, MIDDLE):
        ws.write(f"a/{code}.mem", mem_bytes(code))
    for code in (EAST, NORTH, "533956"):
        ws.write(f"c/{code}.MEM", mem_bytes(code))  # upper case, as copied from a CD-ROM
    ws.path("c/m-folder.mem").mkdir()  # matches, is no file: skipped without a number
    # A match that is skipped must not end its pattern: files must come after
    # the folder in the listing, whatever order the file system lists in (by
    # name, as wine does, or in its own order, which more files change).
    extra = []
    while True:
        listed = os.listdir(ws.path("c"))
        if listed[-1] != "m-folder.mem" and sorted(listed)[-1] != "m-folder.mem":
            break
        code = f"5339{56 + len(extra) + 1}"
        ws.write(f"c/z{code}.MEM", mem_bytes(code))
        extra.append(f"z{code}.raw")
    r = ws.kavrolt("-keep", "out.bgl", "a\\*.mem", "b\\*.mem", "c/*.mem")
    assert r.status == 0, r.stderr
    found = numbered_files(inf(ws))
    total = 5 + len(extra)
    assert [n for n, _ in found] == list(range(1, total + 1))
    assert sorted(f for _, f in found[:2]) == [f"{WEST}.raw", f"{MIDDLE}.raw"]
    assert sorted(f for _, f in found[2:]) == sorted(
        [f"{EAST}.raw", f"{NORTH}.raw", "533956.raw"] + extra)
    assert b"NumberOfSources = %d\n" % total in inf(ws)
    assert r.stderr.count(b"[") == total + 1  # a progress line each and the BGL line


@pytest.mark.parametrize("found, tile", [
    ("x.mem", "x.raw"), ("a.b.mem", "a.b.raw"), ("nodot", "nodot.raw"), (".mem", ".raw")])
def test_tile_names(ws, found, tile):
    ws.write(found, mem_bytes())
    ws.write(tile, b"an older file of that name")  # replaced by the tile
    r = ws.kavrolt("-keep", "out.bgl", found)
    assert r.status == 0, r.stderr
    assert numbered_files(inf(ws)) == [(1, tile)]
    assert len(ws.path(tile).read_bytes()) == 80000
    assert ws.path(found).read_bytes() == mem_bytes()  # the source is never touched


def test_one_tile_name_twice(ws):
    ws.write("x/533945.mem", mem_bytes(samples=lambda r, c: 10))
    ws.write("y/533945.mem", mem_bytes(samples=lambda r, c: 20))
    r = ws.kavrolt("-keep", "out.bgl", "x/533945.mem", "y/533945.mem")
    assert r.status == 0
    # Two files of one name: each section names its own tile.
    assert numbered_files(inf(ws)) == [(1, "533945.raw"), (2, "533945~2.raw")]
    assert ws.path("533945.raw").read_bytes() == b"\x01\x00" * 40000
    assert ws.path("533945~2.raw").read_bytes() == b"\x02\x00" * 40000
    # The same file named twice: two sections of one tile, as ever.
    r = ws.kavrolt("-keep", "out.bgl", "x/533945.mem", "x/533945.mem")
    assert r.status == 0
    assert numbered_files(inf(ws)) == [(1, "533945.raw"), (2, "533945.raw")]


def test_file_list_comes_first_and_lines_are_taken_whole(ws):
    ws.write(f"{WEST}.mem", mem_bytes(WEST))
    ws.write(f"{EAST}.mem", mem_bytes(EAST))
    deep = "d" * 120 + "/" + "e" * 120
    ws.write(f"{deep}/{MIDDLE}.mem", mem_bytes(MIDDLE))
    ws.write("--", mem_bytes(NORTH))  # a list line "--" is a pattern, not the marker
    listing = (f"{deep}\\{MIDDLE}.mem\r\n\r\n--\nnothing*.mem\n{WEST}.mem").encode()
    ws.write("list.txt", listing)  # last line without a line end
    r = ws.kavrolt("-keep", "-f", "list.txt", "out.bgl", f"{EAST}.mem")
    assert r.status == 0, r.stderr
    assert numbered_files(inf(ws)) == [
        (1, f"{MIDDLE}.raw"), (2, "--.raw"), (3, f"{WEST}.raw"), (4, f"{EAST}.raw")]


def test_file_list_that_cannot_be_opened(ws):
    ws.write(f"{MIDDLE}.mem", mem_bytes())
    ws.path("folder").mkdir()
    for name in ["missing.txt", "", "folder"]:
        r = ws.kavrolt("-f", name, "out.bgl", f"{MIDDLE}.mem")
        assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, b"can't open filelist.\n")
        assert r.tools == [] and ws.listing() == [f"{MIDDLE}.mem", "folder"]


def test_bounds_widen_until_double_dash_and_range_fixes_them(ws):
    for code in (WEST, MIDDLE, EAST, NORTH):
        ws.write(f"{code}.mem", mem_bytes(code))
    ws.kavrolt("-keep", "out.bgl", f"{MIDDLE}.mem")
    alone = destination(inf(ws))
    ws.kavrolt("-keep", "out.bgl", f"{MIDDLE}.mem", "--", f"{WEST}.mem", f"{NORTH}.mem")
    assert destination(inf(ws)) == alone
    assert len(sections(inf(ws))) == 3
    ws.kavrolt("-keep", "out.bgl", "--", f"{MIDDLE}.mem")
    assert destination(inf(ws)) == {"NorthLat": -10000, "SouthLat": 10000,
                                    "WestLong": 10000, "EastLong": -10000}
    ws.kavrolt("-keep", "out.bgl", f"{EAST}.mem", f"{WEST}.mem", f"{NORTH}.mem")
    wide = destination(inf(ws))
    assert wide["WestLong"] < alone["WestLong"] and wide["EastLong"] > alone["EastLong"]
    assert wide["NorthLat"] > alone["NorthLat"] and abs(wide["SouthLat"] - alone["SouthLat"]) < 1e-4
    # The shared edge of two neighbours is one value in both sections.
    ws.kavrolt("-keep", "out.bgl", f"{MIDDLE}.mem")
    middle_s = sections(inf(ws))[0]
    ws.kavrolt("-keep", "out.bgl", f"{EAST}.mem")
    east_s = sections(inf(ws))[0]
    east_edge = float(middle_s["Lon"]) + 200 * float(middle_s["CellXdimensionDeg"])
    assert abs(east_edge - float(east_s["Lon"])) < 1e-12
    r = ws.kavrolt("-keep", "-range", "36", "35", "-140", "-141", "out.bgl", f"{MIDDLE}.mem")
    assert r.status == 0 and len(sections(inf(ws))) == 1
    assert inf(ws).endswith(b"NorthLat            = 36.000000\nSouthLat            = 35.000000\n"
                            b"WestLong            = -141.000000\nEastLong            = -140.000000\n")


def good_lines():
    return mem_bytes().split(b"\r\n")[:201]


def with_lines(lines, end=b"\r\n"):
    return end.join(lines) + end


def replaced(line_no, new):
    lines = good_lines()
    lines[line_no - 1] = new
    return with_lines(lines)


MALFORMED = [
    ("empty file", b"", 1),
    ("header of 77 columns", replaced(1, good_lines()[0][:77]), 1),
    ("blank in a corner", replaced(1, good_lines()[0][:35] + b" " + good_lines()[0][36:]), 1),
    ("header only", with_lines(good_lines()[:1]), 2),
    ("199 data lines", with_lines(good_lines()[:200]), 201),
    ("short data line", replaced(50, good_lines()[49][:1008]), 50),
    ("letter in a sample", replaced(7, good_lines()[6][:500] + b"x" + good_lines()[6][501:]), 7),
    ("CR inside the last field", replaced(201, good_lines()[200][:1008] + b"\r"), 201),
]


@pytest.mark.parametrize("what, content, line", MALFORMED, ids=[m[0] for m in MALFORMED])
def test_malformed_source_stops_the_run(ws, what, content, line):
    ws.write("bad.mem", content)
    r = ws.kavrolt("out.bgl", "bad.mem")
    assert r.status == 1
    assert r.stderr.replace(b"\r\n", b"\n").endswith(
        b"invalid mem file : bad.mem (line %d)\n" % line)
    assert r.tools == []
    assert ws.path("bad.mem").read_bytes() == content


def test_tolerated_source_variants(ws):
    lines = good_lines()
    lines[3] = lines[3][:499] + b"01-50" + lines[3][504:]  # a "-" anywhere keeps its meaning
    lines[4] = b"!" * 9 + lines[4][9:] + b"more columns never read"
    ws.write("lf.mem", with_lines(lines, b"\n") + b"extra line\n")
    r = ws.kavrolt("-keep", "out.bgl", "lf.mem")
    assert r.status == 0, r.stderr
    tile = ws.path("lf.raw").read_bytes()
    at = 2 * (2 * 200 + (499 - 9) // 5)
    assert tile[at:at + 2] == (-14).to_bytes(2, "little", signed=True)


def test_tile_that_cannot_be_created(ws):
    ws.write(f"a/{WEST}.mem", mem_bytes(WEST))
    ws.write(f"a/{MIDDLE}.mem", mem_bytes(MIDDLE))
    ws.path(f"{MIDDLE}.raw").mkdir()
    r = ws.kavrolt("out.bgl", f"a/*.mem")
    assert r.status == 1
    assert r.stderr.replace(b"\r\n", b"\n").endswith(b"can't open file : %s.raw\n" % MIDDLE.encode())
    assert r.tools == []


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="a POSIX file name may hold a backslash")
def test_found_name_is_used_literally(ws):
    ws.write("a/we\\ird.mem", mem_bytes())
    r = ws.kavrolt("-keep", "out.bgl", "a/we*.mem")
    assert r.status == 0, r.stderr
    assert numbered_files(inf(ws)) == [(1, "we\\ird.raw")]
    assert ws.path("we\\ird.raw").stat().st_size == 80000


@pytest.mark.skipif(not (ON_WINDOWS_BUILD and os.environ.get("WINEPREFIX")),
                    reason="a Windows drive other than the working folder's, under wine")
def test_bare_drive_pattern_opens_its_matches_on_that_drive(ws):
    # "C:x*.mem" lists the current folder of drive C: (its root here, the
    # working folder being on Z:), and must open the found names there too.
    drive_c = Path(os.environ["WINEPREFIX"]) / "drive_c"
    name = f"zz{os.getpid()}.mem"
    try:
        (drive_c / name).write_bytes(mem_bytes(name=b"drive C".ljust(20)))
        ws.write(name, mem_bytes(name=b"working folder".ljust(20)))
        r = ws.kavrolt("-keep", "out.bgl", f"C:zz{os.getpid()}*.mem")
        assert r.status == 0, r.stderr
        assert [s["name"] for s in sections(inf(ws))] == [b"drive C".ljust(20)]
    finally:
        (drive_c / name).unlink(missing_ok=True)
