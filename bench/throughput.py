"""Throughput of kavrolt on one primary mesh with its full margin, side by side
with GDAL's JDEM reader and with the I/O floor, on three data sets of the same
landscape: "hills" (hills and valleys, sea along one side, a little land below
sea level at its shore), "polders" (a low coast where about one sample in
twelve is below sea level, the way the 50 m grid shows reclaimed land) and
"polders-positive" (the same files with those samples made positive: the same
bytes but for the "-"). Started by bench/run, which builds the programs first.

    throughput.py BUILD_DIR [--runs N] [--without-gdal] [--sets NAME...]
                  [--instructions]

--sets names the data sets to time; "gsi" among them is gsi_throughput.py's.

BUILD_DIR holds bin/kavrolt, bin/io_floor, bin/stub/ (the three terrain
tools as programs that exit 0) and batch/sildowe, which writes the file list. The sample data is made once, in
BUILD_DIR/bench-data/SET, in the layout of the data set: one folder per
primary mesh, named by its number, with one .mem file per secondary mesh.
--instructions also counts, under callgrind, the instructions of one kavrolt
run per set and of its grid decoding: figures that other work on the machine
does not move.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from memfile import corners_of, mem_bytes  # noqa: E402
from measure import (alternate, bench_arguments, clean, instructions, make_once,  # noqa: E402
                     peak_kib, print_table, timed)

MESH = 5339

NAMES = ["東京西南部", "東京西北部", "横浜", "八王子", "大宮", "千葉", "木更津", "藤沢"]


def margin_codes(mesh):
    """(primary mesh, secondary code, block row, block column) of the
    14 x 14 block around `mesh`, rows counted from the south and columns from
    the west, starting three rows south and three columns west of its own."""
    codes = []
    for row in range(-3, 11):
        for col in range(-3, 11):
            n = mesh + 100 * (row // 8) + (col // 8)
            codes.append((n, f"{n}{row % 8}{col % 8}", row + 3, col + 3))
    return codes


def terrain(y, x):
    """Height in tenths of a metre, unrounded, at global sample (y north to
    south, x west to east) of the block: hills and valleys, falling to the sea
    along one side."""
    return (900 * math.sin(x / 310) * math.cos(y / 270) + 600 * math.sin((x + 2 * y) / 97)
            + 0.9 * x - 0.7 * y + 300)


def hills(y, x):
    """Sea (no data) along one side and a little land below sea level at its
    shore: about one sample in eighty below zero."""
    h = terrain(y, x)
    if h < -40:
        return -9999
    if h < 0:
        return int(h) // 4
    return int(h * 3.1)


def ripple(y, x):
    """-20 to 20 tenths of a metre, scattered: the survey's noise on flat land."""
    n = (y * 73856093) ^ (x * 19349663)
    n = (n ^ (n >> 13)) * 0x5BD1E995 & 0xFFFFFFFF
    return (n >> 8) % 41 - 20


def polders(y, x):
    """A wide strip of low land between the hills and the sea, within a few
    metres of sea level and below it in about one sample of twelve: the
    polders lie in whole patches, their edges ragged."""
    h = terrain(y, x)
    if h < -280:
        return -9999
    if h < 110:
        return int(h / 10) + ripple(y, x)
    return int(h * 3.1)


def polders_positive(y, x):
    v = polders(y, x)
    return -v if -9999 < v < 0 else v


DATA_SETS = {"hills": hills, "polders": polders, "polders-positive": polders_positive}


def make_data(folder, elevation):
    for i, (n, code, brow, bcol) in enumerate(margin_codes(MESH)):
        top, left = (13 - brow) * 200, bcol * 200
        name = NAMES[i % len(NAMES)].encode("shift_jis").ljust(20, b" ")
        data = mem_bytes(code, samples=lambda r, c: elevation(top + r, left + c), name=name,
                         corners=corners_of(code))
        # As on the CD-ROM, every record is 1009 columns long, the header
        # padded with blanks; its columns 1-29 hold the mesh code, survey and
        # revision years from column 12 on, then the columns and rows (200
        # each). GDAL's reader needs both.
        header, rest = data.split(b"\r\n", 1)
        header = f"{code}10200198619941999200200".encode() + header[29:]
        data = header.ljust(1009, b" ") + b"\r\n" + rest
        (folder / str(n)).mkdir(parents=True, exist_ok=True)
        (folder / str(n) / f"{code}.mem").write_bytes(data)


def below_sea_share(sources):
    """The share of samples that are negative elevations (no data aside)."""
    below = total = 0
    for path in sources:
        fields = Path(path).read_bytes().split(b"\r\n")[1:201]
        for line in fields:
            below += line.count(b"-") - line.count(b"-9999")
            total += 200
    return below / total


def write_list(build, path, folder, mesh):
    """The file list of `mesh` as sildowe writes it: sildowe runs over the
    data folder with a kavrolt that keeps each list it is given."""
    with tempfile.TemporaryDirectory() as tmp:
        keeper = Path(tmp) / "kavrolt"
        keeper.write_text('#!/bin/sh\ncp flist.txt "$5.list"\n')  # -lod N -f flist.txt M.bgl
        keeper.chmod(0o755)
        env = dict(os.environ, PATH=tmp + os.pathsep + os.environ.get("PATH", ""))
        subprocess.run([str(build / "batch" / "sildowe")], input=f"{folder}\n\n".encode(),
                       cwd=tmp, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.copyfile(Path(tmp) / f"{mesh}.bgl.list", path)


def main():
    args = bench_arguments()
    mem_sets = [name for name in args.sets if name in DATA_SETS]
    if not mem_sets:
        return
    build = args.build.resolve()
    kavrolt, floor = build / "bin" / "kavrolt", build / "bin" / "io_floor"

    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"

    sets = {}
    for set_name in mem_sets:
        data = build / "bench-data" / set_name
        make_once(data, "sample data", lambda folder: make_data(folder, DATA_SETS[set_name]))
        sources = sorted(str(p) for p in data.glob("*/*.mem"))
        assert len(sources) == 196, len(sources)
        work = build / "bench-work" / set_name
        dirs = {k: work / k for k in ("kavrolt", "kavrolt1", "gdal", "floor", "memory")}
        for d in dirs.values():
            d.mkdir(parents=True, exist_ok=True)
        write_list(build, dirs["kavrolt"] / "flist.txt", data, MESH)
        (dirs["kavrolt1"] / "flist.txt").write_bytes((dirs["kavrolt"] / "flist.txt").read_bytes())
        (dirs["gdal"] / "sources.txt").write_text("".join(s + "\n" for s in sources))
        # Each contender's outputs are removed before its run, outside the
        # timing: in real use the converter removes its tiles at the end of
        # every run, so it always creates them anew (rewriting a file whose
        # pages are still being written back would wait for the disk). Then
        # everything pending is written out, so that no run pays for the
        # writes of the one before it.
        contenders = {
            "kavrolt": ("kavrolt -keep -f flist.txt", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                        [[str(kavrolt), "-keep", "-f", "flist.txt", "out.bgl"]]),
            # One thread, as before -j: what the threads add.
            "kavrolt1": ("kavrolt -keep -j 1", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                         [[str(kavrolt), "-keep", "-j", "1", "-f", "flist.txt", "out.bgl"]]),
            "gdal": ("gdalbuildvrt + gdal_translate", ["mosaic.*"],
                     [["gdalbuildvrt", "-q", "-input_file_list", "sources.txt", "mosaic.vrt"],
                      ["gdal_translate", "-q", "-ot", "Int16", "-of", "ENVI", "mosaic.vrt",
                       "mosaic.envi"]]),
            "floor": ("I/O floor", ["*.out"], [[str(floor), *sources]]),
        }
        if args.without_gdal:
            del contenders["gdal"]
        sets[set_name] = {"sources": sources, "dirs": dirs, "contenders": contenders,
                          "megabytes": sum(os.path.getsize(s) for s in sources) / 1e6,
                          "below": below_sea_share(sources)}

    def run_once(key):
        set_name, name = key
        the_set = sets[set_name]
        _, outputs, commands = the_set["contenders"][name]
        folder = the_set["dirs"][name]
        clean(folder, outputs)
        os.sync()
        runs = [timed(c, folder, env) for c in commands]
        return sum(w for w, _ in runs), sum(c for _, c in runs)

    runs_in_turn = [(s, n) for s in sets for n in sets[s]["contenders"]]
    for key in runs_in_turn:  # warm the page cache and check the outputs once
        run_once(key)
    for set_name, the_set in sets.items():
        dirs = the_set["dirs"]
        tiles = sorted(dirs["kavrolt"].glob("*.raw"))
        assert len(tiles) == 196 and all(t.stat().st_size == 80000 for t in tiles), len(tiles)
        assert "NumberOfSources = 196\n" in (dirs["kavrolt"] / "dm50.inf").read_text("latin-1")
        if "gdal" in the_set["contenders"]:
            vrt = (dirs["gdal"] / "mosaic.vrt").read_text()
            assert vrt.count("<SourceFilename") == 196, "GDAL did not read every source"
            assert (dirs["gdal"] / "mosaic.envi").stat().st_size == 2800 * 2800 * 2

    load_before = os.getloadavg()[0]
    times = alternate(runs_in_turn, args.runs, run_once)
    load_after = os.getloadavg()[0]

    # Peak memory against the number of sources: 49 and 196 files, and the
    # 196 named four times over.
    memory = {}
    for set_name, the_set in sets.items():
        folder, sources = the_set["dirs"]["memory"], the_set["sources"]
        for count, repeat in ((49, 1), (196, 1), (196, 4)):
            listed = sources[:count] * repeat
            (folder / "list.txt").write_text("".join(s + "\n" for s in listed))
            clean(folder, ["*.raw"])
            memory[set_name, count * repeat] = peak_kib(
                [str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"], folder, env)

    wall, cpu = {}, {}
    print(f"{args.runs} alternating runs of each contender on each data set;"
          f" load average {load_before:.2f} before, {load_after:.2f} after")
    for set_name, the_set in sets.items():
        print(f"data set {set_name}: {len(the_set['sources'])} sources,"
              f" {the_set['megabytes']:.1f} MB, {the_set['below'] * 100:.1f}% of samples"
              " below sea level")
        contenders = the_set["contenders"]
        medians = print_table([(label, times[set_name, name])
                               for name, (label, _, _) in contenders.items()])
        for name, (label, _, _) in contenders.items():
            wall[set_name, name], cpu[set_name, name] = medians[label]
        k, f = (set_name, "kavrolt"), (set_name, "floor")
        if "gdal" in the_set["contenders"]:
            g = (set_name, "gdal")
            print(f"  GDAL / kavrolt:  {wall[g] / wall[k]:5.1f}x wall,"
                  f" {cpu[g] / cpu[k]:5.1f}x CPU   (target: at least 6)")
        print(f"  kavrolt / floor: {wall[k] / wall[f]:5.2f}x wall,"
              f" {cpu[k] / cpu[f]:5.2f}x CPU   (target: at most 1.5 wall)")
        k1 = (set_name, "kavrolt1")
        print(f"  kavrolt -j 1 / floor: {wall[k1] / wall[f]:5.2f}x wall,"
              f" {cpu[k1] / cpu[f]:5.2f}x CPU")
        print("  kavrolt peak memory (maximum resident set size; target: at most 8 MiB, flat):"
              + "".join(f" {kib / 1024:.2f} MiB for {count}"
                        for (s, count), kib in memory.items() if s == set_name))
    if "polders" in sets and "polders-positive" in sets:
        n, p = ("polders", "kavrolt"), ("polders-positive", "kavrolt")
        print(f"kavrolt, polders / polders-positive: {wall[n] / wall[p]:5.2f}x wall,"
              f" {cpu[n] / cpu[p]:5.2f}x CPU   (target: at most 1.25)")

    if args.instructions:
        print("instructions of one kavrolt run (callgrind):")
        for set_name, the_set in sets.items():
            total, grid = instructions([str(kavrolt), "-keep", "-f", "flist.txt", "out.bgl"],
                                       the_set["dirs"]["kavrolt"], env, "readMemGrid")
            print(f"  {set_name:18s} {total / 1e6:9.1f} M in all, {grid / 1e6:9.1f} M in readMemGrid")


if __name__ == "__main__":
    main()
