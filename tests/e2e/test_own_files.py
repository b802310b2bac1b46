"""The files a run writes are its own: no standard stream, no source, no list
and nothing behind a link in the working folder is ever written by mistake."""
import os
import shutil
import stat
from pathlib import Path

import pytest

from conftest import ON_WINDOWS_BUILD, program
from helpers import inf, list_lines
from memfile import mem_bytes

posix_only = pytest.mark.skipif(ON_WINDOWS_BUILD, reason="POSIX descriptors and links")


def closing(*fds):
    """A preexec_fn that starts the program with these descriptors closed."""
    def apply():
        for fd in fds:
            os.close(fd)
    return apply


@posix_only
def test_closed_standard_streams_never_become_output_files(ws):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-keep", "out.bgl", "533945.mem", preexec_fn=closing(0, 1, 2))
    assert r.status == 0
    text = inf(ws)
    assert text.startswith(b"; ") and b"[Source1]" in text
    assert b"Resampling" not in text and b"done." not in text
    assert b"Resampling" not in ws.path("533945.raw").read_bytes()

    ws.write("data/5339/533900.mem", mem_bytes("533900"))
    r = ws.sildowe(stdin=b"data\n\n", path_first=[Path(program("kavrolt")).parent],
                   preexec_fn=closing(2))
    assert r.status == 0
    assert len(list_lines(ws)) == 49


@pytest.mark.parametrize("pattern", ["x.raw", "*.raw", "?.raw"])
def test_tile_that_would_replace_its_own_source_is_refused(ws, pattern):
    ws.write("x.raw", mem_bytes())
    r = ws.kavrolt("out.bgl", pattern)
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, b"can't open file : x.raw\n")
    assert ws.path("x.raw").read_bytes() == mem_bytes() and r.tools == []


def test_tile_that_would_replace_the_file_list_is_refused(ws):
    ws.write("sub/l.mem", mem_bytes())
    listing = b"sub/l.mem\n"
    ws.write("l.raw", listing)
    r = ws.kavrolt("-f", "l.raw", "out.bgl")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, b"can't open file : l.raw\n")
    assert ws.path("l.raw").read_bytes() == listing and r.tools == []


@posix_only
def test_tile_that_is_the_source_under_another_name_is_refused(ws):
    ws.write("sub/x.mem", mem_bytes())
    os.link(ws.path("sub/x.mem"), ws.path("x.raw"))
    r = ws.kavrolt("out.bgl", "sub/x.mem")
    assert (r.status, r.stderr) == (1, b"can't open file : x.raw\n")
    assert ws.path("sub/x.mem").read_bytes() == mem_bytes()


@posix_only
def test_links_where_outputs_go_are_replaced_never_followed(ws, tmp_path):
    outside = tmp_path / "outside"
    outside.mkdir()
    for name in ("533945.raw", "dm50.inf", "flist.txt", "kept.raw"):
        (outside / name).write_bytes(b"the user's " + name.encode())
        ws.path(name).symlink_to(outside / name)
    ws.write("data/5339/533945.mem", mem_bytes())
    r = ws.sildowe(stdin=b"data\n\n", path_first=[Path(program("kavrolt")).parent])
    assert r.status == 0 and b"5339.bgl" in r.tools[2][1]
    for name in ("533945.raw", "dm50.inf", "flist.txt", "kept.raw"):
        assert (outside / name).read_bytes() == b"the user's " + name.encode()
    # The tile was a new file and went at the clean-up; the run's own files
    # stand as files; a link that no run wrote stays as it was.
    assert not os.path.lexists(ws.path("533945.raw"))
    for name in ("dm50.inf", "flist.txt"):
        assert stat.S_ISREG(os.lstat(ws.path(name)).st_mode)
    assert os.path.islink(ws.path("kept.raw"))


@posix_only
def test_fifo_among_the_matches_never_blocks(ws):
    ws.write("b.mem", mem_bytes())
    os.mkfifo(ws.path("a.mem"))
    r = ws.kavrolt("-keep", "out.bgl", "*.mem")
    assert r.status == 0 and b"NumberOfSources = 1\n" in inf(ws)


def test_matches_that_cannot_be_opened_never_stop_their_pattern(ws):
    # Folders between the files, wherever the listing puts them.
    codes = ["533944", "533945", "533946"]
    for i, code in enumerate(codes):
        ws.write(f"d/{code}.mem", mem_bytes(code))
        ws.path(f"d/folder{i}.mem").mkdir()
    r = ws.kavrolt("-keep", "out.bgl", "d/*.mem", "d/folder*.mem", "d/*.mem")
    assert r.status == 0
    assert b"NumberOfSources = 6\n" in inf(ws)
    assert sorted(p for p in ws.listing() if p.endswith(".raw")) == [c + ".raw" for c in codes]


@posix_only
def test_sildowe_runs_the_kavrolt_of_the_working_folder_first(ws):
    ws.write("data/5339/533945.mem", mem_bytes())
    shutil.copy(program("kavrolt"), ws.path("kavrolt"))
    # Only the working folder's kavrolt can be found: PATH has none.
    r = ws.sildowe(stdin=b"data\n\n")
    assert r.status == 0
    assert [(n, raws) for n, _, raws in r.tools][0] == ("resample.exe", {"533945.raw": 80000})
    assert r.tools[2][1] == [b"dm50c.tmf", b"5339.bgl"]
