"""kavrolt -j: sources read side by side, the run's files and messages those
of one at a time."""
import os

import pytest

from conftest import ON_WINDOWS_BUILD
from gmlfile import INLAND, NO_VALUE, SEA, Dem, SecondaryMesh, merged_tile, zip_bytes
from helpers import cells, five, ten
from memfile import mem_bytes


def files_of(ws):
    return {p.relative_to(ws.dir).as_posix(): p.read_bytes()
            for p in sorted(ws.dir.rglob("*")) if p.is_file()}


def run_with_jobs(tmp_path, jobs, sources, args, extra_env=None, folder=None):
    """A fresh folder of `sources` ({name: bytes}), kavrolt run there with
    `-j jobs`: its status, console output, tool runs and every file after."""
    from conftest import Workspace
    root = tmp_path / (folder or f"j{jobs}")
    root.mkdir()
    ws = Workspace(root)
    for name, data in sources.items():
        ws.write(name, data)
    r = ws.kavrolt("-j", str(jobs), *args, extra_env=extra_env)
    return (r.status, r.stdout, r.stderr, r.tools, files_of(ws)), files_of(ws)


def tertiary(code, rows=3, columns=4, pattern="vvvvsvinvv"):
    return Dem("523874" + code, "DEM5A", cell=cells(pattern), columns=columns, rows=rows)


def mixed_sources():
    """.mem files, GML files, a zip of tertiary members, a zip of one
    secondary member, and a group (a 10 m file with 5 m files and a zip)."""
    sources = {f"m{i}.mem": mem_bytes(f"5339{i:02d}") for i in range(6)}
    sources["g1.xml"] = Dem("53394500", "DEM5A").xml()
    sources["g2.xml"] = Dem("533946", "DEM10B", count=3000,
                            cell=cells("vvvivvvsvn")).xml()
    sources["z1.zip"] = zip_bytes(
        [(f"t{s}{t}.xml", Dem(f"533947{s}{t}", "DEM5A", columns=20, rows=10,
                              cell=cells("vvvvivvvvs")).xml())
         for s, t in ((0, 0), (3, 4), (9, 9), (5, 1))])
    sources["z2.zip"] = zip_bytes([("a.xml", Dem("533950", "DEM10B").xml())])
    sources["ten.xml"] = ten().xml()
    sources["f00.xml"] = five("00").xml()
    sources["f.zip"] = zip_bytes([("f11.xml", five("11", date="2020-01-01").xml()),
                                  ("f12.xml", five("12").xml()),
                                  ("readme.txt", b"not read")])
    return sources


MIXED = ["m0.mem", "g1.xml", "z1.zip", "ten.xml", "m1.mem", "f.zip", "g2.xml", "m2.mem",
         "z2.zip", "f00.xml", "m3.mem", "m4.mem", "m5.mem"]


def test_four_jobs_give_the_files_and_messages_of_one(tmp_path):
    sources = mixed_sources()
    args = ["-keep", "-preview", "p.png", "-geotiff", "g", "out.bgl", *MIXED]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    four, _ = run_with_jobs(tmp_path, 4, sources, args)
    assert one[0] == 0, one[2]
    assert four == one
    assert "p.png" in files and "dm50.inf" in files and "ten.raw" in files
    assert "g/ten.tif" in files and "g/out.vrt" in files  # blocks compressed on 4 threads
    # The group: the 10 m file and the 5 m ones, best first.
    _, _, tile = merged_tile([ten(), five("00"), five("11", date="2020-01-01"), five("12")])
    assert files["ten.raw"] == tile
    assert one[2].count(b"\n[") == 10  # one progress line for each of the 11 tiles


def test_eight_jobs_without_a_thread_to_be_had_give_the_files_of_one(tmp_path):
    # Every thread refused (a library preloaded in front of the C library),
    # as under a process limit or with no address space left for a stack:
    # the sources are decoded and the GeoTIFF blocks compressed on the
    # calling thread alone, nothing aborts.
    refusal = os.environ.get("THREAD_REFUSAL")
    if not refusal or ON_WINDOWS_BUILD:
        pytest.skip("no library that refuses threads in this build")
    sources = mixed_sources()
    sources["big.xml"] = Dem("533951", "DEM10B", cell=cells("vvvivvvsvn")).xml()
    args = ["-keep", "-geotiff", "g", "out.bgl", *MIXED, "big.xml"]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    eight, _ = run_with_jobs(tmp_path, 8, sources, args, extra_env={"LD_PRELOAD": refusal},
                             folder="refused")
    assert one[0] == 0, one[2]
    assert eight == one
    assert "g/big.tif" in files and "g/out.vrt" in files


BAD = {
    "a .mem file cut short in its grid": (
        "bad.mem", mem_bytes("533953")[:90000], b"invalid mem file : bad.mem (line 90)\n"),
    "a .mem file cut short in its header": (
        "bad.mem", mem_bytes("533953")[:40], b"invalid mem file : bad.mem (line 1)\n"),
    "a GML file cut short": (
        "bad.xml", Dem("53395100", "DEM5A").xml()[:9000], None),
    "a zip member whose data is damaged": (
        "bad.zip", None, b"invalid zip file : bad.zip (bad CRC)\n"),
}


def damaged_zip():
    members = [(f"t{i:02d}.xml", Dem(f"533952{i // 10}{i % 10}", "DEM5A", columns=4,
                                     rows=2).xml(), ) for i in range(30)]
    data = bytearray(zip_bytes(members, compression=0))
    # A byte of member 20's tuples changed: only its CRC tells.
    at = data.index(b"<gml:tupleList>", data.index(b"t20.xml")) + 20
    data[at:at + 1] = b"9" if data[at:at + 1] != b"9" else b"8"
    return bytes(data)


@pytest.mark.parametrize("case", sorted(BAD))
def test_a_bad_source_late_in_the_list_is_reported_as_by_one_job(tmp_path, case):
    name, data, message = BAD[case]
    sources = mixed_sources()
    sources[name] = damaged_zip() if data is None else data
    # Another bad source after it: the first in list order is the one told.
    sources["worse.mem"] = b"533999"
    # Files of the bad sources' tile names are the user's: nothing touches them.
    sources["bad.raw"] = b"the user's own"
    sources["worse.raw"] = b"the user's too"
    args = ["-keep", "out.bgl", *MIXED[:-2], name, "m4.mem", "worse.mem", "m5.mem"]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    four, _ = run_with_jobs(tmp_path, 4, sources, args)
    assert four == one
    status, _, stderr, tools, _ = one
    assert (status, tools) == (1, [])
    if message is not None:
        assert stderr.replace(b"\r\n", b"\n").endswith(message)
    else:
        last = stderr.replace(b"\r\n", b"\n").splitlines()[-1]
        assert last.startswith(b"invalid dem file : " + name.encode() + b" (")
    assert files["bad.raw"] == b"the user's own" and files["worse.raw"] == b"the user's too"
    assert "m4.raw" not in files and "m3.raw" in files


def test_two_jobs_on_a_zip_of_a_hundred_members(tmp_path):
    members = [tertiary(f"{s}{t}", pattern="vvvivvsvvnv"[s:] + "v") for s in range(10)
               for t in range(10)]
    sources = {"all.zip": zip_bytes([(m.file_name(), m.xml()) for m in members])}
    args = ["-keep", "out.bgl", "all.zip"]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    two, _ = run_with_jobs(tmp_path, 2, sources, args)
    assert one[0] == 0, one[2]
    assert two == one
    assert files["all.raw"] == SecondaryMesh(members).tile()


def test_two_jobs_on_groups(tmp_path):
    pieces = [ten(), five("00"), five("01", date="2021-05-05"), five("10", pattern="svi"),
              five("01", pattern="nnnivsv", date="2019-01-01")]
    sources = {
        "ten.xml": pieces[0].xml(),
        "a.zip": zip_bytes([("f00.xml", pieces[1].xml()), ("f01.xml", pieces[2].xml())]),
        "f10.xml": pieces[3].xml(),
        "old01.xml": pieces[4].xml(),
        # A second group, of another secondary mesh, between them.
        "o.xml": Dem("523875", "DEM10B", columns=10, rows=5, cell=cells("vvsi")).xml(),
        "o1.zip": zip_bytes([("x.xml", Dem("52387511", "DEM5A", columns=2, rows=1).xml())]),
    }
    args = ["-keep", "out.bgl", "a.zip", "o.xml", "ten.xml", "f10.xml", "o1.zip", "old01.xml"]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    two, _ = run_with_jobs(tmp_path, 2, sources, args)
    assert one[0] == 0, one[2]
    assert two == one
    assert files["a.raw"] == merged_tile(pieces)[2]


# Sources refused by the look, before anything is converted: the look opens
# and reads the heads of many files side by side, and tells the first refusal
# in their order, as one thread does.
LOOK_REFUSALS = {
    "a GML file that is no DEM": (
        "bad.xml", b"<?xml version=\"1.0\"?><other/>", b"invalid dem file : bad.xml ("),
    "a zip whose directory is damaged": (
        "bad.zip", b"PK\x03\x04" + b"\x00" * 40, b"invalid zip file : bad.zip ("),
    "a GML file cut in its head": (
        "bad.xml", Dem("53395100", "DEM5A").xml()[:300], b"invalid dem file : bad.xml ("),
}


@pytest.mark.parametrize("through_list", [True, False], ids=["list", "arguments"])
@pytest.mark.parametrize("case", sorted(LOOK_REFUSALS))
def test_the_first_source_the_look_refuses_is_told_as_by_one_job(tmp_path, case, through_list):
    name, data, message = LOOK_REFUSALS[case]
    sources = {f"m{i:02d}.mem": mem_bytes(f"5339{i:02d}") for i in range(40)}
    sources["g.xml"] = Dem("53394500", "DEM5A").xml()
    sources[name] = data
    # Refused as well, later in the order; and a folder, which the look skips.
    sources["worse.zip"] = b"PK\x05\x06" + b"\x01" * 18
    sources["sub/x.mem"] = mem_bytes("533901")
    names = ["g.xml", *(f"m{i:02d}.mem" for i in range(30)), "sub", name, "g.xml",
             *(f"m{i:02d}.mem" for i in range(30, 40)), "worse.zip"]
    if through_list:
        sources["list.txt"] = "".join(n + "\n" for n in names).encode()
        args = ["-keep", "-f", "list.txt", "out.bgl"]
    else:
        args = ["-keep", "out.bgl", *names]
    one, files = run_with_jobs(tmp_path, 1, sources, args)
    four, _ = run_with_jobs(tmp_path, 4, sources, args)
    assert four == one
    status, stdout, stderr, tools, _ = one
    assert (status, tools) == (1, [])
    last = stderr.replace(b"\r\n", b"\n").splitlines()[-1]
    assert last.startswith(message), stderr
    assert not [f for f in files if f.endswith(".raw")] and "dm50.inf" not in files
