"""kavrolt -geotiff FOLDER: the folder and the names in it, refused before
anything is written, and a folder the run made taken away again when the run
fails before writing in it. Nothing here reads a GeoTIFF."""
import pytest

from conftest import ON_WINDOWS_BUILD
from helpers import CHAIN, snapshot, stderr_of
from memfile import mem_bytes

SEP = "\\" if ON_WINDOWS_BUILD else "/"


def damaged_mem(code):
    """A .mem file whose damage lies in its middle row, where only the
    conversion reads, not the look at its two ends."""
    data = bytearray(mem_bytes(code))
    middle = len(data) // 2
    data[middle:middle + 5] = b"xxxxx"
    return bytes(data)


# A folder named like a file of the run would take that file's place: the
# control file, the tools' files, the output, the preview, a tile.
@pytest.mark.parametrize("folder, more", [
    ("dm50.inf", []), ("DM50.TMF", []), ("dm50c.tmf" + SEP, []), ("." + SEP + "dm50.tmf", []),
    ("out.bgl", []), ("OUT.bgl", []), ("533901.raw", []), ("p.png", ["-preview", "p.png"]),
])
def test_folder_named_like_a_file_of_the_run_is_refused_first(ws, folder, more):
    ws.write("533901.mem", mem_bytes("533901"))
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", folder, *more, "out.bgl", "533901.mem")
    assert (r.status, stderr_of(r)) == (1, b"can't open file : " + folder.encode() + b"\n")
    assert r.tools == [] and snapshot(ws.dir) == before


def test_folder_of_no_name_is_refused_showing_the_name(ws):
    ws.write("533901.mem", mem_bytes("533901"))
    r = ws.kavrolt("-geotiff", "", "out.bgl", "533901.mem")
    assert (r.status, stderr_of(r)) == (1, b"can't open file : ''\n")
    assert r.tools == [] and ws.listing() == ["533901.mem"]


def test_folder_the_run_made_goes_again_when_the_run_fails_before_writing_in_it(ws):
    # The first source fails: no tile was done, no GeoTIFF written.
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write("533902.mem", damaged_mem("533902"))
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533902.mem", "533901.mem")
    assert r.status == 1 and b"533902.mem" in r.stderr, r.stderr
    assert not ws.path("g").exists()


def test_folder_the_run_made_stays_with_the_geotiffs_of_the_tiles_done(ws):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write("533902.mem", damaged_mem("533902"))
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533901.mem", "533902.mem")
    assert r.status == 1 and b"533902.mem" in r.stderr, r.stderr
    assert sorted(p.name for p in ws.path("g").iterdir()) == ["533901.tif", "source"]
    assert sorted(p.name for p in ws.path("g", "source").iterdir()) == ["533901.tif"]


def test_folder_that_was_there_stays_when_the_run_fails(ws):
    ws.write("533902.mem", damaged_mem("533902"))
    ws.path("g").mkdir()
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533902.mem")
    assert r.status == 1, r.stderr
    assert ws.path("g").is_dir()


def test_folder_with_the_run_s_files_stays_when_a_tool_fails(ws):
    ws.write("533901.mem", mem_bytes("533901"))
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533901.mem", fail_tool="resample.exe")
    assert r.status == 1 and r.tool_names == CHAIN[:1], r.stderr
    assert sorted(p.name for p in ws.path("g").iterdir()) == ["533901.tif", "out.vrt", "source"]


# The plan's refusal (a source that the clean-up would take) comes before
# anything of the folder: it is not made, and a folder that cannot be made is
# not what the run reports.
@pytest.mark.parametrize("folder", ["g", "no" + SEP + "g"])
def test_plan_s_refusal_comes_before_the_folder(ws, folder):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write("x.raw", mem_bytes("533902"))
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", folder, "out.bgl", "533901.mem", "x.raw")
    assert (r.status, stderr_of(r)) == (1, b"can't open file : x.raw\n")
    assert r.tools == [] and snapshot(ws.dir) == before


def test_every_geotiff_name_is_looked_at_for_a_source(ws):
    # The first tile's GeoTIFF is not there; the second's is a source.
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write("g/533902.tif", mem_bytes("533902"))
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533901.mem", "g/533902.tif")
    assert (r.status, stderr_of(r)) == (
        1, b"invalid geotiff file name : g" + SEP.encode() + b"533902.tif\n")
    assert r.tools == [] and snapshot(ws.dir) == before


def test_a_source_folder_that_is_a_file_is_refused_before_anything_is_written(ws):
    ws.write("533901.mem", mem_bytes("533901"))
    ws.write("g/source", b"a file of the user's")
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533901.mem")
    assert (r.status, stderr_of(r)) == (1, f"can't open file : g{SEP}source\n".encode())
    assert r.tools == [] and snapshot(ws.dir) == before
