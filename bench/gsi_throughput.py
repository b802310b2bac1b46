"""Throughput of kavrolt on today's GSI data, 16 full DEM10B files (about
16 MB of XML each), against the I/O floor: reading every file and writing one
1,687,500-byte tile (1125 x 750 samples) for each. Started by bench/run, which
builds the programs first.

    gsi_throughput.py BUILD_DIR [--runs N]

BUILD_DIR holds bin/kavrolt, bin/io_floor, bin/stub/ (the three terrain tools
as programs that exit 0) and tools/gsigen, which writes the sample files once,
into BUILD_DIR/bench-gsi-data.
"""
import argparse
import os
import statistics
import subprocess
import sys
from pathlib import Path

from measure import clean, peak_kib, timed

# A block of 4 x 4 secondary meshes, the volcano among them.
MESHES = [f"5439{r}{c}" for r in range(4) for c in range(4, 8)]
TILE_BYTES = 1125 * 750 * 2


def make_data(build, folder):
    stamp = folder / "complete"
    if stamp.exists():
        return
    print("making GSI sample data in", folder, file=sys.stderr)
    subprocess.run([str(build / "tools" / "gsigen"), "-product", "DEM10B", str(folder), *MESHES],
                   check=True)
    stamp.write_text("")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=7)
    args, _ = parser.parse_known_args()  # bench/run's other options are not ours
    build = args.build.resolve()
    kavrolt, floor = build / "bin" / "kavrolt", build / "bin" / "io_floor"

    data = build / "bench-gsi-data"
    make_data(build, data)
    sources = sorted(str(p) for p in data.glob("FG-GML-*-DEM10B-*.xml"))
    assert len(sources) == 16, len(sources)
    megabytes = sum(os.path.getsize(s) for s in sources) / 1e6

    work = build / "bench-gsi-work"
    dirs = {k: work / k for k in ("kavrolt", "floor", "memory")}
    for d in dirs.values():
        d.mkdir(parents=True, exist_ok=True)
    (dirs["kavrolt"] / "list.txt").write_text("".join(s + "\n" for s in sources))

    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    # Outputs are removed before each run, outside the timing, and pending
    # writes flushed, as in throughput.py.
    contenders = {
        "kavrolt": ("kavrolt -keep, 16 DEM10B files", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                    [str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"]),
        "floor": ("I/O floor", ["*.out"], [str(floor), "-tile", str(TILE_BYTES), *sources]),
    }

    def run_once(name):
        _, outputs, command = contenders[name]
        clean(dirs[name], outputs)
        os.sync()
        return timed(command, dirs[name], env)

    for name in contenders:  # warm the page cache and check the outputs once
        run_once(name)
    tiles = sorted(dirs["kavrolt"].glob("*.raw"))
    assert len(tiles) == 16 and all(t.stat().st_size == TILE_BYTES for t in tiles), tiles
    assert "NumberOfSources = 16\n" in (dirs["kavrolt"] / "dm50.inf").read_text("latin-1")

    times = {name: [] for name in contenders}
    names = list(contenders)
    for i in range(args.runs):  # each contender in turn goes first
        for name in names[i % 2:] + names[:i % 2]:
            times[name].append(run_once(name))

    # Peak memory against the number of sources: the 16 files, and named 4 times.
    memory = {}
    for repeat in (1, 4):
        (dirs["memory"] / "list.txt").write_text("".join(s + "\n" for s in sources * repeat))
        clean(dirs["memory"], ["*.raw"])
        memory[16 * repeat] = peak_kib([str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"],
                                       dirs["memory"], env)

    wall = {name: statistics.median(w for w, _ in t) for name, t in times.items()}
    cpu = {name: statistics.median(c for _, c in t) for name, t in times.items()}
    print(f"GSI DEM10B: {len(sources)} sources, {megabytes:.1f} MB of XML; {args.runs} alternating"
          " runs each")
    print(f"  {'':32s} {'wall, median':>14s} {'min':>8s} {'max':>8s} {'CPU, median':>13s}")
    for name, (label, _, _) in contenders.items():
        w = [x for x, _ in times[name]]
        print(f"  {label:32s} {wall[name] * 1000:11.1f} ms {min(w) * 1000:8.1f} "
              f"{max(w) * 1000:8.1f} {cpu[name] * 1000:10.1f} ms")
    print(f"kavrolt: {megabytes / wall['kavrolt']:.0f} MB/s of XML wall,"
          f" {megabytes / cpu['kavrolt']:.0f} MB/s per CPU second")
    print(f"kavrolt / floor: {wall['kavrolt'] / wall['floor']:5.2f}x wall,"
          f" {cpu['kavrolt'] / cpu['floor']:5.2f}x CPU   (target: at most 3)")
    print("kavrolt peak memory (maximum resident set size; target: at most 32 MiB):")
    for count, kib in memory.items():
        print(f"  {count:4d} sources: {kib / 1024:5.2f} MiB")


if __name__ == "__main__":
    main()
