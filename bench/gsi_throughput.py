"""Throughput of kavrolt on today's GSI data, 16 full DEM10B files (about
16 MB of XML each), against the I/O floor: reading every file and writing one
1,687,500-byte tile (1125 x 750 samples) for each; then a group (a 10 m file
and a full 5 m zip of its mesh) merged, against the two converted apart, and
the peak memory of a 5 m and a 1 m group; then the same 16 files as zips and
one 100-member 5 m zip against their inflate floors (bench/inflate_floor.c:
every member inflated and checked, and the tiles written, with zlib and with
libdeflate, on one thread and on two). Started by bench/run, which builds
the programs first.

    gsi_throughput.py BUILD_DIR [--runs N] [--sets NAME...] [--instructions]

It runs when --sets names "gsi" (as it does by default); --instructions also
counts, under callgrind, the instructions of one kavrolt run and of its GML
reading (GmlDemReader::read).

BUILD_DIR holds bin/kavrolt, bin/io_floor, bin/inflate_floor, bin/stub/ (the three terrain tools
as programs that exit 0) and tools/gsigen, which writes the sample files once,
into BUILD_DIR/bench-gsi-data.
"""
import os
import subprocess

from measure import (alternate, bench_arguments, clean, instructions, make_once, peak_kib,
                     print_table, timed)

# A block of 4 x 4 secondary meshes, the volcano among them.
MESHES = [f"5439{r}{c}" for r in range(4) for c in range(4, 8)]
TILE_BYTES = 1125 * 750 * 2


def make_data(build, folder):
    subprocess.run([str(build / "tools" / "gsigen"), "-product", "DEM10B", str(folder), *MESHES],
                   check=True)


def main():
    args = bench_arguments()
    if "gsi" not in args.sets:
        return
    build = args.build.resolve()
    kavrolt, floor = build / "bin" / "kavrolt", build / "bin" / "io_floor"

    data = build / "bench-gsi-data"
    make_once(data, "GSI sample data", lambda folder: make_data(build, folder))
    sources = sorted(str(p) for p in data.glob("FG-GML-*-DEM10B-*.xml"))
    assert len(sources) == 16, len(sources)
    megabytes = sum(os.path.getsize(s) for s in sources) / 1e6

    work = build / "bench-gsi-work"
    dirs = {k: work / k for k in ("kavrolt", "kavrolt1", "floor", "memory")}
    for d in dirs.values():
        d.mkdir(parents=True, exist_ok=True)
    for name in ("kavrolt", "kavrolt1"):
        (dirs[name] / "list.txt").write_text("".join(s + "\n" for s in sources))

    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    # Outputs are removed before each run, outside the timing, and pending
    # writes flushed, as in throughput.py.
    contenders = {
        "kavrolt": ("kavrolt -keep, 16 DEM10B files", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                    [str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"]),
        # One thread, as before -j: what the threads add.
        "kavrolt1": ("kavrolt -keep -j 1", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                     [str(kavrolt), "-keep", "-j", "1", "-f", "list.txt", "out.bgl"]),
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

    times = alternate(list(contenders), args.runs, run_once)

    # Peak memory against the number of sources: the 16 files, and named 4 times.
    memory = {}
    for repeat in (1, 4):
        (dirs["memory"] / "list.txt").write_text("".join(s + "\n" for s in sources * repeat))
        clean(dirs["memory"], ["*.raw"])
        memory[16 * repeat] = peak_kib([str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"],
                                       dirs["memory"], env)

    print(f"GSI DEM10B: {len(sources)} sources, {megabytes:.1f} MB of XML; {args.runs} alternating"
          " runs each")
    medians = print_table([(label, times[name]) for name, (label, _, _) in contenders.items()])
    wall = {name: medians[label][0] for name, (label, _, _) in contenders.items()}
    cpu = {name: medians[label][1] for name, (label, _, _) in contenders.items()}
    print(f"kavrolt: {megabytes / wall['kavrolt']:.0f} MB/s of XML wall,"
          f" {megabytes / cpu['kavrolt']:.0f} MB/s per CPU second")
    print(f"kavrolt / floor: {wall['kavrolt'] / wall['floor']:5.2f}x wall,"
          f" {cpu['kavrolt'] / cpu['floor']:5.2f}x CPU   (target: at most 1.5 wall)")
    print(f"kavrolt -j 1 / floor: {wall['kavrolt1'] / wall['floor']:5.2f}x wall,"
          f" {cpu['kavrolt1'] / cpu['floor']:5.2f}x CPU")
    print("kavrolt peak memory, every processor (maximum resident set size; target: at most"
          " 48 MiB):")
    for count, kib in memory.items():
        print(f"  {count:4d} sources: {kib / 1024:5.2f} MiB")

    if args.instructions:
        total, reading = instructions([str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"],
                                      dirs["kavrolt"], env, "GmlDemReader::read")
        print(f"instructions of one kavrolt run (callgrind): {total / 1e6:.1f} M in all,"
              f" {reading / 1e6:.1f} M in GmlDemReader::read")

    group_figures(build, env, args.runs)
    zip_figures(build, env, args.runs)


# A group: the 10 m file of one secondary mesh and a full 5 m zip of it (100
# members), against the two converted apart; and for memory a 1 m group,
# whose merged grid is 11250 x 7500 whatever the number of its members.
GROUP_MESH = "543907"
ONE_M_MEMBERS = ["54390700", "54390745", "54390799"]


def make_group_data(build, folder):
    gsigen = str(build / "tools" / "gsigen")
    subprocess.run([gsigen, "-product", "DEM10B", str(folder), GROUP_MESH], check=True)
    subprocess.run([gsigen, "-product", "DEM5A", "-zip", str(folder), GROUP_MESH], check=True)
    subprocess.run([gsigen, "-product", "DEM1A", "-zip", str(folder), *ONE_M_MEMBERS], check=True)


def group_figures(build, env, runs):
    kavrolt = str(build / "bin" / "kavrolt")
    data = build / "bench-gsi-group"
    make_once(data, "GSI group data", lambda folder: make_group_data(build, folder))
    ten = str(next(data.glob("FG-GML-*-DEM10B-*.xml")))
    five, one = (str(data / f"FG-GML-5439-07-{p}.zip") for p in ("DEM5A", "DEM1A"))
    work = build / "bench-gsi-work" / "group"
    work.mkdir(parents=True, exist_ok=True)

    def run(*sources):
        clean(work, ["*.raw", "dm50.inf"])
        os.sync()
        return timed([kavrolt, "-keep", "out.bgl", *sources], work, env)

    def run_once(key):
        if key == "merged":
            return run(ten, five)
        return tuple(map(sum, zip(run(ten), run(five))))  # the two apart, added

    run_once("merged")  # warm the page cache and check the tile once
    (tile,) = work.glob("*.raw")
    assert tile.stat().st_size == 2250 * 1500 * 2, tile
    times = alternate(["merged", "apart"], runs, run_once)
    memory = {}
    for label, sources in (("5 m group (10 m file + 100-member 5 m zip)", (ten, five)),
                           (f"1 m group (10 m file + {len(ONE_M_MEMBERS)}-member 1 m zip)",
                            (ten, one))):
        clean(work, ["*.raw"])
        memory[label] = peak_kib([kavrolt, "-keep", "out.bgl", *sources], work, env)

    print(f"GSI group of {GROUP_MESH}: 10 m file + 100-member 5 m zip; {runs} alternating runs")
    labels = {"merged": "merged into one 2250 x 1500 tile", "apart": "the two converted apart"}
    medians = print_table([(labels[key], times[key]) for key in labels])
    merged, apart = medians[labels["merged"]], medians[labels["apart"]]
    print(f"merged / apart: {merged[0] / apart[0]:5.2f}x wall, {merged[1] / apart[1]:5.2f}x CPU"
          "   (target: at most 1.5, aim 1.2)")
    print("kavrolt peak memory of a group (target: 3 bytes a merged cell + 32 MiB):")
    for label, kib in memory.items():
        print(f"  {label}: {kib / 1024:7.1f} MiB")



def make_zip_data(build, folder):
    subprocess.run([str(build / "tools" / "gsigen"), "-product", "DEM10B", "-zip", str(folder),
                    *MESHES], check=True)


# The inflate floors, each a run of its own: library and threads.
FLOORS = [(library, threads) for library in ("zlib", "libdeflate") for threads in (1, 2)]


def zip_figures(build, env, runs):
    """kavrolt on zips against the inflate floors of the same members and tiles."""
    kavrolt, floor = str(build / "bin" / "kavrolt"), str(build / "bin" / "inflate_floor")
    data = build / "bench-gsi-zips"
    make_once(data, "GSI sample zips", lambda folder: make_zip_data(build, folder))
    zips = sorted(str(p) for p in data.glob("FG-GML-*-DEM10B.zip"))
    assert len(zips) == 16, zips
    five = str(build / "bench-gsi-group" / "FG-GML-5439-07-DEM5A.zip")
    work = build / "bench-gsi-work" / "zips"
    work.mkdir(parents=True, exist_ok=True)
    (work / "list.txt").write_text("".join(z + "\n" for z in zips))
    sets = [("16 DEM10B zips (deflate 6)", ["-f", "list.txt", "out.bgl"], zips, TILE_BYTES),
            ("one 100-member DEM5A zip", ["out.bgl", five], [five], 2250 * 1500 * 2)]
    for title, arguments, members, tile_bytes in sets:
        commands = {"kavrolt": [kavrolt, "-keep", *arguments]}
        for library, threads in FLOORS:
            commands[f"{library} {threads}"] = [floor, f"-{library}", "-j", str(threads), "-tile",
                                                str(tile_bytes), *members]

        def run_once(key):
            clean(work, ["*.raw", "dm50.inf", "*.out"])
            os.sync()
            return timed(commands[key], work, env)

        for key in commands:  # warm the page cache and check every member once
            run_once(key)
        times = alternate(list(commands), runs, run_once)
        print(f"GSI {title}: {runs} alternating runs each")
        labels = {"kavrolt": "kavrolt -keep"}
        labels.update({f"{lib} {t}": f"floor, {lib}, {t} thread{'s' if t > 1 else ''}"
                       for lib, t in FLOORS})
        medians = print_table([(labels[key], times[key]) for key in commands])
        base = medians[labels["libdeflate 1"]]
        ours = medians[labels["kavrolt"]]
        print(f"kavrolt / libdeflate floor on one thread: {ours[0] / base[0]:5.2f}x wall,"
              f" {ours[1] / base[1]:5.2f}x CPU   (target: at most 1.0)")


if __name__ == "__main__":
    main()
