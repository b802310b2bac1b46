"""sildowe end to end, with the real kavrolt and the recording tool doubles."""
import re

import pytest

from conftest import ON_WINDOWS_BUILD, file_size_limit
from gmlfile import dashed, zip_bytes
from helpers import (ASK, FINISHED, MESH_FAILED, dem10b_name, dem10b_zip, gml_bytes, list_lines,
                     lod_message, sildowe, sj, sources_by_output, write_meshes)

NO_FOLDER = sj("データフォルダ名が入力されていません。\n")
CANT_OPEN_LIST = sj("flist.txt ファイルを開けません\n")
CANT_WRITE_LIST = sj("flist.txt ファイルを書き込めません\n")


def converted(r):
    """The .bgl files that tmf2bgl.exe was asked for, in run order."""
    return [args[1].decode() for name, args, _ in r.tools if name == "tmf2bgl.exe"]


def test_only_primary_mesh_folders_are_converted(ws):
    write_meshes(ws, "data", ["533900", "533977", "534000", "534033"])
    ws.write("data/5341", b"a file is never a mesh")
    for decoy in ["1000", "abc", "999", "05339"]:
        ws.path("data", decoy).mkdir()
    r = sildowe(ws)
    assert (r.status, r.stdout) == (0, b"")
    assert sorted(converted(r)) == ["5339.bgl", "5340.bgl"]
    assert ws.path("5339.bgl").exists() and ws.path("5340.bgl").exists()
    # Each mesh brings its own files and the three columns of its neighbour
    # next to it: 5340's column 0 for 5339, 5339's column 7 for 5340.
    assert sources_by_output(r) == {
        "5339.bgl": {"533900.raw", "533977.raw", "534000.raw"},
        "5340.bgl": {"534000.raw", "534033.raw", "533977.raw"}}
    assert r.stderr.startswith(lod_message(8) + ASK)
    assert r.stderr.endswith(b"\ndone.\n" + FINISHED)
    assert MESH_FAILED not in r.stderr
    # The list left behind is the last mesh's.
    last = converted(r)[-1][:4]
    lines = list_lines(ws)
    assert len(lines) == 49 and lines[0] == f"data\\{last}\\{last}*.mem"


def test_list_of_one_mesh(ws):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws)
    assert r.status == 0 and converted(r) == ["5339.bgl"]
    lines = list_lines(ws)
    assert len(lines) == 49
    expected = {
        1: r"data\5339\5339*.mem",
        2: r"data\5338\5338*7.mem",
        3: r"data\5338\5338*6.mem",
        4: r"data\5338\5338*5.mem",
        5: r"data\5439\54390*.mem",
        14: r"data\5438\543807.mem",
        23: r"data\5440\544000.mem",
        32: r"data\5240\524070.mem",
        49: r"data\5238\523855.mem",
    }
    assert {n: lines[n - 1] for n in expected} == expected
    assert sources_by_output(r) == {"5339.bgl": {"533900.raw"}}


@pytest.mark.parametrize("args, lod", [
    ((), 8),
    (("12",), 12),
    (("abc",), 0),
    (("7x",), 7),
    (("12", "3"), 12),
])
def test_lod_from_the_first_argument(ws, args, lod):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws, *args)
    assert r.status == 0 and converted(r) == ["5339.bgl"]
    assert r.stderr.startswith(lod_message(lod) + ASK)
    assert f"\nLOD                 = {lod}\n".encode() in ws.path("dm50.inf").read_bytes()


# The order in which the search returns the folders is the file system's, so
# the malformed source goes into each of the three meshes in turn: in at least
# one case a good mesh comes after the failing one.
@pytest.mark.parametrize("bad", ["5339", "5340", "5341"])
def test_failing_mesh_is_reported_and_the_batch_goes_on(ws, bad):
    write_meshes(ws, "data", ["533900", "534000", "534100"])
    # Column 3 belongs to no neighbour's margin: only the bad mesh's own run
    # reads it.
    ws.write(f"data/{bad}/{bad}33.mem", b"not a mem file\r\n")
    r = sildowe(ws)
    assert r.status == 0
    assert r.stderr.count(MESH_FAILED) == 1
    assert re.search(rb"invalid mem file : [^\n]*" + bad.encode() + rb"33\.mem[^\n]*\n"
                     + re.escape(MESH_FAILED), r.stderr)
    good = {"5339", "5340", "5341"} - {bad}
    assert sorted(converted(r)) == sorted(f"{m}.bgl" for m in good)
    assert r.stderr.endswith(FINISHED)


def test_missing_folder(ws):
    r = sildowe(ws, stdin=b"nosuch\n\n")
    assert (r.status, r.stdout, r.stderr) == (0, b"", lod_message(8) + ASK + FINISHED)
    assert r.tools == [] and ws.listing() == []


# A NUL byte ends the typed text, which no name can hold: the meshes found and
# the lines of the list are those of the text before it.
@pytest.mark.parametrize("stdin", [b"data\n\n", b"data\r\n\r\n", b"data\n", b"data",
                                   b"data\0\\junk\n\n"])
def test_line_ends_and_end_of_input_at_the_final_wait(ws, stdin):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws, stdin=stdin)
    assert r.status == 0 and converted(r) == ["5339.bgl"]
    assert list_lines(ws)[0] == r"data\5339\5339*.mem"
    assert r.stderr.endswith(FINISHED)


def test_end_of_input_at_the_prompt(ws):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws, stdin=b"")
    assert (r.status, r.stderr) == (1, lod_message(8) + ASK + NO_FOLDER)
    assert r.tools == [] and ws.listing() == ["data"]


LONG = "x" * 100 + "\\" + "y" * 94 + "\\data"


@pytest.mark.parametrize("folder, on_disk", [
    (LONG, LONG.replace("\\", "/")),  # longer than any fixed buffer would hold
    ("data\\", "data"),               # the trailing backslash stays in every line
    ("absolute", "data"),
])
def test_folder_text_forms(ws, folder, on_disk):
    if folder == "absolute":
        if ON_WINDOWS_BUILD:
            pytest.skip("a POSIX path")
        folder = str(ws.path("data"))
    write_meshes(ws, on_disk, ["533900", "533977"])
    r = sildowe(ws, stdin=folder.encode() + b"\n\n")
    assert r.status == 0 and converted(r) == ["5339.bgl"]
    assert sources_by_output(r) == {"5339.bgl": {"533900.raw", "533977.raw"}}
    assert list_lines(ws)[0] == folder + "\\5339\\5339*.mem"


def test_list_that_cannot_be_created(ws):
    write_meshes(ws, "data", ["533900"])
    ws.path("flist.txt").mkdir()
    r = sildowe(ws)
    assert (r.status, r.stderr) == (1, lod_message(8) + ASK + CANT_OPEN_LIST)
    assert r.tools == [] and ws.listing() == ["data", "flist.txt"]


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="needs a POSIX file-size limit")
def test_list_that_cannot_be_written_is_never_converted(ws):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws, preexec_fn=file_size_limit(100, ignore_sigxfsz=True))
    assert (r.status, r.stderr) == (1, lod_message(8) + ASK + CANT_WRITE_LIST)
    assert r.tools == [] and ws.listing() == ["data", "flist.txt"]


# A folder of GSI downloads: every file side by side, no mesh folder.

def dem5a_zip(code):
    """Three of the secondary mesh's hundred tertiary members."""
    return zip_bytes([(f"FG-GML-{dashed(code + t)}-DEM5A-20161001.xml", gml_bytes(code + t))
                      for t in ("00", "55", "99")])


def write_downloads(ws, folder, files):
    for name, data in files.items():
        ws.write(f"{folder}/{name}", data)


# Lines of the list of 5440 in the folder "gsi", 1-based: its own files, the
# three columns or rows of its edge neighbours next to it, the 3 x 3
# secondary meshes of its corner neighbours next to it; each for the
# extracted files, then the zips. The whole table is batch/'s unit tests'.
LIST_5440_LINES = {
    1: r"gsi\FG-GML-5440-*.xml",
    2: r"gsi\FG-GML-5440-*.zip",
    3: r"gsi\FG-GML-5439-?7*.xml",
    10: r"gsi\FG-GML-5540-0?*.zip",
    15: r"gsi\FG-GML-5441-?0*.xml",
    25: r"gsi\FG-GML-5340-5?*.xml",
    27: r"gsi\FG-GML-5539-07*.xml",
    46: r"gsi\FG-GML-5541-00*.zip",
    63: r"gsi\FG-GML-5341-70*.xml",
    98: r"gsi\FG-GML-5339-55*.zip",
}


def test_download_folder_meshes_in_ascending_order_with_their_margins(ws):
    write_downloads(ws, "gsi", {
        # 5440's own; the corner of 5339's margin, a row of 5340's.
        "fg-gml-5440-00-dem10b-20161001.XML": gml_bytes("544000"),
        # 5340's own; a column of 5339's margin, a row of 5440's.
        dem10b_name("534070"): gml_bytes("534070"),
        # 5340's own, in no neighbour's margin.
        "FG-GML-5340-03-DEM10B.zip": dem10b_zip("534003"),
        # 5339's own, in no neighbour's margin.
        "FG-GML-5339-44-DEM10B.zip": dem10b_zip("533944"),
        # 5339's own; a column of 5340's margin, the corner of 5440's.
        "FG-GML-5339-77-DEM5A.zip": dem5a_zip("533977"),
        # Other files: none reaches the converter, none makes a mesh.
        "FG-GML-5339-44-DEM10B-20161001.tif": b"II*\x00 made by another tool",
        "FG-GML-5341-00-DEM10B.txt": b"notes",
        "readme.txt": b"notes",
        "FG-GML-5341.zip": b"no secondary mesh",
    })
    ws.path("gsi", "FG-GML-5342-00-DEM10B.zip").mkdir()  # a folder, whatever its name
    r = sildowe(ws, stdin=b"gsi\n\n")
    assert (r.status, r.stdout) == (0, b""), r.stderr
    assert converted(r) == ["5339.bgl", "5340.bgl", "5440.bgl"]
    assert sources_by_output(r) == {
        "5339.bgl": {"FG-GML-5339-44-DEM10B.raw", "FG-GML-5339-77-DEM5A.raw",
                     "FG-GML-5340-70-DEM10B-20161001.raw", "fg-gml-5440-00-dem10b-20161001.raw"},
        "5340.bgl": {"FG-GML-5340-03-DEM10B.raw", "FG-GML-5340-70-DEM10B-20161001.raw",
                     "FG-GML-5339-77-DEM5A.raw", "fg-gml-5440-00-dem10b-20161001.raw"},
        "5440.bgl": {"fg-gml-5440-00-dem10b-20161001.raw", "FG-GML-5340-70-DEM10B-20161001.raw",
                     "FG-GML-5339-77-DEM5A.raw"}}
    assert r.stderr.startswith(lod_message(8) + ASK)
    assert r.stderr.endswith(b"\ndone.\n" + FINISHED)
    assert MESH_FAILED not in r.stderr
    lines = list_lines(ws)
    assert len(lines) == 98
    assert {n: lines[n - 1] for n in LIST_5440_LINES} == LIST_5440_LINES
    assert [line[:-4] for line in lines[0::2]] == [line[:-4] for line in lines[1::2]]


def test_download_folder_with_10m_and_5m_data_of_one_mesh(ws):
    # 10 m data for 5339 and its neighbourhood, 5 m data for one of its
    # meshes: that mesh is one section of 5 m, the 10 m data under it.
    codes = ["533966", "533967", "533976", "533977", "534070", "534060", "544000", "543907"]
    write_downloads(ws, "gsi", {f"FG-GML-{dashed(c)}-DEM10B.zip": dem10b_zip(c) for c in codes})
    write_downloads(ws, "gsi", {"FG-GML-5339-77-DEM5A.zip": dem5a_zip("533977")})
    r = sildowe(ws, stdin=b"gsi\n\n")
    assert (r.status, r.stdout) == (0, b""), r.stderr
    assert converted(r) == ["5339.bgl", "5340.bgl", "5439.bgl", "5440.bgl"]
    mine = sources_by_output(r)["5339.bgl"]
    assert len(mine) == len(codes)
    assert len({t for t in mine if "5339-77" in t}) == 1
    listing = ws.path("dm50.inf").read_bytes()  # the last mesh's: 5440
    assert listing.count(b"; FG-GML-5339-77 5m   \n") == 1
    assert b"FG-GML-5339-77 10m" not in listing
    assert int(re.search(rb"\[Source\]\nType = MultiSource\nNumberOfSources = (\d+)",
                         listing).group(1)) == len(codes)  # all in 5440's margin


def test_failing_download_mesh_is_reported_and_the_batch_goes_on(ws):
    write_downloads(ws, "gsi", {
        "FG-GML-5339-33-DEM10B.zip": dem10b_zip("533933"),
        # Column 3 is in no neighbour's margin: only 5340's own run reads it.
        "FG-GML-5340-33-DEM10B.zip": b"PK\x03\x04 cut short",
        "FG-GML-5341-33-DEM10B.zip": dem10b_zip("534133"),
    })
    r = sildowe(ws, stdin=b"gsi\n\n")
    assert r.status == 0
    assert r.stderr.count(MESH_FAILED) == 1
    assert re.search(rb"invalid zip file : [^\n]*FG-GML-5340-33-DEM10B\.zip[^\n]*\n"
                     + re.escape(MESH_FAILED), r.stderr)
    assert converted(r) == ["5339.bgl", "5341.bgl"]
    assert r.stderr.endswith(FINISHED)


def test_a_mesh_folder_makes_the_cd_layout(ws):
    write_meshes(ws, "data", ["533900"])
    write_downloads(ws, "data", {"FG-GML-5440-00-DEM10B.zip": dem10b_zip("544000")})
    r = sildowe(ws)
    assert r.status == 0 and converted(r) == ["5339.bgl"]
    assert sources_by_output(r) == {"5339.bgl": {"533900.raw"}}
    lines = list_lines(ws)
    assert len(lines) == 49 and lines[0] == r"data\5339\5339*.mem"


@pytest.mark.parametrize("files", [{}, {"notes.txt": b"", "FG-GML-5339-44-DEM10B.tif": b""}],
                         ids=["empty", "other files"])
def test_download_folder_without_gsi_files_converts_nothing(ws, files):
    ws.path("gsi").mkdir()
    write_downloads(ws, "gsi", files)
    r = sildowe(ws, stdin=b"gsi\n\n")
    assert (r.status, r.stdout, r.stderr) == (0, b"", lod_message(8) + ASK + FINISHED)
    assert r.tools == [] and ws.listing() == ["gsi"]
