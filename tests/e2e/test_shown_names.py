"""kavrolt end to end: every message that names a file shows the name's
control bytes as "?", so that a name cannot move the cursor, clear the screen
or fake a line of its own."""
import pytest

from conftest import ON_WINDOWS_BUILD
from memfile import mem_bytes

pytestmark = pytest.mark.skipif(ON_WINDOWS_BUILD,
                                reason="Windows file names hold no control character")

CLEAR = "\x1b[2J"


def test_a_zip_that_is_refused(ws):
    # An interrupted download: an empty file that its name calls a zip.
    ws.write("a" + CLEAR + "\n.zip", b"")
    r = ws.kavrolt("-keep", "out.bgl", "a*.zip")
    assert (r.status, r.stderr) == (1, b"invalid zip file : a?[2J?.zip (no central directory)\n")


@pytest.mark.parametrize("preview, message", [
    ("p" + CLEAR + ".txt", b"invalid preview file name : p?[2J.txt\n"),
    ("d" + CLEAR + "/p.png", b"can't open file : d?[2J/p.png\n"),
], ids=["a name that is no .png", "a folder that is not there"])
def test_the_preview(ws, preview, message):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-keep", "-preview", preview, "o.bgl", "533945.mem")
    assert r.status == 1
    assert r.stderr.endswith(message) and b"\x1b" not in r.stderr


def test_the_output_name_in_the_packagers_progress_line(ws):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-keep", "o" + CLEAR + ".bgl", "533945.mem")
    assert r.status == 0, r.stderr
    assert b"\nCreate BGL file [o?[2J.bgl].....\n" in r.stderr and b"\x1b" not in r.stderr


def test_a_mem_files_map_name(ws):
    ws.write("533945.mem", mem_bytes(name=b"\x1b[2J\x07map".ljust(20)))
    r = ws.kavrolt("-keep", "o.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    assert r.stderr.startswith(b"[?[2J?map" + b" " * 12 + b"]\n") and b"\x1b" not in r.stderr
