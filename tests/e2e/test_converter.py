"""kavrolt end to end: command line, control file, sources, tool chain."""
import re
import struct

import pytest

from conftest import ON_WINDOWS_BUILD, program
from helpers import CHAIN, inf, sections
from memfile import mem_bytes

DONE_TAIL = b"\nCompressing.....\n\nCreate BGL file [out.bgl].....\n\ndone.\n"
FAILURE = "の実行エラー\n".encode("shift_jis")

EMPTY_RUN_INF = (
    b"[Source]\nType = MultiSource\nNumberOfSources = 0\n\n[Destination]\n"
    b"LOD                 = Auto\nDestDir             = \".\"\n"
    b"DestBaseFileName    = \"dm50\"\nNorthLat            = -10000.000000\n"
    b"SouthLat            = 10000.000000\nWestLong            = 10000.000000\n"
    b"EastLong            = -10000.000000\n")


def test_usage_names_the_program_as_invoked(ws):
    for args in [(), ("out.bgl",)]:
        r = ws.kavrolt(*args)
        assert r.status == 1 and r.stdout == b""
        first, rest = r.stderr.split(b"\n", 1)
        assert re.fullmatch(rb"Usage: .*kavrolt(\.exe)? \[option\] <bgl file name> \[<mem file>\.\.\.\]",
                            first.rstrip(b"\r"))
        assert rest.replace(b"\r\n", b"\n") == (
            b"Option : -lod <LOD>\n\t  -f <file list>\n         -thinout <thinout>\n"
            b"         -range <maxlat> <minlat> <maxlon> <minlon>\n         -keep\n")
        assert ws.listing() == [] and r.tools == []


@pytest.mark.parametrize("args, message", [
    (("-LOD", "8", "out.bgl"), b"unknown option : -LOD\n"),
    (("--", "out.bgl"), b"unknown option : --\n"),
    (("-keep", "-lod"), b"argument error\n"),
    (("-lod", "8"), b"argument error\n"),
    (("-range", "36", "35", "140", "139"), b"argument error\n"),
    (("-range", "36", "35", "140"), b"argument error\n"),
    (("-thinout", "0", "out.bgl"), b"invalid thinout : 0\n"),
    (("-thinout", "abc", "out.bgl"), b"invalid thinout : abc\n"),
    (("-thinout", "201", "out.bgl"), b"invalid thinout : 201\n"),
    (("-j", "0", "out.bgl"), b"argument error\n"),
    (("-j65", "out.bgl"), b"argument error\n"),
    (("-jx", "out.bgl"), b"argument error\n"),
    (("-keep", "-j"), b"argument error\n"),
])
def test_command_line_errors_leave_nothing(ws, args, message):
    r = ws.kavrolt(*args)
    assert (r.status, r.stdout, r.stderr.replace(b"\r\n", b"\n")) == (1, b"", message)
    assert ws.listing() == [] and r.tools == []


def test_no_source_runs_the_whole_chain(ws):
    r = ws.kavrolt("-keep", "out.bgl")
    assert (r.status, r.stdout) == (0, b"")
    assert r.stderr.replace(b"\r\n", b"\n") == b"\nResampling.....\n" + DONE_TAIL
    assert inf(ws) == EMPTY_RUN_INF
    assert [(n, a) for n, a, _ in r.tools] == [
        ("resample.exe", [b"dm50.inf"]),
        ("tmfcompress.exe", [b"dm50.tmf", b"dm50c.tmf"]),
        ("tmf2bgl.exe", [b"dm50c.tmf", b"out.bgl"])]
    assert ws.listing() == ["dm50.inf", "dm50.tmf", "dm50c.tmf", "out.bgl"]


@pytest.mark.parametrize("jobs", [("-j", "1"), ("-j64",)])
def test_jobs_change_nothing_of_a_run(ws, jobs):
    r = ws.kavrolt(*jobs, "-keep", "out.bgl")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (0, b"\nResampling.....\n" + DONE_TAIL)
    assert inf(ws) == EMPTY_RUN_INF


def test_worked_example(ws):
    ws.write("533945.mem", mem_bytes(
        "533945", corners=("0354000", "1393730", "0354500", "1394500"),
        samples=lambda r, c: (r * 200 + c) % 40000 - 9999))
    r = ws.kavrolt("-keep", "-lod", "8", "out.bgl", "533945.mem")
    assert r.status == 0
    name = "東京西南部".encode("shift_jis").ljust(20, b" ")
    assert r.stderr.replace(b"\r\n", b"\n") == b"[" + name + b"]\n\nResampling.....\n" + DONE_TAIL
    text = inf(ws)
    assert b"\r" not in text
    (s,) = sections(text)
    assert s["name"] == name and s["number"] == 1
    assert (s["Type"], s["SourceDir"], s["SourceFile"], s["CellType"]) == (
        b"ElevS16LSB", b'"."', b'"533945.raw"', b"S16LSB")
    assert (s["NumOfCellsPerLine"], s["NumOfLines"], s["ScaleinMeters"]) == (b"200", b"200", b"1.0")
    for key, value, tol in [("Lat", 35.753224480, 5e-10), ("Lon", 139.621785696, 5e-10),
                            ("CellXdimensionDeg", 0.000624946876, 5e-13),
                            ("CellYdimensionDeg", 0.000416619757, 5e-13)]:
        assert re.fullmatch(rb"\d+\.\d{16}", s[key]), key
        assert abs(float(s[key]) - value) < tol, key
    assert text.endswith(
        b"NumberOfSources = 1\n\n[Destination]\nLOD                 = 8\n"
        b"DestDir             = \".\"\nDestBaseFileName    = \"dm50\"\n"
        b"NorthLat            = 35.753224\nSouthLat            = 35.669901\n"
        b"WestLong            = 139.621786\nEastLong            = 139.746775\n")
    tile = ws.path("533945.raw").read_bytes()
    assert len(tile) == 80000
    samples = struct.unpack("<40000h", tile)
    expect = []
    for r_ in range(200):
        for c in range(200):
            u = (r_ * 200 + c) % 40000 - 9999
            expect.append(0 if u == -9999 else int((u + 5) / 10))
    assert list(samples) == expect
    # The resampler saw the complete tile.
    assert r.tools[0][2] == {"533945.raw": 80000}


@pytest.mark.parametrize("step, n", [(4, 50), (3, 66), (200, 1)])
def test_thinout_tile_matches_its_section(ws, step, n):
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: r * 10 + c))
    r = ws.kavrolt("-keep", "-thinout", str(step), "out.bgl", "533945.mem")
    assert r.status == 0
    (s,) = sections(inf(ws))
    assert int(s["NumOfCellsPerLine"]) == int(s["NumOfLines"]) == n
    tile = struct.unpack(f"<{n * n}h", ws.path("533945.raw").read_bytes())
    assert list(tile) == [int((i * step * 10 + j * step + 5) / 10)
                          for i in range(n) for j in range(n)]


@pytest.mark.parametrize("failing", CHAIN)
def test_chain_stops_at_the_first_failing_tool(ws, failing):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("out.bgl", "533945.mem", fail_tool=failing)
    assert r.status == 1
    assert r.stderr.replace(b"\r\n", b"\n").endswith(failing.encode() + b" " + FAILURE)
    assert r.tool_names == CHAIN[:CHAIN.index(failing) + 1]
    assert ws.path("533945.raw").exists()  # no clean-up after a failure
    assert not ws.path("out.bgl").exists()


def test_clean_up_removes_raw_files_only(ws):
    ws.write("533945.mem", mem_bytes())
    ws.write("old.RAW", b"x")
    ws.write("keep.rawx", b"x")
    ws.path("folder.raw").mkdir()
    r = ws.kavrolt("out.bgl", "533945.mem", "-keep")  # "-keep" here is a source
    assert r.status == 0
    # "keep.rawx" stays on Windows too, where its short name is KEEP~1.RAW.
    assert ws.listing() == ["533945.mem", "dm50.inf", "dm50.tmf", "dm50c.tmf", "folder.raw",
                            "keep.rawx", "out.bgl"]


@pytest.mark.parametrize("name", [
    "a b.bgl", "x;touch pwned.bgl", "$(touch pwned).bgl", "`touch pwned`.bgl",
    "a&b|c<d>e^f.bgl", "trail\\"])
def test_output_name_reaches_the_packager_as_one_argument(ws, name):
    r = ws.kavrolt("-keep", name)
    assert r.status == 0, r.stderr
    assert r.tools[2][1] == [b"dm50c.tmf", name.encode()]
    assert not ws.path("pwned").exists()


@pytest.mark.parametrize("name", ["50%.bgl", 'say"hi".bgl', "tab\there.bgl"])
def test_names_the_interpreter_cannot_carry(ws, name):
    r = ws.kavrolt("-keep", name)
    if ON_WINDOWS_BUILD:
        # A control character of the name is shown as "?".
        shown = name.replace("\t", "?").encode()
        assert (r.status, r.stderr) == (1, b"invalid bgl file name : " + shown + b"\r\n")
        assert ws.listing() == []
    else:
        assert r.status == 0 and r.tools[2][1] == [b"dm50c.tmf", name.encode()]


def test_control_file_cannot_be_created(ws):
    ws.path("dm50.inf").mkdir()
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("out.bgl", "533945.mem")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, b"can't open file : dm50.inf\n")
    assert r.tools == [] and ws.listing() == ["533945.mem", "dm50.inf"]
