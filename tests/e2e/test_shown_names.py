"""kavrolt end to end: every message that names a file shows the name's
control bytes as "?", so that a name cannot move the cursor, clear the screen
or fake a line of its own."""
import pytest

from conftest import ON_WINDOWS_BUILD

pytestmark = pytest.mark.skipif(ON_WINDOWS_BUILD,
                                reason="Windows file names hold no control character")

CLEAR = "\x1b[2J"


def test_a_zip_that_is_refused(ws):
    # An interrupted download: an empty file that its name calls a zip.
    ws.write("a" + CLEAR + "\n.zip", b"")
    r = ws.kavrolt("-keep", "out.bgl", "a*.zip")
    assert (r.status, r.stderr) == (1, b"invalid zip file : a?[2J?.zip (no central directory)\n")
