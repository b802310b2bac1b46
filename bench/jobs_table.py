"""kavrolt at every -j on the five kinds of run that size its threads: each
row at -j 1, 2, 4, 8, every processor and the default (no -j), its median wall
time over alternating runs and its peak memory (GNU time's %M), the best -j
of the row and the default against it (target: at most 1.10x). Started by
bench/run, which builds the programs first.

    jobs_table.py BUILD_DIR [--runs N] [--rows NAME...]

It runs when --sets names "jobs" (as it does by default). The rows, all of
them by default:
    mem    196 .mem files, one primary mesh with its margin (the hills set)
    gml    16 DEM10B GML files
    zips   the same as 16 zips
    5m     one 100-member DEM5A zip
    1m     a 1 m group: a 100-member DEM1A zip and the DEM10B file of its mesh
Pinned to two cores, the same table: taskset -c 0,1 bench/run --sets jobs
(kavrolt counts the processors it may run on).

The data are those of bench/throughput.py and bench/gsi_throughput.py, made
once under BUILD_DIR; the 1 m group's in BUILD_DIR/bench-gsi-1m.
"""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from measure import alternate, bench_arguments, clean, make_once, peak_kib, timed  # noqa: E402
import gsi_throughput  # noqa: E402
import throughput  # noqa: E402

ROWS = ["mem", "gml", "zips", "5m", "1m"]
OUTPUTS = ["*.raw", "dm50.inf", "*.tmf", "*.bgl"]


def make_one_m_group(build, folder):
    gsigen = str(build / "tools" / "gsigen")
    mesh = gsi_throughput.GROUP_MESH
    subprocess.run([gsigen, "-product", "DEM10B", str(folder), mesh], check=True)
    subprocess.run([gsigen, "-product", "DEM1A", "-zip", str(folder), mesh], check=True)


def row_sources(build, name, work):
    """(label, the arguments after kavrolt's options) of row `name`, its
    data made once and its list written into `work`."""
    if name == "mem":
        data = build / "bench-data" / "hills"
        make_once(data, "sample data",
                  lambda folder: throughput.make_data(folder, throughput.DATA_SETS["hills"]))
        throughput.write_list(build, work / "flist.txt", data, throughput.MESH)
        return "196 .mem files", ["-f", "flist.txt", "out.bgl"]
    if name in ("gml", "zips"):
        zips = name == "zips"
        data = build / ("bench-gsi-zips" if zips else "bench-gsi-data")
        make = gsi_throughput.make_zip_data if zips else gsi_throughput.make_data
        make_once(data, "GSI sample data", lambda folder: make(build, folder))
        sources = sorted(str(p) for p in data.glob("FG-GML-*-DEM10B*.zip" if zips else
                                                   "FG-GML-*-DEM10B-*.xml"))
        assert len(sources) == 16, sources
        (work / "list.txt").write_text("".join(s + "\n" for s in sources))
        return ("16 DEM10B zips" if zips else "16 DEM10B GML files"), ["-f", "list.txt",
                                                                        "out.bgl"]
    if name == "5m":
        data = build / "bench-gsi-group"
        make_once(data, "GSI group data",
                  lambda folder: gsi_throughput.make_group_data(build, folder))
        return "one 100-member DEM5A zip", ["out.bgl", str(data / "FG-GML-5439-07-DEM5A.zip")]
    data = build / "bench-gsi-1m"
    make_once(data, "1 m group data", lambda folder: make_one_m_group(build, folder))
    ten = sorted(str(p) for p in data.glob("FG-GML-5439-07-DEM10B-*.xml"))
    return "1 m group (100 DEM1A + DEM10B)", ["out.bgl", *ten,
                                              str(data / "FG-GML-5439-07-DEM1A.zip")]


def main():
    args = bench_arguments()
    if "jobs" not in args.sets:
        return
    build = args.build.resolve()
    kavrolt = str(build / "bin" / "kavrolt")
    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    processors = len(os.sched_getaffinity(0))
    jobs = sorted({1, 2, 4, 8, processors}) + ["default"]

    rows = {}
    for name in args.rows or ROWS:
        work = build / "bench-jobs-work" / name
        work.mkdir(parents=True, exist_ok=True)
        label, sources = row_sources(build, name, work)
        rows[name] = (label, work, sources)

    def command(name, j):
        j_args = [] if j == "default" else ["-j", str(j)]
        return [kavrolt, "-keep", *j_args, *rows[name][2]]

    def run_once(key):
        name, j = key
        work = rows[name][1]
        clean(work, OUTPUTS)
        os.sync()
        return timed(command(name, j), work, env)

    print(f"kavrolt at every -j, {processors} processors; {args.runs} alternating runs each,"
          " median wall time and peak memory in MiB (maximum resident set size)")
    header = "".join(f"{'-j ' + str(j) if j != 'default' else 'default':>18s}" for j in jobs)
    print(f"  {'':32s}{header}   best   default/best")
    for name, (label, work, _) in rows.items():
        keys = [(name, j) for j in jobs]
        for key in keys:  # warm the page cache and check the run once
            run_once(key)
        times = alternate(keys, args.runs, run_once)
        wall = {j: sorted(w for w, _ in times[(name, j)])[len(times[(name, j)]) // 2] for j in jobs}
        peak = {}
        for j in jobs:
            clean(work, OUTPUTS)
            peak[j] = peak_kib(command(name, j), work, env) / 1024
        cells = "".join(f"{wall[j] * 1000:8.1f} ms {peak[j]:4.0f} M" for j in jobs)
        best = min((j for j in jobs if j != "default"), key=lambda j: wall[j])
        print(f"  {label:32s}{cells}   -j {best:<3d} {wall['default'] / wall[best]:6.2f}x")


if __name__ == "__main__":
    main()
