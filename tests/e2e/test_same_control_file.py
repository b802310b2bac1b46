"""Two builds of kavrolt, say the Windows one under wine and the host one,
write the same control file, byte for byte, for the same sources.

KAVROLT_HOST_BIN names the second build, which runs without the launcher; the
test is skipped without it. The corners of sources all over Japan go through
the datum shift; every value printed with 16 decimals shows a difference of
one unit in the last place of a double.
"""
import os
import subprocess

import pytest

from conftest import LAUNCHER, program
from memfile import corners_of, mem_bytes

HOST_BIN = os.environ.get("KAVROLT_HOST_BIN")
pytestmark = pytest.mark.skipif(not HOST_BIN, reason="KAVROLT_HOST_BIN is not set")

# 64 secondary meshes spread over the primary meshes of the data set, from
# 3036 (south-west) to 6841 (north-east).
CODES = [f"{30 + (7 * i) % 39}{22 + (5 * i) % 32}{i % 8}{(3 * i) % 8}" for i in range(64)]

# Sources are named one by one: the order of a wildcard search is the system's.
SOURCES = tuple(f"{code}.mem" for code in CODES)
RUNS = [
    ("-lod", "8", "out.bgl", *SOURCES),
    ("-thinout", "7", "out.bgl", "--", *SOURCES),
    # "%f" of values close to half a unit of the sixth decimal, and of a long one
    ("-range", "35.0000005", "-0.0000005", "139.9999995", "1e300", "out.bgl", *SOURCES[:8]),
]


def write_sources(folder):
    # One grid for all; the corners (columns 30 to 57 of the header) vary.
    template = mem_bytes(samples=lambda r, c: 0)
    for code in CODES:
        corners = "".join(corners_of(code)).encode()
        (folder / f"{code}.mem").write_bytes(template[:29] + corners + template[57:])


def control_file(command, folder, env):
    for stale in folder.glob("dm50.*"):
        stale.unlink()
    subprocess.run(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
    return (folder / "dm50.inf").read_bytes()


@pytest.mark.parametrize("args", RUNS)
def test_both_builds_write_the_same_control_file(tmp_path, args):
    folder = tmp_path / "work"
    folder.mkdir()
    write_sources(folder)
    # No tool is found, and none is needed: the control file is complete
    # before the first tool starts.
    env = dict(os.environ, WINEPATH="")
    first = control_file([*LAUNCHER, program("kavrolt"), "-keep", *args], folder, env)
    second = control_file([HOST_BIN, "-keep", *args], folder, env)
    assert first.count(b"[Source") > 1
    differing = [pair for pair in zip(first.split(b"\n"), second.split(b"\n"))
                 if pair[0] != pair[1]]
    assert differing == [] and first == second
