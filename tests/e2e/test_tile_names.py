"""A source whose tile name cannot stand as one quoted value on one line of the
control file."""
import pytest

from conftest import ON_WINDOWS_BUILD
from memfile import mem_bytes


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="Windows file names hold no CR, line feed or quote")
@pytest.mark.parametrize("name, tile", [
    # The message shows a control byte of a name as "?".
    ("a\nb.mem", "a?b.raw"), ("c\r.mem", "c?.raw"), ('q"x.mem', 'q"x.raw')])
def test_line_break_in_a_tile_name_stops_the_run(ws, name, tile):
    ws.write(name, mem_bytes())
    r = ws.kavrolt("out.bgl", "*.mem")
    assert (r.status, r.stderr) == (1, b"can't open file : " + tile.encode() + b"\n")
    assert r.tools == []
    assert ws.listing() == [name]
