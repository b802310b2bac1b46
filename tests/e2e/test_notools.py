"""kavrolt -notools: the run ends before the tool chain, for users with no
resampler: the preview and the GeoTIFFs, and the tiles and dm50.inf only with
-keep."""
import shutil

import pytest

from gmlfile import Dem
from helpers import dem10b_zip, snapshot, stderr_of
from memfile import mem_bytes


def write_sources(ws):
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: (r * 37 + c * 11) % 5000))
    ws.write("dl.zip", dem10b_zip("533947"))
    ws.write("a.xml", Dem("533946", "DEM10B").xml())
    return ["533945.mem", "dl.zip", "a.xml"]


def files_of(ws, names):
    return {name: ws.path(name).read_bytes() for name in names}


OUTPUTS = ["p.png", "g/533945.tif", "g/dl.tif", "g/a.tif", "g/out.vrt",
           "g/source/533945.tif", "g/source/dl.tif", "g/source/a.tif", "g/source/out.vrt"]


@pytest.mark.parametrize("keep", [False, True], ids=["alone", "with -keep"])
def test_no_tool_runs_and_the_run_ends_done(ws, keep):
    sources = write_sources(ws)
    ws.write("user.raw", b"a tile of the user's")  # no clean-up either way
    ordinary = ws.kavrolt("-keep", "-preview", "p.png", "-geotiff", "g", "out.bgl", *sources)
    assert ordinary.status == 0, ordinary.stderr
    expected = files_of(ws, OUTPUTS + ["533945.raw", "dl.raw", "a.raw", "dm50.inf"])
    for name in ws.listing():
        if name not in sources + ["user.raw"]:
            shutil.rmtree(ws.path(name)) if ws.path(name).is_dir() else ws.path(name).unlink()

    options = ["-keep"] if keep else []
    r = ws.kavrolt(*options, "-notools", "-preview", "p.png", "-geotiff", "g", "out.bgl",
                   *sources)
    assert r.status == 0 and r.tools == []
    # The progress lines of the tiles, then no tool's.
    assert stderr_of(r).endswith(b"[FG-GML-5339-47 10m  ]\n[FG-GML-5339-46 10m  ]\n\ndone.\n"), \
        r.stderr
    written = OUTPUTS + (["533945.raw", "dl.raw", "a.raw", "dm50.inf"] if keep else [])
    # The preview and the GeoTIFFs are those of the ordinary run, byte for
    # byte, whether drawn from the tiles in memory or read back.
    assert files_of(ws, written) == {name: expected[name] for name in written}
    assert ws.path("user.raw").read_bytes() == b"a tile of the user's"
    if not keep:
        assert not ws.path("dm50.inf").exists()
        assert sorted(ws.listing()) == sorted(sources + ["g", "p.png", "user.raw"])


def test_the_console_is_the_ordinary_runs_up_to_the_tools(ws):
    sources = write_sources(ws)
    ordinary = ws.kavrolt("out.bgl", *sources)
    r = ws.kavrolt("-notools", "out.bgl", *sources)
    assert r.status == 0 and r.tools == []
    plain = stderr_of(ordinary)
    tiles = plain[:plain.index(b"\nResampling")]
    assert stderr_of(r) == tiles + b"\ndone.\n"
    # The ordinary run's files; no tile.
    assert sorted(ws.listing()) == sorted(sources + ["dm50.inf", "dm50c.tmf", "dm50.tmf", "out.bgl"])


def test_a_failure_leaves_no_control_file_and_no_tile(ws):
    ws.write("a.xml", Dem("533946", "DEM10B").xml())
    ws.write("b.xml", b"<not a dem")
    before = snapshot(ws.dir)
    r = ws.kavrolt("-notools", "out.bgl", "a.xml", "b.xml")
    assert r.status == 1 and r.stderr.startswith(b"invalid dem file : b.xml"), r.stderr
    assert r.tools == [] and snapshot(ws.dir) == before
