"""Runs under the limits a shell's ulimit sets: memory that runs out names the
source being read and ends the run as a bad source does, at every -j."""
import resource
import shutil
import struct
import subprocess

import pytest

from conftest import LAUNCHER, ON_WINDOWS_BUILD, program
from helpers import dem10b_zip, stderr_of, tool
from memfile import mem_bytes

pytestmark = pytest.mark.skipif(ON_WINDOWS_BUILD, reason="POSIX resource limits")

MIB = 1 << 20


def address_space_limit(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def sanitized():
    with open(program("kavrolt"), "rb") as binary:
        return b"__asan_init" in binary.read()


def smallest_address_space(ws, *args):
    """The smallest limit of address space, to a MiB, under which the run
    ends well: the program, its threads and two .mem files."""
    low, high = MIB, 1 << 32
    while high - low > MIB:
        middle = (low + high) // 2
        if ws.kavrolt(*args, preexec_fn=address_space_limit(middle)).status == 0:
            high = middle
        else:
            low = middle
    return high


@pytest.mark.parametrize("jobs", ["1", "2", "8"])
def test_memory_that_runs_out_names_the_source_being_read(ws, jobs):
    if sanitized():
        pytest.skip("AddressSanitizer keeps terabytes of address space: no RLIMIT_AS fits it")
    ws.write("a.mem", mem_bytes("533945"))
    ws.write("b.mem", mem_bytes("533946"))
    # A DEM10B member takes some 20 MiB to read (its text inflated whole, the
    # grid), the .mem files a few hundred kB.
    ws.write("big.zip", dem10b_zip("533947"))
    enough = smallest_address_space(ws, "-j", jobs, "out.bgl", "a.mem", "b.mem")
    limit = address_space_limit(enough + 4 * MIB)
    r = ws.kavrolt("-j", jobs, "out.bgl", "big.zip", "a.mem", "b.mem", preexec_fn=limit)
    assert (r.status, stderr_of(r)) == (1, b"not enough memory : big.zip\n")
    assert r.tools == [] and not ws.path("big.raw").exists()
    if jobs == "1":
        # One source at a time: the tile before it is written, as before any
        # other fault.
        r = ws.kavrolt("-j", jobs, "out.bgl", "a.mem", "big.zip", "b.mem", preexec_fn=limit)
        assert r.status == 1
        assert stderr_of(r).endswith(b"]\nnot enough memory : big.zip\n")
        assert ws.path("a.raw").exists() and not ws.path("b.raw").exists()
        assert r.tools == []


def test_memory_that_runs_out_on_many_threads_ends_in_a_message(ws):
    """With 64 threads, memory runs out on several at once, in the middle of
    whole-size members: wherever the limit falls, the run ends in one
    message, never an abort."""
    if sanitized():
        pytest.skip("AddressSanitizer keeps terabytes of address space: no RLIMIT_AS fits it")
    for product, mesh in (("DEM10B", "533945"), ("DEM5A", "533946")):
        subprocess.run([*LAUNCHER, tool("GSIGEN_BIN"), "-zip", "-product", product, ".", mesh],
                       cwd=ws.dir, check=True, capture_output=True)
    sources = sorted(n for n in ws.listing() if n.endswith(".zip")) + ["a.mem", "b.mem"]
    ws.write("a.mem", mem_bytes("533955"))
    ws.write("b.mem", mem_bytes("533956"))
    enough = smallest_address_space(ws, "-j", "1", "out.bgl", *sources)
    # Memory that runs out outside any source's read is named alone.
    named = {b"not enough memory"} | {b"not enough memory : " + s.encode() for s in sources}
    for step in range(16):
        limit = enough + step * 24 * MIB
        r = ws.kavrolt("-j", "64", "out.bgl", *sources, preexec_fn=address_space_limit(limit))
        message = stderr_of(r).split(b"\n")[-2]
        assert (r.status == 0 and message == b"done.") or (
            r.status == 1 and message in named
        ), (limit, r.status, r.stderr)


def test_geotiff_threads_the_system_refuses_end_the_run_in_a_message(ws):
    """A tile of 1125 x 750 cells is many GeoTIFF blocks, compressed on up to
    64 threads; where the address space has no room for their stacks, fewer
    do the work, or the run says that memory ran out, and no GeoTIFF is left
    half-written."""
    if sanitized():
        pytest.skip("AddressSanitizer keeps terabytes of address space: no RLIMIT_AS fits it")
    ws.write("a.zip", dem10b_zip("533947"))
    args = ["-geotiff", "g", "out.bgl", "a.zip"]
    # Room for the read on 64 threads and for the GeoTIFF on one.
    enough = max(smallest_address_space(ws, "-j", "64", "out.bgl", "a.zip"),
                 smallest_address_space(ws, "-j", "1", *args))
    one = ws.kavrolt("-j", "1", *args)
    tiff = ws.path("g", "a.tif").read_bytes()
    for extra in (8, 32, 64, 128):
        shutil.rmtree(ws.path("g"), ignore_errors=True)
        r = ws.kavrolt("-j", "64", *args, preexec_fn=address_space_limit(enough + extra * MIB))
        left = sorted(str(p.relative_to(ws.path("g"))) for p in ws.path("g").rglob("*")
                      if p.is_file()) if ws.path("g").exists() else []
        if r.status == 0:
            assert stderr_of(r) == stderr_of(one)
            assert left == ["a.tif", "out.vrt", "source/a.tif", "source/out.vrt"], left
            assert ws.path("g", "a.tif").read_bytes() == tiff
        else:
            # Named by the source whose tile was being made, or alone where
            # the memory ran out elsewhere.
            assert r.status == 1, extra
            assert stderr_of(r).split(b"\n")[-2] in (b"not enough memory",
                                                      b"not enough memory : a.zip"), extra
            assert [n for n in left if not n.endswith(".tif")] == [], left
            assert r.tools == []


def open_files_limit(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    return apply


# Sources held open from their look to their read, more than the process may
# open, and a limit below even the first 256 held.
@pytest.mark.parametrize("limit, count", [(300, 298), (40, 60), (24, 30)])
def test_more_sources_than_open_files_convert_as_one_thread_does(ws, limit, count):
    mem = mem_bytes("533945")
    names = [f"m{i:03}.mem" for i in range(count)]
    for name in names:
        ws.write(name, mem)
    one = ws.kavrolt("-j", "1", "-keep", "out.bgl", *names)
    assert one.status == 0, one.stderr
    control = ws.path("dm50.inf").read_bytes()
    for jobs in ("1", "8"):
        ws.path("dm50.inf").unlink()
        r = ws.kavrolt("-j", jobs, "-keep", "out.bgl", *names, preexec_fn=open_files_limit(limit))
        assert (r.status, r.stderr) == (0, one.stderr), jobs
        assert ws.path("dm50.inf").read_bytes() == control


def stating_size(zip_data, size):
    """The zip of one member with `size` as the member's stated size in both
    its headers, its packed bytes as they were."""
    data = bytearray(zip_data)
    local = data.index(b"PK\x03\x04")
    central = data.index(b"PK\x01\x02")
    struct.pack_into("<I", data, local + 22, size)
    struct.pack_into("<I", data, central + 24, size)
    return bytes(data)


def test_a_member_stated_larger_than_read_whole_is_never_given_its_size_of_memory(ws):
    if sanitized():
        pytest.skip("AddressSanitizer keeps terabytes of address space: no RLIMIT_AS fits it")
    ws.write("a.zip", dem10b_zip("533947"))
    enough = smallest_address_space(ws, "-j", "1", "out.bgl", "a.zip")
    # 40 MiB stated, a few kB packed: read in pieces, as its data gives it,
    # and refused for its size, not inflated into a buffer of 40 MiB.
    ws.write("a.zip", stating_size(dem10b_zip("533947"), 40 * MIB))
    r = ws.kavrolt("-j", "1", "out.bgl", "a.zip", preexec_fn=address_space_limit(enough + 8 * MIB))
    assert (r.status, stderr_of(r)) == (1, b"invalid zip file : a.zip (bad size)\n")


def test_memory_that_runs_out_after_the_sources_ends_the_run_with_a_message(ws):
    if sanitized():
        pytest.skip("AddressSanitizer keeps terabytes of address space: no RLIMIT_AS fits it")
    ws.write("a.mem", mem_bytes("533945"))
    enough = smallest_address_space(ws, "-j", "1", "out.bgl", "a.mem")
    # The preview's image alone takes some 10 MB.
    r = ws.kavrolt("-j", "1", "-preview", "p.png", "out.bgl", "a.mem",
                   preexec_fn=address_space_limit(enough + 2 * MIB))
    assert r.status == 1 and stderr_of(r).endswith(b"]\nnot enough memory\n"), r.stderr
    assert r.tools == []
    assert [n for n in ws.listing() if n.startswith("p")] == []  # no image, whole or in part
