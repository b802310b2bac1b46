"""Nothing the user had is lost and no source is left out unseen: an output
name that the packager would write over a source or the list with, or that the
clean-up would take for a tile, is refused; a file that matches but may not be
read stops the run."""
import os
import subprocess
import sys

import pytest

from conftest import LAUNCHER, ON_WINDOWS_BUILD
from helpers import (MESH_FAILED, dem10b_zip, file_holder, gml_bytes, inf, sildowe, snapshot,
                     stderr_of, without_dac_override)
from memfile import mem_bytes

posix_only = pytest.mark.skipif(ON_WINDOWS_BUILD, reason="POSIX permissions")


def refused(name):
    return b"invalid bgl file name : " + name.encode() + b"\n"


def fill(ws):
    """Sources of every kind, and a tile left by an earlier run."""
    ws.write("533945.mem", mem_bytes("533945"))
    ws.write("533946.mem", mem_bytes("533946"))
    for code in ("533947", "533957"):
        ws.write(f"FG-GML-{code[:4]}-{code[4:]}-DEM10B.zip", dem10b_zip(code))
    ws.write("FG-GML-5339-55-DEM10B.xml", gml_bytes("533955"))
    ws.write("kept.raw", b"an earlier run's tile")
    ws.write("l.txt", b"*.mem\n")


# The name forgotten (the shell's expansion of "kavrolt *.zip" or "*.mem"), a
# source named as the output, a tile's name, whatever the letter case.
@pytest.mark.parametrize("options, output, sources", [
    ([], "FG-GML-5339-47-DEM10B.zip", ["FG-GML-5339-57-DEM10B.zip"]),
    ([], "FG-GML-5339-47-DEM10B.zip", ["FG-GML-5339-47-DEM10B.zip"]),
    ([], "533945.mem", ["533946.mem"]),
    (["-keep"], "FG-GML-5339-55-DEM10B.xml", ["*.mem"]),
    ([], "out.raw", ["*.mem"]),
    ([], "kept.raw", ["*.mem"]),
    ([], "OUT.RAW", ["*.mem"]),
    ([], "sub/out.rAw", ["*.mem"]),
    ([], "new.Zip", ["*.mem"]),
    ([], "a.XmL", ["*.mem"]),
    (["-f", "l.txt"], "b.MEM", []),
])
def test_output_name_of_a_source_or_a_tile_is_refused_before_anything_is_written(
        ws, options, output, sources):
    fill(ws)
    before = snapshot(ws.dir)
    r = ws.kavrolt(*options, output, *sources)
    assert (r.status, stderr_of(r)) == (1, refused(output))
    assert r.tools == [] and snapshot(ws.dir) == before


# Windows drops trailing dots and spaces from a name: "out.raw." is "out.raw".
@pytest.mark.parametrize("name", ["out.raw.", "x.zip .", "533945.mem "])
def test_trailing_dots_and_spaces_on_windows(ws, name):
    fill(ws)
    before = snapshot(ws.dir)
    r = ws.kavrolt("-keep", name, "*.mem")
    if ON_WINDOWS_BUILD:
        assert (r.status, stderr_of(r)) == (1, refused(name))
        assert r.tools == [] and snapshot(ws.dir) == before
    else:
        assert r.status == 0 and r.tools[2][1] == [b"dm50c.tmf", name.encode()]


def hard_link(ws, target, name):
    os.link(ws.path(target), ws.path(name))


def symbolic_link(ws, target, name):
    ws.path(name).symlink_to(target)


# The output file is a source or the list under another name. The run stops
# before any tile is written: each file keeps its bytes, and the only new one is
# the control file, begun.
@pytest.mark.parametrize("make, output, args", [
    (lambda ws: hard_link(ws, "sub/533945.mem", "out.bgl"), "out.bgl", ["sub/*.mem"]),
    (lambda ws: symbolic_link(ws, "sub/533945.mem", "out.bgl"), "out.bgl", ["sub/*.mem"]),
    (lambda ws: symbolic_link(ws, "533945.mem", "sub/out.bgl"), "sub/out.bgl", ["sub/*.mem"]),
    (lambda ws: None, "sub/../533946", ["533946"]),
    (lambda ws: None, "533946", ["533945.mem", "533946"]),
    (lambda ws: None, "l.txt", ["-f", "l.txt"]),
    (lambda ws: hard_link(ws, "l.txt", "out.bgl"), "out.bgl", ["-f", "l.txt"]),
    (lambda ws: symbolic_link(ws, "l.txt", "out.bgl"), "out.bgl", ["-f", "l.txt", "533945.mem"]),
], ids=["hard link", "symbolic link", "link in a folder", "the source by another path",
        "a later source", "the list", "the list by a hard link", "the list by a symbolic link"])
def test_output_that_is_a_source_or_the_list_under_any_name_is_refused(ws, make, output, args):
    ws.write("sub/533945.mem", mem_bytes("533945"))
    ws.write("533945.mem", mem_bytes("533945"))
    ws.write("533946", mem_bytes("533946"))
    ws.write("l.txt", b"sub/533945.mem\n")
    make(ws)
    before = snapshot(ws.dir)
    options = args[:2] if args[0] == "-f" else []
    r = ws.kavrolt(*options, output, *args[len(options):])
    assert (r.status, stderr_of(r)) == (1, refused(output))
    assert r.tools == [] and snapshot(ws.dir) == before


def make_unreadable(path):
    """Takes path (a file, or a folder, which can then be listed but not
    searched) out of reach of the programs started with
    without_dac_override(); skips the test where that cannot be done."""
    path.chmod(0o444 if path.is_dir() else 0o000)
    probe = path / os.listdir(path)[0] if path.is_dir() else path
    try:
        reached = subprocess.run([sys.executable, "-c", f"open({str(probe)!r}, 'rb')"],
                                 preexec_fn=without_dac_override(),
                                 stderr=subprocess.DEVNULL).returncode == 0
    except (OSError, subprocess.SubprocessError) as e:
        pytest.skip(f"cannot take the capability to read any file away from a child: {e}")
    if reached:
        pytest.skip("this system lets the test's user read a file of mode 000")


@posix_only
@pytest.mark.parametrize("unreadable", ["d/533945.mem", "d"],
                         ids=["file of mode 000", "folder that may not be searched"])
def test_file_that_may_not_be_read_stops_the_run(ws, unreadable):
    ws.write("d/533945.mem", mem_bytes("533945"))
    ws.write("533944.mem", mem_bytes("533944"))
    ws.path("e.mem").mkdir()  # a folder among the matches is still skipped
    try:
        make_unreadable(ws.path(unreadable))
        r = ws.kavrolt("out.bgl", "*.mem", "d/*.mem", preexec_fn=without_dac_override())
    finally:
        ws.path("d").chmod(0o755)
        ws.path("d/533945.mem").chmod(0o644)
    assert (r.status, r.stderr) == (1, b"can't open file : d/533945.mem\n")
    assert r.tools == [] and ws.listing() == ["533944.mem", "d", "e.mem"]
    assert ws.path("d/533945.mem").read_bytes() == mem_bytes("533945")


@posix_only
def test_sildowe_reports_the_mesh_of_a_file_that_may_not_be_read(ws):
    for code in ("533900", "533911", "534000"):
        ws.write(f"data/{code[:4]}/{code}.mem", mem_bytes(code))
    # 533911 is in no margin of 5340, which is built whole.
    try:
        make_unreadable(ws.path("data/5339/533911.mem"))
        r = sildowe(ws, preexec_fn=without_dac_override())
    finally:
        ws.path("data/5339/533911.mem").chmod(0o644)
    assert r.status == 0 and r.stderr.count(MESH_FAILED) == 1
    assert b"can't open file : data/5339/533911.mem\n" + MESH_FAILED in r.stderr
    assert [args[1] for name, args, _ in r.tools if name == "tmf2bgl.exe"] == [b"5340.bgl"]


@pytest.mark.skipif(not ON_WINDOWS_BUILD, reason="files locked by another program")
@pytest.mark.parametrize("locked", ["FG-GML-5339-47-DEM10B.zip", "533946.mem"])
def test_file_locked_by_another_program_stops_the_run(ws, locked):
    fill(ws)
    before = snapshot(ws.dir)
    holder = subprocess.Popen([*LAUNCHER, str(file_holder()), locked], cwd=ws.dir,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        assert holder.stdout.readline().rstrip() == b"held"
        r = ws.kavrolt("-keep", "out.bgl", "*.mem", "*.zip")
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    assert holder.returncode == 0
    assert (r.status, stderr_of(r)) == (1, b"can't open file : " + locked.encode() + b"\n")
    assert r.tools == [] and snapshot(ws.dir) == before
    # Once the other program lets the file go, the same run takes it.
    r = ws.kavrolt("-keep", "out.bgl", "*.mem", "*.zip")
    assert r.status == 0 and b"NumberOfSources = 4\n" in inf(ws), r.stderr


# The preview is drawn before the tools run: a source (read by its bytes,
# whatever its name) or the list under the preview's name would be lost.
@pytest.mark.parametrize("args", [["dl.png"], ["-f", "list.png"]], ids=["a source", "the list"])
def test_preview_that_is_a_source_or_the_list_is_refused(ws, args):
    ws.write("dl.png", dem10b_zip("533947"))
    ws.write("list.png", b"dl.png\n")
    before = snapshot(ws.dir)
    preview = args[-1]
    options = args if args[0] == "-f" else []
    r = ws.kavrolt("-preview", preview, *options, "out.bgl", *args[len(options):])
    assert (r.status, stderr_of(r)) == (
        1, b"invalid preview file name : " + preview.encode() + b"\n")
    assert r.tools == [] and snapshot(ws.dir) == before
