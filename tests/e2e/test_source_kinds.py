"""kavrolt end to end: a source's bytes say which reader takes it, and a
message names the right kind of file, even when the bytes say little."""
import zipfile

import pytest

from conftest import ON_WINDOWS_BUILD
from gmlfile import Dem, zip_bytes
from helpers import inf, sections

EMPTY_ZIP = b"PK\x05\x06" + bytes(18)


def run(ws, name, data):
    ws.write(name, data)
    return ws.kavrolt("-keep", "out.bgl", name)


@pytest.mark.parametrize("name, data, message", [
    # An empty zip is its end record alone, whatever its name.
    ("empty.zip", EMPTY_ZIP, b"invalid zip file : empty.zip (no .xml member)\n"),
    ("empty.dat", EMPTY_ZIP, b"invalid zip file : empty.dat (no .xml member)\n"),
    # An interrupted download: nothing but the name says what it was.
    ("dl.zip", b"", b"invalid zip file : dl.zip (no central directory)\n"),
    ("DL.ZIP", b"", b"invalid zip file : DL.ZIP (no central directory)\n"),
    ("a.mem", b"", b"invalid mem file : a.mem (line 1)\n"),
    # A zip with bytes in front of it, as a self-extracting archive has.
    ("sfx.exe", b"MZ" + bytes(100) + zip_bytes([("a.xml", Dem().xml())]),
     b"invalid zip file : sfx.exe (bad central directory)\n"),
], ids=["empty zip", "empty zip of another name", "0-byte .zip", "0-byte .ZIP", "0-byte .mem",
        "bytes in front"])
def test_the_message_names_the_kind_of_file(ws, name, data, message):
    r = run(ws, name, data)
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (1, message)
    # A zip is refused at its first look, before dm50.inf; a .mem file when
    # it is read, before its section.
    assert r.tools == [] and (not ws.path("dm50.inf").exists() or sections(inf(ws)) == [])


@pytest.mark.parametrize("name, data", [
    ("a.xml", b""),
    ("utf16.xml", "\ufeff" "<?xml version=\"1.0\" encoding=\"UTF-16\"?>".encode("utf-16-le")),
    ("utf16be.xml", "\ufeff" "<?xml version=\"1.0\" encoding=\"UTF-16\"?>".encode("utf-16-be")),
], ids=["0-byte .xml", "UTF-16 LE", "UTF-16 BE"])
def test_gml_that_cannot_be_read_gets_the_gml_readers_message(ws, name, data):
    r = run(ws, name, data)
    assert r.status == 1
    assert r.stderr.startswith(b"invalid dem file : " + name.encode() + b" (")
    assert r.stderr.count(b"\n") == 1


@pytest.mark.parametrize("before", [b"\r\n", b"  \t\n", b"\xef\xbb\xbf\r\n"],
                         ids=["line end", "blanks", "byte-order mark and line end"])
def test_white_space_before_the_markup_is_still_gml(ws, before):
    r = run(ws, "a.xml", before + Dem().xml())
    assert b"invalid mem file" not in r.stderr


def test_resource_forks_of_a_mac_are_skipped(ws):
    dem = Dem("52387400", "DEM5A")
    name = dem.file_name()
    ws.write("alone.zip", zip_bytes([(name, dem.xml())]))
    ws.write("mac.zip", zip_bytes([(name, dem.xml()),
                                   ("__MACOSX/._" + name, b"\x00\x05\x16\x07\x00\x02\x00\x00Mac OS X"),
                                   ("__MACOSX/", b"")]))
    # Two runs: in one, the two zips of one mesh would make one group.
    for zip_name in ("alone.zip", "mac.zip"):
        r = ws.kavrolt("-keep", "out.bgl", zip_name)
        assert r.status == 0, r.stderr
    alone = ws.path("alone.raw").read_bytes()
    assert len(alone) == 225 * 150 * 2 and any(alone)
    assert ws.path("mac.raw").read_bytes() == alone


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="Windows file names hold no control character")
def test_control_bytes_of_names_are_shown_as_question_marks(ws):
    # A member name that would clear the screen and fake the end of a run.
    member = "\x1b[2J\x1b[H\ndone.\n.xml"
    ws.write("a\x1b[2J.zip", zip_bytes([(member, b"<x/>")]))
    r = ws.kavrolt("-keep", "out.bgl", "a*.zip")
    assert r.status == 1
    assert r.stderr.startswith(b"invalid dem file : a?[2J.zip:?[2J?[H?done.?.xml (")
    assert b"\x1b" not in r.stderr and r.stderr.count(b"\n") == 1
