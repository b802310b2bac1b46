"""kavrolt end to end: nothing of the user's is touched. A source or list
that the clean-up would delete, or that is the run's own control file, is
refused before anything is written; tiles and the control file replace
their names, never writing through a link."""
import os
import subprocess
import sys

import pytest

from conftest import ON_WINDOWS_BUILD
from gmlfile import Dem
from helpers import stderr_of, without_dac_override
from memfile import mem_bytes

TEN = Dem("523874", "DEM10B", columns=10, rows=5)
FIVE = Dem("52387400", "DEM5A", columns=2, rows=1)


# Where names are compared without case (Windows), the tile of a source whose
# ending differs in case from ".raw" is that source: the refusal names the
# tile, which would replace it.
@pytest.mark.parametrize("files, args, refused", [
    # A GSI source that is not the first of its group: it names no tile.
    ({"ten.xml": TEN.xml(), "five.raw": FIVE.xml()}, ("o.bgl", "ten.xml", "five.raw"),
     "five.raw"),
    # A source whose ending differs in case from its tile's.
    ({"X.RAW": mem_bytes()}, ("o.bgl", "X.RAW"), "X.raw" if ON_WINDOWS_BUILD else "X.RAW"),
    ({"x.Raw": mem_bytes()}, ("o.bgl", "*.Raw"), "x.raw" if ON_WINDOWS_BUILD else "x.Raw"),
    # The list.
    ({"list.raw": b"a.mem\r\n", "a.mem": mem_bytes()}, ("-f", "list.raw", "o.bgl"), "list.raw"),
], ids=["a group's second source", "another case", "a pattern", "the list"])
def test_what_the_clean_up_would_delete_is_refused(ws, files, args, refused):
    for name, data in files.items():
        ws.write(name, data)
    r = ws.kavrolt(*args)
    assert (r.status, stderr_of(r)) == (1, f"can't open file : {refused}\n".encode())
    assert r.tools == []
    for name, data in files.items():
        assert ws.path(name).read_bytes() == data
    assert not any(p.endswith(".raw") and p not in files for p in ws.listing())


def test_a_raw_source_in_another_folder_is_read(ws):
    ws.write("d/x.raw", mem_bytes())
    r = ws.kavrolt("o.bgl", "d/x.raw")
    assert r.status == 0, r.stderr
    assert ws.path("d/x.raw").read_bytes() == mem_bytes()


@pytest.mark.parametrize("name", ["533945.raw", "dm50.inf"])
def test_an_output_that_is_a_hard_link_replaces_its_name(ws, name):
    # A file elsewhere that the working folder's name reaches by a hard link.
    elsewhere = ws.root / "elsewhere.bin"
    elsewhere.write_bytes(b"the user's bytes")
    os.link(elsewhere, ws.path(name))
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-keep", "o.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    assert elsewhere.read_bytes() == b"the user's bytes"
    assert ws.path(name).stat().st_nlink == 1 and ws.path(name).stat().st_size > 16


LIST = b"533945.mem\r\n"


@pytest.mark.parametrize("files, links, args, refused", [
    ({"dm50.inf": LIST, "533945.mem": mem_bytes()}, {}, ("-f", "dm50.inf", "o.bgl"), "dm50.inf"),
    ({"dm50.inf": mem_bytes()}, {}, ("o.bgl", "dm50.inf"), "dm50.inf"),
    ({"list.txt": LIST, "533945.mem": mem_bytes()}, {"dm50.inf": "list.txt"},
     ("-f", "list.txt", "o.bgl"), "list.txt"),
    ({"533945.mem": mem_bytes()}, {"dm50.inf": "533945.mem"}, ("o.bgl", "533945.mem"),
     "533945.mem"),
], ids=["the list by name", "a source by name", "the list by a hard link", "a source by a hard link"])
def test_a_source_or_list_that_is_the_control_file_is_refused(ws, files, links, args, refused):
    for name, data in files.items():
        ws.write(name, data)
    for name, target in links.items():
        os.link(ws.path(target), ws.path(name))
    r = ws.kavrolt(*args)
    assert (r.status, stderr_of(r)) == (1, f"can't open file : {refused}\n".encode())
    assert r.tools == [] and ws.listing() == sorted([*files, *links])
    for name, data in files.items():
        assert ws.path(name).read_bytes() == data


def test_no_control_file_before_the_sources_are_looked_at(ws):
    # A list that cannot be opened, a GSI source whose head is bad: the
    # folder as it was.
    assert ws.kavrolt("-f", "missing.txt", "o.bgl").status == 1
    ws.write("bad.xml", b"<x/>")
    assert ws.kavrolt("o.bgl", "bad.xml").status == 1
    assert ws.listing() == ["bad.xml"]


def test_every_file_leaves_out_the_control_file_of_a_run_before(ws):
    ws.write("533945.mem", mem_bytes())
    ws.write("dm50.inf", b"; a control file of a run before\n")
    r = ws.kavrolt("-keep", "o.bgl", "*")
    assert r.status == 0, r.stderr
    assert ws.path("dm50.inf").read_bytes().count(b"[Source1]") == 1
    assert b"[Source2]" not in ws.path("dm50.inf").read_bytes()


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="folder modes are POSIX's")
def test_a_file_named_without_wildcards_in_a_folder_that_cannot_be_listed(ws):
    ws.write("d/ten.xml", TEN.xml())
    ws.path("d").chmod(0o111)  # searched, not listed: its owner too (the tests may run as root)
    try:
        listed = subprocess.run([sys.executable, "-c", f"import os; os.listdir({str(ws.path('d'))!r})"],
                                preexec_fn=without_dac_override(),
                                stderr=subprocess.DEVNULL).returncode == 0
        if listed:
            pytest.skip("this system lets the test's user list a folder of mode 111")
        r = ws.kavrolt("-keep", "o.bgl", "d/ten.xml", preexec_fn=without_dac_override())
    finally:
        ws.path("d").chmod(0o755)
    assert r.status == 0, r.stderr
    assert ws.path("ten.raw").exists() and b"[Source1]" in ws.path("dm50.inf").read_bytes()


def test_a_list_saved_with_a_byte_order_mark_loses_no_line(ws):
    ws.write("533945.mem", mem_bytes("533945"))
    ws.write("533946.mem", mem_bytes("533946"))
    ws.write("list.txt", b"\xef\xbb\xbf533945.mem\r\n533946.mem\r\n")
    r = ws.kavrolt("-keep", "-f", "list.txt", "o.bgl")
    assert r.status == 0, r.stderr
    assert ws.path("533945.raw").exists() and ws.path("533946.raw").exists()
    assert b"NumberOfSources = 2\n" in ws.path("dm50.inf").read_bytes()


def sections_of(ws):
    """Each source section of dm50.inf as {key: value} (values as bytes)."""
    text = ws.path("dm50.inf").read_bytes()
    found = []
    for block in text.split(b"\n\n"):
        if b"[Source" in block and b"[Source]" not in block:
            found.append(dict(line.split(b" = ", 1) for line in block.split(b"\n")
                              if b" = " in line))
    return [{k.strip().decode(): v for k, v in s.items()} for s in found]


@pytest.mark.parametrize("pieces", [
    [Dem("52387400", "DEM5A", columns=4, rows=2)] * 2,
    [Dem("52387400", "DEM5A", columns=4, rows=2), Dem("52387400", "DEM1A", columns=20, rows=10)],
], ids=["one file twice", "5 m and 1 m of one place"])
def test_a_group_in_one_tertiary_mesh_gives_that_meshs_tile(ws, pieces):
    names = []
    for i, piece in enumerate(pieces):
        names.append(f"copy{i}/" + piece.file_name())
        ws.write(names[-1], piece.xml())
    r = ws.kavrolt("-keep", "o.bgl", *names)
    assert r.status == 0, r.stderr
    finest = min(pieces, key=lambda p: int(p.spacing[:-1]))
    (section,) = sections_of(ws)
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (
        finest.columns, finest.rows)
    assert stderr_of(r).startswith(b"[" + finest.map_name + b"]\n")
    if pieces[0] is pieces[1]:
        tile = pieces[0].file_name()[:-4] + ".raw"
        assert ws.path(tile).read_bytes() == pieces[0].tile()
