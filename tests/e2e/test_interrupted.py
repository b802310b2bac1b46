"""A run ended by a signal while it writes: Ctrl-C (SIGINT) and SIGTERM take
away every file still under its new name (a tile, the preview, a GeoTIFF)
before the process ends; not even SIGKILL leaves a tile cut short under its
own name, since each takes its name only when whole. Each new name is the
run's own, so that what a killed run leaves never stops the next."""
import os
import signal
import subprocess

import pytest

from conftest import LAUNCHER, ON_WINDOWS_BUILD, program
from helpers import dem10b_zip

# Under wine SIGINT reaches the program as Ctrl-C; SIGTERM and SIGKILL end
# wine's process without a word to the program.
posix_signals = pytest.mark.skipif(ON_WINDOWS_BUILD, reason="POSIX signals")

CODES = ["533945", "533946", "533947", "533955", "533956", "533957"]
TILE_BYTES = 1125 * 750 * 2


def every_file(ws):
    return sorted(os.path.relpath(os.path.join(folder, name), ws.dir)
                  for folder, _, names in os.walk(ws.dir) for name in names)


def sources(ws):
    for code in CODES:
        ws.write(f"{code}.zip", dem10b_zip(code))
    return [f"{code}.zip" for code in CODES]


def run_until(ws, args, reached, sig, attempts=8):
    # The launcher (wine) too, so that the signal reaches the program.
    """Starts kavrolt and sends `sig` once a file that `reached` picks
    appears; the run's status and the name that was there. None when the run
    ended every time before that point."""
    env = ws.environment()
    for _ in range(attempts):
        child = subprocess.Popen([*LAUNCHER, program("kavrolt"), *args], cwd=ws.dir, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = None
        while seen is None and child.poll() is None:
            seen = next((n for n in every_file(ws) if reached(n)), None)
        if seen is not None:
            child.send_signal(sig)
            return child.wait(timeout=60), seen
        child.wait()
        for name in every_file(ws):
            if not name.endswith(".zip"):
                os.unlink(ws.path(name))
    return None


def is_tile_temporary(name):
    return "/" not in name and name.endswith(".tmp") and not name.startswith("p~")


POINTS = {
    "a tile": is_tile_temporary,
    "the preview": lambda name: name.startswith("p~") and name.endswith(".tmp"),
    "a GeoTIFF": lambda name: name.startswith("g/") and name.endswith(".tmp"),
}


@pytest.mark.parametrize("sig", [signal.SIGINT,
                                 pytest.param(signal.SIGTERM, marks=posix_signals)])
@pytest.mark.parametrize("point", POINTS)
def test_a_signal_takes_away_every_new_file(ws, point, sig):
    args = ["-keep", "-preview", "p.png", "-geotiff", "g", "out.bgl", *sources(ws)]
    ended = run_until(ws, args, POINTS[point], sig)
    if ended is None:
        pytest.skip(f"every run ended before {point} was being written")
    status, seen = ended
    # Under wine a Ctrl-C ends with a status of its own: the files tell.
    if not ON_WINDOWS_BUILD:
        assert status == -sig, seen
    left = every_file(ws)
    assert [n for n in left if n.endswith(".tmp")] == [], seen
    assert all(os.path.getsize(ws.path(n)) == TILE_BYTES for n in left if n.endswith(".raw"))
    assert not any(n.endswith(".vrt") for n in left)  # the mosaic comes last


@posix_signals
def test_sigkill_leaves_no_tile_cut_short_and_the_next_run_is_not_stopped(ws):
    args = ["-keep", "-geotiff", "g", "out.bgl", *sources(ws)]
    ended = run_until(ws, args, is_tile_temporary, signal.SIGKILL)
    if ended is None:
        pytest.skip("every run ended before a tile was being written")
    assert ended[0] == -signal.SIGKILL
    left = every_file(ws)
    assert all(os.path.getsize(ws.path(n)) == TILE_BYTES for n in left if n.endswith(".raw"))
    # What the killed run left under its own names is no name of the next.
    r = ws.kavrolt(*args)
    assert r.status == 0, r.stderr
    assert sorted(n for n in every_file(ws) if n.endswith(".raw")) == [f"{c}.raw" for c in CODES]


def test_the_new_files_of_earlier_runs_are_left_alone(ws):
    # What a hundred killed runs would have left under names numbered in turn:
    # none is a name this run takes, none stops it.
    names = sources(ws)
    left_before = [f"{stem}{n}.tmp" for stem in ("g/533945", "p", "533946")
                   for n in ["", *(f"~{i}" for i in range(1, 100))]]
    for name in left_before:
        ws.write(name, b"a file of the user's")
    r = ws.kavrolt("-keep", "-preview", "p.png", "-geotiff", "g", "out.bgl", *names)
    assert r.status == 0, r.stderr
    assert all(ws.path(name).read_bytes() == b"a file of the user's" for name in left_before)
    assert sorted(n for n in every_file(ws) if n.endswith(".tmp")) == sorted(left_before)
