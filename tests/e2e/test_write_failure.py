"""A write that fails in mid-run (here: the file-size limit) ends the run with
"can't write file : NAME" and status 1, before any tool starts."""
import pytest

from conftest import ON_WINDOWS_BUILD, file_size_limit
from memfile import mem_bytes

pytestmark = pytest.mark.skipif(ON_WINDOWS_BUILD, reason="needs a POSIX file-size limit")

NAME = "東京西南部".encode("shift_jis").ljust(20, b" ")


@pytest.mark.parametrize("limit, args, stderr", [
    # Room for dm50.inf's source section, not for the 80,000-byte tile.
    (40000, ("out.bgl", "533945.mem"),
     b"[" + NAME + b"]\ncan't write file : 533945.raw\n"),
    # No tile at all; the closing sections alone outgrow the limit.
    (100, ("-keep", "out.bgl"), b"can't write file : dm50.inf\n"),
])
def test_write_failure_stops_the_run(ws, limit, args, stderr):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt(*args, preexec_fn=file_size_limit(limit))
    assert (r.status, r.stderr) == (1, stderr)
    assert r.tools == []
    # No tile cut short under its name, and no new file left beside it.
    assert [n for n in ws.listing() if n.endswith((".raw", ".tmp"))] == []
