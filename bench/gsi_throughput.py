"""Throughput of kavrolt on today's GSI data, 16 full DEM10B files (about
16 MB of XML each), against the I/O floor: reading every file and writing one
1,687,500-byte tile (1125 x 750 samples) for each; then a group (a 10 m file
and a full 5 m zip of its mesh) merged, against the two converted apart, and
the peak memory of a 5 m and a 1 m group. Started by bench/run, which builds
the programs first.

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

    merged_figures(build, env, args.runs)


# A group: the 10 m file of one secondary mesh and a full 5 m zip of it (100
# members), against the two converted apart; and for memory a 1 m group,
# whose merged grid is 11250 x 7500 whatever the number of its members.
GROUP_MESH = "543907"
ONE_M_MEMBERS = ["54390700", "54390745", "54390799"]


def make_group_data(build, folder):
    stamp = folder / "complete"
    if stamp.exists():
        return
    print("making GSI group data in", folder, file=sys.stderr)
    gsigen = str(build / "tools" / "gsigen")
    subprocess.run([gsigen, "-product", "DEM10B", str(folder), GROUP_MESH], check=True)
    subprocess.run([gsigen, "-product", "DEM5A", "-zip", str(folder), GROUP_MESH], check=True)
    subprocess.run([gsigen, "-product", "DEM1A", "-zip", str(folder), *ONE_M_MEMBERS], check=True)
    stamp.write_text("")


def merged_figures(build, env, runs):
    kavrolt = str(build / "bin" / "kavrolt")
    data = build / "bench-gsi-group"
    make_group_data(build, data)
    ten = str(next(data.glob("FG-GML-*-DEM10B-*.xml")))
    five, one = (str(data / f"FG-GML-5439-07-{p}.zip") for p in ("DEM5A", "DEM1A"))
    work = build / "bench-gsi-work" / "group"
    work.mkdir(parents=True, exist_ok=True)

    def run(*sources):
        clean(work, ["*.raw", "dm50.inf"])
        os.sync()
        return timed([kavrolt, "-keep", "out.bgl", *sources], work, env)

    run(ten, five)  # warm the page cache and check the tile once
    (tile,) = work.glob("*.raw")
    assert tile.stat().st_size == 2250 * 1500 * 2, tile
    merged, apart = [], []
    for i in range(runs):  # each in turn goes first
        pair = [lambda: merged.append(run(ten, five)),
                lambda: apart.append(tuple(map(sum, zip(run(ten), run(five)))))]
        for step in pair[i % 2:] + pair[:i % 2]:
            step()
    memory = {}
    for label, sources in (("5 m group (10 m file + 100-member 5 m zip)", (ten, five)),
                           (f"1 m group (10 m file + {len(ONE_M_MEMBERS)}-member 1 m zip)",
                            (ten, one))):
        clean(work, ["*.raw"])
        memory[label] = peak_kib([kavrolt, "-keep", "out.bgl", *sources], work, env)

    wall = {k: statistics.median(w for w, _ in t) for k, t in (("merged", merged),
                                                               ("apart", apart))}
    cpu = {k: statistics.median(c for _, c in t) for k, t in (("merged", merged),
                                                              ("apart", apart))}
    print(f"GSI group of {GROUP_MESH}: 10 m file + 100-member 5 m zip; {runs} alternating runs")
    print(f"  merged into one 2250 x 1500 tile {wall['merged'] * 1000:9.1f} ms wall"
          f" {cpu['merged'] * 1000:9.1f} ms CPU")
    print(f"  the two converted apart          {wall['apart'] * 1000:9.1f} ms wall"
          f" {cpu['apart'] * 1000:9.1f} ms CPU")
    print(f"merged / apart: {wall['merged'] / wall['apart']:5.2f}x wall,"
          f" {cpu['merged'] / cpu['apart']:5.2f}x CPU   (target: at most 1.5, aim 1.2)")
    print("kavrolt peak memory of a group (target: 3 bytes a merged cell + 32 MiB):")
    for label, kib in memory.items():
        print(f"  {label}: {kib / 1024:7.1f} MiB")


if __name__ == "__main__":
    main()
