"""Names of a Japanese Windows and paths of any length, on the Windows build.

The stage runs this file under the default locale, where wine's ANSI code page
is 1252, and again under ja_JP.UTF-8, where it is 932 (Shift-JIS); it names the
page in KAVROLT_ANSI_CODE_PAGE. Files are made here under their Unicode names:
wine shows 表 (U+8868) to a program under code page 932 as the bytes 95 5C.
"""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import LAUNCHER, ON_WINDOWS_BUILD, Workspace, program
from gmlfile import Dem, zip_bytes
from helpers import MESH_FAILED, file_holder, lod_message, snapshot, sources_by_output
from memfile import mem_bytes

pytestmark = pytest.mark.skipif(not ON_WINDOWS_BUILD, reason="names and paths of Windows")

CODE_PAGE = os.environ.get("KAVROLT_ANSI_CODE_PAGE", "")
cp932 = pytest.mark.skipif(CODE_PAGE != "932", reason="needs the ANSI code page 932")
ENCODING = {"932": "cp932", "1252": "cp1252"}.get(CODE_PAGE)


def ansi(text):
    """The bytes that the programs hold for `text` under the active code page."""
    return text.encode(ENCODING)


def tile_key(text):
    """A tile name as the suite's tool log reports it."""
    return ansi(text).decode(errors="surrogateescape")


def control_file(ws):
    return ws.path("dm50.inf").read_bytes()


def number_of_sources(ws):
    for line in control_file(ws).split(b"\n"):
        if line.startswith(b"NumberOfSources"):
            return int(line.split(b"=")[1])
    raise AssertionError("no NumberOfSources")


def tiles_seen_by_resample(r):
    return {name: raws for name, _, raws in r.tools}["resample.exe"]


def sildowe(ws, folder_bytes):
    kavrolt_dir = Path(program("kavrolt")).parent
    return ws.sildowe(stdin=folder_bytes + b"\r\n\r\n", path_first=[kavrolt_dir])



@cp932
@pytest.mark.parametrize("name", ["a b表", "表", "ソ能十予.bgl", "表 ソ"])
def test_output_name_with_a_0x5c_second_byte_reaches_the_packager_whole(ws, name):
    r = ws.kavrolt("-keep", name)
    assert r.status == 0, r.stderr
    assert r.tools[2][1] == [b"dm50c.tmf", ansi(name)]
    assert b"\r\nCreate BGL file [" + ansi(name) + b"].....\r\n" in r.stderr
    assert ws.path(name).exists()


@cp932
@pytest.mark.parametrize("file, pattern, tile", [
    ("表/533901.mem", "表\\5339*.mem", "533901.raw"),   # in the folder part
    ("sj/表1.mem", "sj\\表*.mem", "表1.raw"),            # in the file name
    ("十/予/ソ能.mem", "十\\予\\ソ*.mem", "ソ能.raw"),     # both
    ("sj/表.mem", "sj\\?.mem", "表.raw"),                # one "?" is one character
    ("sj/表.mem", "sj/表.mem", "表.raw"),
])
def test_pattern_with_0x5c_second_bytes(ws, file, pattern, tile):
    ws.write(file, mem_bytes("533901"))
    r = ws.kavrolt("out.bgl", pattern)
    assert r.status == 0, r.stderr
    assert number_of_sources(ws) == 1
    assert b'SourceFile        = "' + ansi(tile) + b'"\n' in control_file(ws)
    assert tiles_seen_by_resample(r) == {tile_key(tile): 80000}


def small_dem(code):
    return Dem(code, "DEM10B", count=5).xml()


# A data folder in either layout: files of 5339 and of its western neighbour
# 5338, each in the other's margin.
LAYOUTS = {
    "cd": ({"5339/533900.mem": mem_bytes("533900"), "5338/533807.mem": mem_bytes("533807")},
           {"533900.raw", "533807.raw"}),
    "gsi": ({"FG-GML-5339-00-DEM10B.zip":
             zip_bytes([("FG-GML-5339-00-DEM10B-20161001.xml", small_dem("533900"))]),
             "FG-GML-5338-07-DEM10B-20161001.xml": small_dem("533807")},
            {"FG-GML-5339-00-DEM10B.raw", "FG-GML-5338-07-DEM10B-20161001.raw"}),
}


@cp932
@pytest.mark.parametrize("layout", LAYOUTS)
def test_data_folder_with_0x5c_second_bytes_typed_at_the_prompt(ws, layout):
    folder = "地図表\\ソ"
    files, tiles = LAYOUTS[layout]
    for name, data in files.items():
        ws.write(f"地図表/ソ/{name}", data)
    r = sildowe(ws, ansi(folder))
    assert r.status == 0, r.stderr
    assert sources_by_output(r) == {"5339.bgl": tiles, "5338.bgl": tiles}
    # The list left is the last mesh's: 5339, the greater, of the downloads.
    first_line = {"cd": b"\\533", "gsi": b"\\FG-GML-5339-*.xml\r\n"}[layout]
    assert ws.path("flist.txt").read_bytes().startswith(ansi(folder) + first_line)


def long_folder(part):
    """Six folders of 61 characters: a path far beyond MAX_PATH, each of its
    names short enough for Linux (表 takes three bytes there)."""
    return [part * 60 + str(i) for i in range(6)]


@pytest.mark.parametrize("part", ["a", pytest.param("表", marks=cp932)])
def test_source_pattern_longer_than_300_characters(ws, part):
    folders = long_folder(part)
    for code in ["533901", "533902"]:
        ws.write("/".join(folders + [f"{code}.mem"]), mem_bytes(code))
    pattern = "\\".join(folders + ["5339*.mem"])
    assert len(pattern) > 300
    # The file list lies in the long folder too.
    ws.write("/".join(folders + ["list.txt"]), pattern.encode(ENCODING or "ascii") + b"\r\n")
    r = ws.kavrolt("-f", "\\".join(folders + ["list.txt"]), "out.bgl", pattern)
    assert r.status == 0, r.stderr
    assert number_of_sources(ws) == 4  # two from the list, two from the argument
    assert tiles_seen_by_resample(r) == {"533901.raw": 80000, "533902.raw": 80000}


@pytest.mark.parametrize("layout", LAYOUTS)
def test_data_folder_longer_than_300_characters(ws, layout):
    folder = "\\".join(long_folder("d"))
    assert len(folder) > 300
    files, tiles = LAYOUTS[layout]
    for name, data in files.items():
        ws.write(folder.replace("\\", "/") + "/" + name, data)
    r = sildowe(ws, folder.encode())
    assert r.status == 0, r.stderr
    # 5339 takes 5338's column 7 through a list line of more than 300 characters.
    assert sources_by_output(r) == {"5339.bgl": tiles, "5338.bgl": tiles}


def test_output_name_beyond_the_interpreters_8191_characters(ws):
    # "tmf2bgl.exe dm50c.tmf " takes 22 characters of the command line.
    longest = "n" * (8191 - 22)
    r = ws.kavrolt("-keep", longest)
    assert r.status == 0 and r.tools[2][1] == [b"dm50c.tmf", longest.encode()]
    for name in [longest + "n", "n" * 8196 + ".bgl"]:
        r = ws.kavrolt("-keep", name)
        assert (r.status, r.stderr) == (1, b"invalid bgl file name : " + name.encode() + b"\r\n")
        assert r.tools == [] and ws.listing() == ["dm50.inf", "dm50.tmf", "dm50c.tmf"]


def test_clean_up_removes_names_the_code_page_cannot_spell(ws):
    # Under code page 1252 Ω, 日本 and 😀 have no spelling; under 932 é and 😀.
    names = ["Ω.raw", "日本.raw", "é.raw", "😀.raw", "x.RAW"]
    for name in names:
        ws.write(name, b"tile")
    ws.write("keep.rawx", b"")
    ws.path("dir.raw").mkdir()
    r = ws.kavrolt("out.bgl", "none.mem")
    assert r.status == 0, r.stderr
    assert ws.listing() == ["dir.raw", "dm50.inf", "dm50.tmf", "dm50c.tmf", "keep.rawx",
                            "out.bgl"]


@pytest.mark.parametrize("page, name", [("1252", "Ω1.mem"), ("932", "é1.mem"),
                                        ("1252", "x＼y.mem")])
def test_source_the_code_page_cannot_name_stops_the_run(ws, page, name):
    if CODE_PAGE != page:
        pytest.skip(f"needs the ANSI code page {page}")
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write(name, mem_bytes("533902"))
    # Under code page 1252 a "best fit" would spell the full-width "＼" as "\"
    # and open this file instead.
    ws.write("x/y.mem", mem_bytes("533903"))
    r = ws.kavrolt("out.bgl", "*.mem")
    spelt = name.encode(ENCODING, errors="replace")
    assert (r.status, r.stderr.endswith(b"can't open file : " + spelt + b"\r\n")) == (1, True)
    assert r.tools == [] and not ws.path("x", "y.raw").exists()


@pytest.mark.parametrize("page, folder", [("1252", "Ω.mem"), ("932", "é.mem")])
def test_folder_the_code_page_cannot_name_is_skipped(ws, page, folder):
    if CODE_PAGE != page:
        pytest.skip(f"needs the ANSI code page {page}")
    ws.write("533901.mem", mem_bytes("533901"))
    ws.path(folder).mkdir()
    r = ws.kavrolt("out.bgl", "*.mem")
    assert r.status == 0, r.stderr
    assert number_of_sources(ws) == 1


@pytest.mark.parametrize("folder", [pytest.param("地図表\\ソ", marks=cp932),
                                    "\\".join(long_folder("d"))], ids=["0x5c", "long"])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_side_by_side_over_such_data_folders(ws, folder, layout):
    files, tiles = LAYOUTS[layout]
    for name, data in files.items():
        ws.write(folder.replace("\\", "/") + "/" + name, data)
    kavrolt_dir = Path(program("kavrolt")).parent
    r = ws.sildowe("8", "-j", "2", stdin=ansi(folder) + b"\r\n\r\n", path_first=[kavrolt_dir],
                   fail_tool="tmf2bgl.exe")
    assert r.status == 0
    # Each mesh's folder is kept after the packager's failure, with its list
    # naming the data folder from the root.
    assert [set(raws) for name, _, raws in r.tools if name == "resample.exe"] == [tiles, tiles]
    full = ansi("Z:" + str(ws.path(folder.replace("\\", "/"))).replace("/", "\\"))
    first = {"cd": b"\\5339\\5339*.mem\r\n", "gsi": b"\\FG-GML-5339-*.xml\r\n"}[layout]
    assert ws.path("5339.sildowe", "flist.txt").read_bytes().startswith(full + first)


@pytest.mark.parametrize("part, name", [("a", "p.png"), pytest.param("表", "表ソ.PNG", marks=cp932)])
def test_preview_in_a_folder_longer_than_300_characters(ws, part, name):
    folders = long_folder(part)
    ws.path(*folders).mkdir(parents=True)
    ws.write("533945.mem", mem_bytes())
    preview = "\\".join(folders + [name])
    assert len(preview) > 300
    r = ws.kavrolt("-preview", preview, "out.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    made = ws.path(*folders, name).read_bytes()
    assert made.startswith(b"\x89PNG\r\n\x1a\n") and len(made) > 10000
    assert sorted(p.name for p in ws.path(*folders).iterdir()) == [name]


@cp932
@pytest.mark.parametrize("output, same_file", [
    ("表.ZIP", False), ("ソ.raw.", False), ("表ソ", True)])
def test_output_name_with_0x5c_second_bytes_that_would_lose_a_file(ws, output, same_file):
    ws.write("ソ表.mem", mem_bytes("533901"))
    if same_file:
        os.link(ws.path("ソ表.mem"), ws.path(output))
    before = ws.listing()
    r = ws.kavrolt(output, "*.mem")
    assert (r.status, r.stderr) == (1, b"invalid bgl file name : " + ansi(output) + b"\r\n")
    assert r.tools == [] and ws.path("ソ表.mem").read_bytes() == mem_bytes("533901")
    assert ws.listing() == before  # dm50.inf too is made only after every refusal


@cp932
def test_locked_source_with_0x5c_second_bytes_stops_the_run(ws):
    ws.write("表/ソ.mem", mem_bytes("533901"))
    holder = subprocess.Popen([*LAUNCHER, str(file_holder()), "表\\ソ.mem"],
                              cwd=ws.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        assert holder.stdout.readline().rstrip() == b"held"
        r = ws.kavrolt("out.bgl", "表\\*.mem")
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    assert (r.status, r.stderr) == (1, b"can't open file : " + ansi("表\\ソ.mem") + b"\r\n")
    assert r.tools == [] and ws.path("表/ソ.mem").read_bytes() == mem_bytes("533901")


TOOLS = ["resample.exe", "tmfcompress.exe", "tmf2bgl.exe"]


def workspace_in(tmp_path, folder):
    """A working folder inside `folder`, with the tool log outside it: the tool
    doubles open the log by its ANSI name."""
    (tmp_path / folder).mkdir()
    ws = Workspace(tmp_path / folder)
    ws.log = tmp_path / "tool.log"
    return ws


def side_by_side(ws):
    """sildowe -j 2 over the data folder "data" holding the "cd" layout."""
    for name, data in LAYOUTS["cd"][0].items():
        ws.write("data/" + name, data)
    kavrolt_dir = Path(program("kavrolt")).parent
    r = ws.sildowe("8", "-j", "2", stdin=b"data\r\n\r\n", path_first=[kavrolt_dir])
    r.stderr = r.stderr.replace(b"\r\n", b"\n")
    return r


def test_side_by_side_takes_the_tools_from_a_working_folder_named_with_a_semicolon(
        tmp_path, monkeypatch):
    # Each converter finds the tools as from the working folder, the first
    # entry of its PATH, and the tools are nowhere else on it. The working
    # folder is "...\w;d\work": were the entry split at the ";", the tools
    # would come from "...\w", where an older install waits (programs that
    # fail here: copies of sildowe, which has no data folder to read).
    older = tmp_path / "w"
    older.mkdir()
    for tool in TOOLS:
        shutil.copy(program("sildowe"), older / tool)
    ws = workspace_in(tmp_path, "w;d")
    for tool in TOOLS:
        shutil.copy(Path(os.environ["TOOL_DOUBLES_DIR"]) / tool, ws.path(tool))
    monkeypatch.setenv("TOOL_DOUBLES_DIR", str(older / "none"))
    r = side_by_side(ws)
    assert (r.status, MESH_FAILED in r.stderr) == (0, False), r.stderr
    tiles = LAYOUTS["cd"][1]
    assert sources_by_output(r) == {"5339.bgl": tiles, "5338.bgl": tiles}
    assert ws.path("5339.bgl").read_bytes() == b"tmf2bgl.exe"


@pytest.mark.parametrize("page, folder", [("1252", "Ω"), ("932", "é")], ids=["1252", "932"])
def test_side_by_side_in_a_working_folder_the_code_page_cannot_spell(tmp_path, page, folder):
    # The converter installed in the working folder, whose path the code page
    # cannot spell either: started by its wide path, as one at a time.
    if CODE_PAGE != page:
        pytest.skip(f"needs the ANSI code page {page}")
    ws = workspace_in(tmp_path, folder)
    shutil.copy(program("kavrolt"), ws.path("kavrolt.exe"))
    r = side_by_side(ws)
    assert (r.status, MESH_FAILED in r.stderr) == (0, False), r.stderr
    tiles = LAYOUTS["cd"][1]
    assert sources_by_output(r) == {"5339.bgl": tiles, "5338.bgl": tiles}
    assert ws.listing() == ["5338.bgl", "5339.bgl", "data", "kavrolt.exe"]


def spelt(text):
    """`text` as the code page spells it exactly: "?" for what it cannot."""
    return text.encode(ENCODING, errors="replace")


# Each argument names a file that the code page cannot spell, beside the file
# that a best fit would make of it (é -> e, ¥ -> "\", Ω -> O, ā -> a, ł -> l).
@pytest.mark.parametrize("page, args, refused", [
    ("932", ["é.bgl", "é.mem"], "é.bgl"),
    ("932", ["-f", "é.txt", "out.bgl"], "é.txt"),
    ("932", ["-geotiff", "é", "out.bgl", "533901.mem"], "é"),
    ("932", ["-preview", "é.png", "out.bgl", "533901.mem"], "é.png"),
    ("932", ["..¥x.bgl", "533901.mem"], "..¥x.bgl"),
    ("1252", ["Ω.bgl", "533901.mem"], "Ω.bgl"),
    ("1252", ["out.bgl", "ā.mem"], "ā.mem"),
    ("1252", ["-geotiff", "ł", "out.bgl", "533901.mem"], "ł"),
])
def test_argument_the_code_page_cannot_spell_is_refused_before_anything_is_written(
        tmp_path, page, args, refused):
    if CODE_PAGE != page:
        pytest.skip(f"needs the ANSI code page {page}")
    ws = workspace_in(tmp_path, "w")
    for name in ["533901.mem", "é.mem", "e.mem", "ā.mem", "a.mem"]:
        ws.write(name, mem_bytes("533901"))
    for name in ["e.bgl", "O.bgl", "e.png", "../x.bgl"]:
        ws.write(name, b"the user's")
    ws.write("e.txt", b"e.mem\r\n")
    before = snapshot(tmp_path)
    r = ws.kavrolt(*args)
    assert (r.status, r.stderr) == (1, b"can't open file : " + spelt(refused) + b"\r\n")
    assert r.tools == [] and snapshot(tmp_path) == before


@pytest.mark.skipif(CODE_PAGE != "1252", reason="needs the ANSI code page 1252")
def test_batch_lod_the_code_page_cannot_spell_is_no_number(ws):
    # A best fit would read the full-width ７ as LOD 7.
    ws.path("data").mkdir()
    r = ws.sildowe("７", stdin=b"data\r\n\r\n")
    assert r.stderr.replace(b"\r\n", b"\n").startswith(lod_message(0)), r.stderr


# Letters that the code page spells in both cases: one file on Windows.
@pytest.mark.parametrize("page, upper, lower", [
    ("1252", "É", "é"), ("932", "Ａ", "ａ"), ("932", "Ω", "ω"), ("932", "Д", "д")])
def test_tiles_whose_names_differ_in_case_alone_get_two_files(ws, page, upper, lower):
    if CODE_PAGE != page:
        pytest.skip(f"needs the ANSI code page {page}")
    ws.write(f"a/{upper}.mem", mem_bytes("533901"))
    ws.write(f"b/{lower}.mem", mem_bytes("533902"))
    r = ws.kavrolt("-keep", "-geotiff", "g", "out.bgl", f"a\\{upper}.mem", f"b\\{lower}.mem")
    assert r.status == 0, r.stderr
    first, second = ansi(f"{upper}.raw"), ansi(f"{lower}~2.raw")
    assert b'"' + first + b'"' in control_file(ws) and b'"' + second + b'"' in control_file(ws)
    assert tiles_seen_by_resample(r) == {tile_key(f"{upper}.raw"): 80000,
                                         tile_key(f"{lower}~2.raw"): 80000}
    assert sorted(os.listdir(ws.path("g"))) == sorted([f"{upper}.tif", f"{lower}~2.tif",
                                                       "out.vrt", "source"])


@pytest.mark.parametrize("output", ["NUL", "nul.bgl", "COM1", "aux", "Lpt1.x.bgl", "d\\CON.bgl"])
def test_output_named_like_a_device_is_refused(ws, output):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.path("d").mkdir()
    r = ws.kavrolt("-keep", output, "533901.mem")
    assert (r.status, r.stderr) == (1, b"invalid bgl file name : " + output.encode() + b"\r\n")
    assert r.tools == [] and ws.listing() == ["533901.mem", "d"]


@pytest.mark.parametrize("preview", ["nul.png", "d\\Com2.PNG"])
def test_preview_named_like_a_device_is_refused(ws, preview):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.path("d").mkdir()
    r = ws.kavrolt("-preview", preview, "out.bgl", "533901.mem")
    assert (r.status, r.stderr) == (
        1, b"invalid preview file name : " + preview.encode() + b"\r\n")
    assert r.tools == [] and ws.listing() == ["533901.mem", "d"]


@pytest.mark.parametrize("pattern", ["d\\CON.mem", "d\\nul", "d\\*.mem"])
def test_source_named_like_a_device_is_named_whole(ws, pattern):
    ws.write("d/CON.mem", mem_bytes("533901"))
    ws.write("d/nul", mem_bytes("533902"))
    r = ws.kavrolt("out.bgl", pattern)
    named = pattern.replace("*", "CON")
    assert (r.status, r.stderr) == (1, b"can't open file : " + named.encode() + b"\r\n")
    assert r.tools == [] and ws.listing() == ["d"]


def test_geotiff_folder_given_as_a_long_path_form(ws):
    ws.write("533901.mem", mem_bytes("533901"))
    folder = "\\\\?\\Z:" + str(ws.dir).replace("/", "\\") + "\\g2"
    r = ws.kavrolt("-keep", "-geotiff", folder, "out.bgl", "533901.mem")
    assert r.status == 0, r.stderr
    assert sorted(os.listdir(ws.path("g2"))) == ["533901.tif", "out.vrt", "source"]


@pytest.mark.parametrize("folder", ["g ", "g.", "a\\g. \\"])
def test_geotiff_folder_whose_name_windows_would_cut_is_refused(ws, folder):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.path("a").mkdir()
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", folder, "out.bgl", "533901.mem")
    assert (r.status, r.stderr) == (1, b"can't open file : " + folder.encode() + b"\r\n")
    assert r.tools == [] and snapshot(ws.dir) == before


@pytest.mark.parametrize("output, mosaic", [
    ("out.bgl.", "out.vrt"), ("out.bgl .", "out.vrt"), ("sub\\", "sub.vrt"),
    ("sub\\a.BGL. ", "a.vrt")])
def test_mosaic_takes_the_name_windows_gives_the_output(ws, output, mosaic):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.path("sub").mkdir()
    ws.kavrolt("-keep", "-geotiff", "g", output, "533901.mem")
    assert sorted(os.listdir(ws.path("g"))) == sorted(["533901.tif", mosaic, "source"])
    assert sorted(os.listdir(ws.path("g", "source"))) == sorted(["533901.tif", mosaic])
