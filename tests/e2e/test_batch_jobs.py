"""sildowe -j N: meshes converted side by side, each in a folder of its own."""
import os
import re
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

from conftest import LAUNCHER, ON_WINDOWS_BUILD, program
from helpers import (ASK, FINISHED, LIST_LINE_END, MESH_FAILED, file_holder, lod_message, sildowe,
                     sj, write_meshes)

BAD_JOBS = sj("-j には 1 から 64 までの数を指定してください : ")
TAKEN = sj(" は既にあります\n")
CANT_START = sj("kavrolt を起動できません\n")
CANT_MOVE = sj(" を作業フォルダに移せません\n")
COUNT_LINE = re.compile(rb"^(\d+) \((\d+)/(\d+)\)\n", re.M)
EXE = ".exe" if ON_WINDOWS_BUILD else ""


def processors():
    if ON_WINDOWS_BUILD or not hasattr(os, "sched_getaffinity"):
        return os.cpu_count()
    return len(os.sched_getaffinity(0))


def ends(r):
    """(mesh, count, total, output before the count line) for each mesh, in
    the order written, from the output after the prompt."""
    text = r.stderr[len(lod_message(8) + ASK):]
    found, start = [], 0
    for m in COUNT_LINE.finditer(text):
        found.append((int(m[1]), int(m[2]), int(m[3]), text[start:m.start()]))
        start = m.end()
    assert text[start:] == FINISHED
    # Every end counts, a mesh that never started as well: 1/N, 2/N ... N/N.
    assert [(count, total) for _, count, total, _ in found] == [
        (n, len(found)) for n in range(1, len(found) + 1)]
    return found


def converter_output(bgl, *sources):
    """What kavrolt writes for a good run, the tool doubles saying nothing."""
    return (b"".join(b"[" + s + b"]\n" for s in sources)
            + b"\nResampling.....\n\nCompressing.....\n\nCreate BGL file [" + bgl.encode()
            + b"].....\n\ndone.\n")


def log_of(ws, folder):
    return ws.path(folder, "kavrolt.log").read_bytes().replace(b"\r\n", b"\n")


def list_of(ws, folder):
    text = ws.path(folder, "flist.txt").read_bytes()
    assert text.endswith(LIST_LINE_END)
    return text[:-len(LIST_LINE_END)].decode(errors="surrogateescape").split(
        LIST_LINE_END.decode())


def absolute(path):
    """A path as the programs see it: under wine the Unix root is Z:."""
    return "Z:" + str(path).replace("/", "\\") if ON_WINDOWS_BUILD else str(path)


FOUR = ["533900", "533977", "534000", "534033", "543900", "544000"]


@pytest.mark.parametrize("args, lod, side_by_side", [
    ((), 8, False),
    (("8", "-j", "1"), 8, False),
    (("8", "-j1"), 8, False),
    (("8", "-j", "2"), 8, True),
    (("12", "-j3"), 12, True),
    (("8", "-j", "64"), 8, True),
    (("8", "-j"), 8, processors() > 1),
    (("8", "-j", "x"), 8, processors() > 1),       # x is some other argument
    (("8", "-j", "2", "extra", "-k"), 8, True),    # other arguments are left alone
    (("-j", "4"), 0, False),                        # the LOD first, as ever
    (("8", "-j", "0"), None, b"-j 0"),
    (("8", "-j0"), None, b"-j0"),
    (("8", "-j65"), None, b"-j65"),
    (("8", "-j", "100"), None, b"-j 100"),
    (("8", "-jx"), None, b"-jx"),
    (("8", "-j2", "-j-1"), None, b"-j-1"),
])
def test_spellings_of_jobs_and_refusals(ws, args, lod, side_by_side):
    write_meshes(ws, "data", ["533900", "534000"])
    r = sildowe(ws, *args)
    if lod is None:
        # Refused before the prompt: nothing read, nothing made.
        assert (r.status, r.stderr) == (1, BAD_JOBS + side_by_side + b"\n")
        assert r.tools == [] and ws.listing() == ["data"]
        return
    assert r.status == 0 and r.stderr.startswith(lod_message(lod) + ASK)
    assert sorted(p for p in ws.listing() if p.endswith(".bgl")) == ["5339.bgl", "5340.bgl"]
    if side_by_side:
        assert ws.listing() == ["5339.bgl", "5340.bgl", "data"]
        assert sorted((m, t) for m, _, t, _ in ends(r)) == [(5339, 2), (5340, 2)]
    else:
        assert "flist.txt" in ws.listing() and not COUNT_LINE.search(r.stderr)


def run_both(tmp_path, codes, *args, **kw):
    """sildowe without -j and with `args`, in two working folders over the
    same data."""
    runs = []
    from conftest import Workspace
    for name in ("one", "many"):
        (tmp_path / name).mkdir()
        ws = Workspace(tmp_path / name)
        write_meshes(ws, "data", codes)
        runs.append((ws, sildowe(ws, *(args if name == "many" else args[:1]), **kw)))
    return runs


def test_the_same_bgl_files_byte_for_byte(tmp_path):
    (one, r1), (many, r2) = run_both(tmp_path, FOUR, "8", "-j", "3",
                                     extra_env={"TOOL_COPY_INPUT": "1"})
    assert r1.status == r2.status == 0
    bgls = ["5339.bgl", "5340.bgl", "5439.bgl", "5440.bgl"]
    assert many.listing() == bgls + ["data"]
    for bgl in bgls:
        data = many.path(bgl).read_bytes()
        assert b"\n[Source1]\n" in data and data == one.path(bgl).read_bytes(), bgl
    # Each mesh's output is what the same run one at a time wrote.
    for mesh, _, _, output in ends(r2):
        assert f"Create BGL file [{mesh}.bgl]".encode() in output
        assert output in r1.stderr


def test_jobs_1_is_the_run_of_old_byte_for_byte(tmp_path):
    (one, r1), (many, r2) = run_both(tmp_path, FOUR, "8", "-j", "1",
                                     extra_env={"TOOL_COPY_INPUT": "1"})
    assert (r1.status, r1.stderr) == (r2.status, r2.stderr)
    assert r1.tools == r2.tools
    assert one.listing() == many.listing()
    for name in one.listing():
        if name != "data":
            assert one.path(name).read_bytes() == many.path(name).read_bytes(), name


@pytest.mark.parametrize("jobs", [2, 4])
def test_messages_whole_per_mesh_and_never_more_than_n_at_once(ws, jobs):
    codes = ["533900", "534000", "534100", "534200", "534300"]
    write_meshes(ws, "data", codes)
    running = ws.root / "running"
    running.mkdir()
    r = sildowe(ws, "8", "-j", str(jobs),
                extra_env={"TOOL_RUNNING_DIR": str(running), "TOOL_HOLD_MS": "300"})
    assert r.status == 0 and MESH_FAILED not in r.stderr
    found = ends(r)
    assert [(count, total) for _, count, total, _ in found] == [(n, 5) for n in range(1, 6)]
    assert sorted(m for m, _, _, _ in found) == [5339, 5340, 5341, 5342, 5343]
    for mesh, _, _, output in found:
        # A line for each of its sources, its own and column 0 of its eastern
        # neighbour, then its tools' messages, nothing else.
        got = re.findall(rb"^\[(.*)\]\n", output, re.M)
        assert len(got) == (2 if mesh < 5343 else 1)
        assert output == converter_output(f"{mesh}.bgl", *got)
    assert 2 <= max(r.running) <= jobs
    if jobs == 2:
        assert max(r.running) == 2
    assert list(running.iterdir()) == []


@pytest.mark.parametrize("fail_tool, bad", [(None, "5340"), ("tmf2bgl.exe", None)])
def test_a_failing_mesh_fails_alone_and_keeps_its_folder(ws, fail_tool, bad):
    write_meshes(ws, "data", ["533900", "534000", "534100"])
    if bad:
        ws.write(f"data/{bad}/{bad}33.mem", b"not a mem file\r\n")
    r = sildowe(ws, "8", "-j", "3", fail_tool=fail_tool)
    assert r.status == 0
    failed = {"5339", "5340", "5341"} if fail_tool else {bad}
    for mesh, _, total, output in ends(r):
        folder = f"{mesh}.sildowe"
        if str(mesh) in failed:
            assert output.endswith(MESH_FAILED)
            assert log_of(ws, folder) == output[:-len(MESH_FAILED)]
            kept = sorted(p.name for p in ws.path(folder).iterdir())
            assert {"flist.txt", "dm50.inf", "kavrolt.log"} <= set(kept)
            assert list_of(ws, folder)[0].endswith(f"data\\{mesh}\\{mesh}*.mem")
        else:
            assert MESH_FAILED not in output and not ws.path(folder).exists()
    if bad:
        assert b"invalid mem file" in log_of(ws, f"{bad}.sildowe")
        assert sorted(converted_bgls(ws)) == ["5339.bgl", "5341.bgl"]
    else:
        assert b"tmf2bgl.exe" in log_of(ws, "5339.sildowe")
    assert r.stderr.count(MESH_FAILED) == len(failed)
    assert not ws.path("flist.txt").exists() and not ws.path("dm50.inf").exists()


def converted_bgls(ws):
    return [p for p in ws.listing() if p.endswith(".bgl")]


@pytest.mark.parametrize("preview", [False, True], ids=["bgl", "bgl_and_png"])
def test_a_mesh_whose_packager_fails_after_writing_leaves_the_older_files(ws, preview):
    # tmf2bgl.exe leaves each mesh's .bgl in its folder and then fails: the
    # files there are no good, and those of an earlier run stay.
    write_meshes(ws, "data", ["533900", "534000"])
    ws.write("5339.bgl", b"older")
    ws.write("5339.png", b"older image")
    r = sildowe(ws, "8", "-j", "2", *["-preview"] * preview,
                extra_env={"TOOL_FAIL_LEAVING_OUTPUT": "tmf2bgl.exe"})
    assert r.status == 0
    for mesh, _, _, output in ends(r):
        assert output.endswith(MESH_FAILED), mesh
        assert ws.path(f"{mesh}.sildowe", f"{mesh}.bgl").read_bytes() == b"tmf2bgl.exe"
        assert ws.path(f"{mesh}.sildowe", f"{mesh}.png").exists() == preview
    assert ws.path("5339.bgl").read_bytes() == b"older"
    assert ws.path("5339.png").read_bytes() == b"older image"
    assert ws.listing() == ["5339.bgl", "5339.png", "5339.sildowe", "5340.sildowe", "data"]


@pytest.mark.parametrize("typed, where", [
    ("data", "work/data"),
    ("data\\", "work/data"),          # the trailing backslash stays
    ("sub\\..\\data", "work/data"),
    ("..\\outside", "outside"),
])
def test_a_relative_data_folder_is_named_from_the_working_folder(ws, typed, where):
    write_meshes(ws, os.path.relpath(ws.root / where, ws.dir), ["533900", "533977"])
    ws.path("sub").mkdir()
    r = sildowe(ws, "8", "-j", "2", stdin=typed.encode() + b"\n\n", fail_tool="tmf2bgl.exe")
    assert r.status == 0 and r.stderr.count(MESH_FAILED) == 1
    line = list_of(ws, "5339.sildowe")[0]
    if ON_WINDOWS_BUILD:
        # The system's full path: "sub\..\" is taken out.
        assert line == absolute(ws.root / where) + "\\" * typed.endswith("\\") + "\\5339\\5339*.mem"
    else:
        assert line == str(ws.dir) + "/" + typed + "\\5339\\5339*.mem"
    assert {name: raws for name, _, raws in r.tools}["resample.exe"] == {
        "533900.raw": 80000, "533977.raw": 80000}


def test_kavrolt_only_in_the_working_folder(ws):
    write_meshes(ws, "data", ["533900", "534000"])
    shutil.copy(program("kavrolt"), ws.path("kavrolt" + EXE))
    r = ws.sildowe("8", "-j", "2", stdin=b"data\n\n")
    assert r.status == 0, r.stderr
    assert ws.listing() == ["5339.bgl", "5340.bgl", "data", "kavrolt" + EXE]


def test_kavrolt_nowhere(ws):
    write_meshes(ws, "data", ["533900", "534000"])
    r = ws.sildowe("8", "-j", "2", stdin=b"data\n\n")
    r.stderr = r.stderr.replace(b"\r\n", b"\n")
    assert r.status == 0 and r.tools == []
    assert [output for _, _, _, output in ends(r)] == [CANT_START + MESH_FAILED] * 2
    assert sorted(p.name for p in ws.path("5339.sildowe").iterdir()) == ["flist.txt"]


def test_a_mesh_folder_name_already_taken(ws):
    write_meshes(ws, "data", ["533900", "534000", "534100", "534200"])
    ws.write("5339.sildowe/mine.txt", b"mine")
    ws.write("5340.sildowe", b"a file of mine")
    links = []
    if not ON_WINDOWS_BUILD:
        os.symlink("nowhere", ws.path("5341.sildowe"))
        links = ["5341"]
    r = sildowe(ws, "8", "-j", "2")
    assert r.status == 0
    taken = ["5339", "5340"] + links
    for mesh, _, _, output in ends(r):
        if str(mesh) in taken:
            assert output == f"{mesh}.sildowe".encode() + TAKEN + MESH_FAILED
        else:
            assert MESH_FAILED not in output
    assert converted_bgls(ws) == [f"{m}.bgl" for m in ["5339", "5340", "5341", "5342"]
                                  if m not in taken]
    assert ws.path("5339.sildowe/mine.txt").read_bytes() == b"mine"
    assert sorted(p.name for p in ws.path("5339.sildowe").iterdir()) == ["mine.txt"]
    assert ws.path("5340.sildowe").read_bytes() == b"a file of mine"
    if links:
        assert os.readlink(ws.path("5341.sildowe")) == "nowhere"


def test_the_bgl_replaces_an_older_one_and_a_folder_in_its_way_fails_the_mesh(ws):
    write_meshes(ws, "data", ["533900", "534000"])
    ws.write("5339.bgl", b"older")
    ws.write("5340.bgl/inside", b"a folder in the way")
    r = sildowe(ws, "8", "-j", "2")
    assert r.status == 0
    assert ws.path("5339.bgl").read_bytes() == b"tmf2bgl.exe"
    outputs = {mesh: output for mesh, _, _, output in ends(r)}
    assert outputs[5340].endswith(b"5340.bgl" + CANT_MOVE + MESH_FAILED)
    assert ws.path("5340.sildowe", "5340.bgl").exists()
    assert not ws.path("5339.sildowe").exists()


@pytest.mark.parametrize("in_the_way", ["5339.png", "5339.bgl"])
def test_a_folder_in_the_way_of_either_file_moves_neither(ws, in_the_way):
    write_meshes(ws, "data", ["533900", "534000"])
    older = {"5339.bgl": b"older", "5339.png": b"older image"}
    for name, data in older.items():
        ws.write(name + "/inside" if name == in_the_way else name, data)
    r = sildowe(ws, "8", "-j", "2", "-preview")
    assert r.status == 0
    outputs = {mesh: output for mesh, _, _, output in ends(r)}
    assert outputs[5339].endswith(in_the_way.encode() + CANT_MOVE + MESH_FAILED)
    assert MESH_FAILED not in outputs[5340]
    for name, data in older.items():
        assert ws.path(name if name != in_the_way else name + "/inside").read_bytes() == data
    assert {"5339.bgl", "5339.png"} <= {p.name for p in ws.path("5339.sildowe").iterdir()}
    assert ws.listing() == ["5339.bgl", "5339.png", "5339.sildowe", "5340.bgl", "5340.png", "data"]


@pytest.mark.skipif(not ON_WINDOWS_BUILD, reason="files that Windows will not replace")
@pytest.mark.parametrize("held", ["5339.png", "5339.bgl"])
@pytest.mark.parametrize("how", ["viewer", "read-only"])
def test_a_file_that_may_be_read_but_not_replaced_moves_neither(ws, held, how):
    # A viewer reads the older file and lets others read it, not replace it;
    # a read-only file may be read, not replaced: the check before the moves
    # must ask for what the move needs.
    write_meshes(ws, "data", ["533900", "534000"])
    older = {"5339.bgl": b"older", "5339.png": b"older image"}
    for name, data in older.items():
        ws.write(name, data)
    if how == "read-only":
        ws.path(held).chmod(0o444)  # wine's read-only attribute
        r = sildowe(ws, "8", "-j", "2", "-preview")
        ws.path(held).chmod(0o644)
    else:
        holder = subprocess.Popen([*LAUNCHER, str(file_holder()), held, "read"], cwd=ws.dir,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            assert holder.stdout.readline().rstrip() == b"held"
            r = sildowe(ws, "8", "-j", "2", "-preview")
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)
        assert holder.returncode == 0
    assert r.status == 0
    outputs = {mesh: output for mesh, _, _, output in ends(r)}
    assert outputs[5339].endswith(held.encode() + CANT_MOVE + MESH_FAILED), outputs[5339]
    assert MESH_FAILED not in outputs[5340]
    for name, data in older.items():
        assert ws.path(name).read_bytes() == data, name
    assert ws.path("5339.sildowe", "5339.bgl").read_bytes() == b"tmf2bgl.exe"
    assert ws.path("5339.sildowe", "5339.png").read_bytes().startswith(b"\x89PNG")
    assert ws.listing() == ["5339.bgl", "5339.png", "5339.sildowe", "5340.bgl", "5340.png", "data"]


# Wine turns SIGINT into the console's Ctrl-C; SIGTERM ends wine's process,
# and with it the job that holds the conversions.
@pytest.mark.parametrize("stop", [signal.SIGINT, signal.SIGTERM, pytest.param(
    signal.SIGHUP, marks=pytest.mark.skipif(ON_WINDOWS_BUILD, reason="a POSIX signal"))])
def test_an_interruption_stops_every_conversion_and_its_tools(ws, stop):
    write_meshes(ws, "data", ["533900", "534000", "534100"])
    running = ws.root / "running"
    running.mkdir()
    env = ws.environment(path_first=[Path(program("kavrolt")).parent], extra_env={
        "TOOL_RUNNING_DIR": str(running), "TOOL_HOLD_MS": "2000"})
    child = subprocess.Popen([*LAUNCHER, program("sildowe"), "8", "-j", "2"], cwd=ws.dir, env=env,
                             stdin=subprocess.PIPE, stderr=subprocess.PIPE)
    child.stdin.write(b"data\r\n")
    child.stdin.flush()
    deadline = time.monotonic() + 30
    while len(ws_tools(ws)) < 2:
        assert time.monotonic() < deadline
        time.sleep(0.02)
    child.send_signal(stop)
    _, stderr = child.communicate(timeout=5)
    if not ON_WINDOWS_BUILD:
        assert child.returncode == -stop
    elif stop == signal.SIGINT:
        assert child.returncode == 0xC000013A & 0xFF  # STATUS_CONTROL_C_EXIT
    assert FINISHED not in stderr.replace(b"\r\n", b"\n") and not COUNT_LINE.search(stderr)
    # The two tools never finished their hold: their marks stay, no tool ran after them.
    time.sleep(2.5)
    assert len(list(running.iterdir())) == 2
    assert [name for name, _, _ in ws_tools(ws)] == ["resample.exe", "resample.exe"]
    assert sorted(p for p in ws.listing() if p.endswith(".sildowe")) == [
        "5339.sildowe", "5340.sildowe"]


def ws_tools(ws):
    from conftest import Result
    return Result(subprocess.CompletedProcess([], 0), ws.log).tools


@pytest.mark.parametrize("args", [("8", "-preview"), ("8", "-j", "3", "-preview")],
                         ids=["one_at_a_time", "side_by_side"])
def test_preview_leaves_one_png_per_bgl(ws, args):
    write_meshes(ws, "data", ["533900", "534000", "543900"])
    r = sildowe(ws, *args)
    assert r.status == 0 and MESH_FAILED not in r.stderr
    bgls = sorted(converted_bgls(ws))
    assert bgls == ["5339.bgl", "5340.bgl", "5439.bgl"]
    pngs = sorted(p for p in ws.listing() if p.endswith(".png"))
    assert pngs == [b.replace(".bgl", ".png") for b in bgls]
    for png in pngs:
        assert ws.path(png).read_bytes().startswith(b"\x89PNG\r\n\x1a\n")
    assert not any(p.endswith(".sildowe") for p in ws.listing())


def test_without_preview_the_converter_is_asked_for_none(ws):
    write_meshes(ws, "data", ["533900"])
    r = sildowe(ws, "8", "-j", "2")
    assert r.status == 0
    assert not any(p.endswith(".png") for p in ws.listing())


@pytest.mark.parametrize("args, jobs", [
    ((), None),
    (("8", "-j", "1"), None),
    (("8", "-preview"), None),
    (("8", "-j", "2"), 2),
    (("8", "-j3", "-preview"), 3),
    (("8", "-j", "64"), 64),
])
def test_each_converter_gets_its_share_of_the_processors(ws, args, jobs):
    """The command line of every converter run, recorded by a tool double in
    kavrolt's place: one at a time exactly as ever, side by side with
    "-j M", M the processors shared out among the N conversions, at least 1."""
    write_meshes(ws, "data", ["533900", "534000"])
    shutil.copy(Path(os.environ["TOOL_DOUBLES_DIR"]) / "resample.exe", ws.path("kavrolt" + EXE))
    r = ws.sildowe(*args, stdin=b"data\n\n")
    preview = "-preview" in args
    # The double draws no preview: side by side such a mesh fails, after its run.
    assert r.status == 0 and (preview or MESH_FAILED not in r.stderr.replace(b"\r\n", b"\n"))
    runs = sorted(a for name, a, _ in r.tools if name == "kavrolt.exe")
    expected = []
    for mesh in ("5339", "5340"):
        line = ["-lod", "8"] + ["-preview", mesh + ".png"] * preview
        line += ["-j", str(max(1, processors() // jobs))] if jobs else []
        expected.append([a.encode() for a in line + ["-f", "flist.txt", mesh + ".bgl"]])
    assert runs == expected
