"""What both benchmarks share: the sample data made once, the runs of each
contender in turn with their wall and CPU time, peak memory, the clearing of
a run's outputs before the next, and the table of results."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MEM_SETS = ["hills", "polders", "polders-positive"]
GSI_SETS = ["gsi", "geotiff"]
JOB_SETS = ["jobs"]


def bench_arguments():
    """bench/run's options, which every benchmark reads: --sets names the .mem
    data sets, "gsi" for the GSI files, "geotiff" for the cost of -geotiff
    on them and "jobs" for the table of -j (all of them by default)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--without-gdal", action="store_true", help="for quick comparisons")
    parser.add_argument("--sets", nargs="+", choices=MEM_SETS + GSI_SETS + JOB_SETS,
                        default=MEM_SETS + GSI_SETS + JOB_SETS)
    parser.add_argument("--rows", nargs="+", choices=["mem", "gml", "zips", "5m", "1m"],
                        help="the rows of the -j table (jobs_table.py); all by default")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions under callgrind too")
    return parser.parse_args()


def instructions(command, cwd, env, function):
    """(all instructions, those of `function` and what it calls) of one run,
    counted by callgrind."""
    if not shutil.which("valgrind"):
        sys.exit("--instructions needs valgrind")
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *command],
                       cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        report = subprocess.run(["callgrind_annotate", "--inclusive=yes", str(out)],
                                check=True, capture_output=True, text=True).stdout
    total = re.search(r"^\s*([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", report, re.M)
    part = re.search(r"^\s*([\d,]+) \([\d.]+%\)\s+\S*" + re.escape(function), report, re.M)
    count = lambda m: int(m.group(1).replace(",", "")) if m else 0
    return count(total), count(part)


def make_once(folder, what, make):
    """Runs make(folder) unless an earlier run completed it."""
    stamp = folder / "complete"
    if stamp.exists():
        return
    print(f"making {what} in", folder, file=sys.stderr)
    folder.mkdir(parents=True, exist_ok=True)
    make(folder)
    stamp.write_text("")


def alternate(keys, runs, run_once):
    """{key: [(wall, CPU) of each run]}: every key once a round, each in turn
    first, so that the machine's moods fall on all alike."""
    times = {key: [] for key in keys}
    for i in range(runs):
        shift = i % len(keys)
        for key in keys[shift:] + keys[:shift]:
            times[key].append(run_once(key))
    return times


def print_table(rows):
    """rows: (label, [(wall, CPU) ...]) each; prints the medians, minimum and
    maximum, and returns {label: (median wall, median CPU)}."""
    print(f"  {'':32s} {'wall, median':>14s} {'min':>8s} {'max':>8s} {'CPU, median':>13s}")
    medians = {}
    for label, times in rows:
        wall = [w for w, _ in times]
        medians[label] = (statistics.median(wall), statistics.median(c for _, c in times))
        print(f"  {label:32s} {medians[label][0] * 1000:11.1f} ms {min(wall) * 1000:8.1f} "
              f"{max(wall) * 1000:8.1f} {medians[label][1] * 1000:10.1f} ms")
    return medians


def timed(command, cwd, env, stdin=None):
    """(wall seconds, CPU seconds) of one run; `stdin`, when given, is what
    the program reads."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL,
                             stdin=subprocess.PIPE if stdin is not None else None)
    if stdin is not None:
        child.stdin.write(stdin)
        child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, cwd, env):
    """GNU time's maximum resident set size of one run, in KiB."""
    report = cwd / "maxrss.txt"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *command], cwd=cwd, env=env,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(report.read_text().split()[-1])


def clean(folder, patterns):
    for pattern in patterns:
        for p in folder.glob(pattern):
            p.unlink()
