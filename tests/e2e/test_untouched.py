"""kavrolt end to end: nothing of the user's is touched. A source or list
that the clean-up would delete, or that is the run's own control file, is
refused before anything is written; tiles and the control file replace
their names, never writing through a link."""
import os

import pytest

from conftest import ON_WINDOWS_BUILD
from gmlfile import Dem
from memfile import mem_bytes

TEN = Dem("523874", "DEM10B", columns=10, rows=5)
FIVE = Dem("52387400", "DEM5A", columns=2, rows=1)


@pytest.mark.parametrize("files, args, refused", [
    # A GSI source that is not the first of its group: it names no tile.
    ({"ten.xml": TEN.xml(), "five.raw": FIVE.xml()}, ("o.bgl", "ten.xml", "five.raw"),
     "five.raw"),
    # A source whose ending differs in case from its tile's.
    ({"X.RAW": mem_bytes()}, ("o.bgl", "X.RAW"), "X.RAW"),
    ({"x.Raw": mem_bytes()}, ("o.bgl", "*.Raw"), "x.Raw"),
    # The list.
    ({"list.raw": b"a.mem\r\n", "a.mem": mem_bytes()}, ("-f", "list.raw", "o.bgl"), "list.raw"),
], ids=["a group's second source", "another case", "a pattern", "the list"])
def test_what_the_clean_up_would_delete_is_refused(ws, files, args, refused):
    for name, data in files.items():
        ws.write(name, data)
    r = ws.kavrolt(*args)
    assert (r.status, r.stderr) == (1, f"can't open file : {refused}\n".encode())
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
