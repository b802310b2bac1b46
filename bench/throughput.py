"""Throughput of kavrolt on one primary mesh with its full margin, side by side
with GDAL's JDEM reader and with the I/O floor. Started by bench/run, which
builds the programs first.

    throughput.py BUILD_DIR [--runs N] [--without-gdal]

BUILD_DIR holds bin/kavrolt, bin/io_floor and bin/stub/ (the three terrain
tools as programs that exit 0). The sample data is made once, in
BUILD_DIR/bench-data, in the layout of the data set: one folder per primary
mesh, named by its number, with one .mem file per secondary mesh.
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from memfile import corners_of, mem_bytes  # noqa: E402

MESH = 5339

# The 49 list lines of a primary mesh M: (offset of N from M, pattern).
LIST_LINES = (
    [(0, "%d*.mem")]
    + [(-1, p) for p in ("%d*7.mem", "%d*6.mem", "%d*5.mem")]
    + [(100, p) for p in ("%d0*.mem", "%d1*.mem", "%d2*.mem")]
    + [(1, p) for p in ("%d*0.mem", "%d*1.mem", "%d*2.mem")]
    + [(-100, p) for p in ("%d7*.mem", "%d6*.mem", "%d5*.mem")]
    + [(99, f"%d{r}{c}.mem") for r in "012" for c in "765"]
    + [(101, f"%d{r}{c}.mem") for r in "012" for c in "012"]
    + [(-99, f"%d{r}{c}.mem") for r in "765" for c in "012"]
    + [(-101, f"%d{r}{c}.mem") for r in "765" for c in "765"]
)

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


def elevation(y, x):
    """Tenths of a metre at global sample (y north to south, x west to east)
    of the block: hills and valleys, with sea (no data) along one side and a
    little land below sea level at its shore."""
    h = (900 * math.sin(x / 310) * math.cos(y / 270) + 600 * math.sin((x + 2 * y) / 97)
         + 0.9 * x - 0.7 * y + 300)
    if h < -40:
        return -9999
    if h < 0:
        return int(h) // 4
    return int(h * 3.1)


def make_data(folder):
    stamp = folder / "complete"
    if stamp.exists():
        return
    print("making sample data in", folder, file=sys.stderr)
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
    stamp.write_text("")


def write_list(path, folder_text, mesh):
    """The file list as the batch driver writes it, CR LF line ends."""
    lines = [f"{folder_text}\\{mesh + off}\\" + pattern % (mesh + off) for off, pattern in LIST_LINES]
    path.write_bytes("".join(line + "\r\n" for line in lines).encode())


def timed(command, cwd, env):
    """(wall seconds, CPU seconds) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed with status {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, cwd, env):
    report = cwd / "maxrss.txt"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *command], cwd=cwd, env=env,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(report.read_text().split()[-1])


def clean(folder, patterns):
    for pattern in patterns:
        for p in folder.glob(pattern):
            p.unlink()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--without-gdal", action="store_true", help="for quick comparisons")
    args = parser.parse_args()
    build = args.build.resolve()
    kavrolt, floor = build / "bin" / "kavrolt", build / "bin" / "io_floor"

    data = build / "bench-data"
    make_data(data)
    sources = sorted(str(p) for p in data.glob("*/*.mem"))
    assert len(sources) == 196, len(sources)
    megabytes = sum(os.path.getsize(s) for s in sources) / 1e6

    work = build / "bench-work"
    dirs = {k: work / k for k in ("kavrolt", "gdal", "floor", "memory")}
    for d in dirs.values():
        d.mkdir(parents=True, exist_ok=True)
    write_list(dirs["kavrolt"] / "flist.txt", str(data), MESH)
    (dirs["gdal"] / "sources.txt").write_text("".join(s + "\n" for s in sources))

    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    # Each contender's outputs are removed before its run, outside the timing:
    # in real use the converter removes its tiles at the end of every run, so
    # it always creates them anew (rewriting a file whose pages are still being
    # written back would wait for the disk). Then everything pending is written
    # out, so that no run pays for the writes of the one before it.
    contenders = {
        "kavrolt": ("kavrolt -keep -f flist.txt", ["*.raw", "dm50.inf", "*.tmf", "*.bgl"],
                    [[str(kavrolt), "-keep", "-f", "flist.txt", "out.bgl"]]),
        "gdal": ("gdalbuildvrt + gdal_translate", ["mosaic.*"],
                 [["gdalbuildvrt", "-q", "-input_file_list", "sources.txt", "mosaic.vrt"],
                  ["gdal_translate", "-q", "-ot", "Int16", "-of", "ENVI", "mosaic.vrt",
                   "mosaic.envi"]]),
        "floor": ("I/O floor", ["*.out"], [[str(floor), *sources]]),
    }
    if args.without_gdal:
        del contenders["gdal"]

    def run_once(name):
        _, outputs, commands = contenders[name]
        clean(dirs[name], outputs)
        os.sync()
        runs = [timed(c, dirs[name], env) for c in commands]
        return sum(w for w, _ in runs), sum(c for _, c in runs)

    for name in contenders:  # warm the page cache and check the outputs once
        run_once(name)
    tiles = sorted(dirs["kavrolt"].glob("*.raw"))
    assert len(tiles) == 196 and all(t.stat().st_size == 80000 for t in tiles), len(tiles)
    assert "NumberOfSources = 196\n" in (dirs["kavrolt"] / "dm50.inf").read_text("latin-1")
    if "gdal" in contenders:
        vrt = (dirs["gdal"] / "mosaic.vrt").read_text()
        assert vrt.count("<SourceFilename") == 196, "GDAL did not read every source"
        assert (dirs["gdal"] / "mosaic.envi").stat().st_size == 2800 * 2800 * 2

    load_before = os.getloadavg()[0]
    times = {name: [] for name in contenders}
    names = list(contenders)
    for i in range(args.runs):  # each contender in turn goes first
        for name in names[i % len(names):] + names[:i % len(names)]:
            times[name].append(run_once(name))
    load_after = os.getloadavg()[0]

    # Peak memory against the number of sources: 49 and 196 files, and the
    # 196 named four times over.
    memory = {}
    for count, repeat in ((49, 1), (196, 1), (196, 4)):
        listed = sources[:count] * repeat
        (dirs["memory"] / "list.txt").write_text("".join(s + "\n" for s in listed))
        clean(dirs["memory"], ["*.raw"])
        memory[count * repeat] = peak_kib(
            [str(kavrolt), "-keep", "-f", "list.txt", "out.bgl"], dirs["memory"], env)

    wall = {name: statistics.median(w for w, _ in t) for name, t in times.items()}
    cpu = {name: statistics.median(c for _, c in t) for name, t in times.items()}
    print(f"{len(sources)} sources, {megabytes:.1f} MB; {args.runs} alternating runs each;"
          f" load average {load_before:.2f} before, {load_after:.2f} after")
    print(f"  {'':32s} {'wall, median':>14s} {'min':>8s} {'max':>8s} {'CPU, median':>13s}")
    for name, (label, _, _) in contenders.items():
        w = [x for x, _ in times[name]]
        print(f"  {label:32s} {wall[name] * 1000:11.1f} ms {min(w) * 1000:8.1f} "
              f"{max(w) * 1000:8.1f} {cpu[name] * 1000:10.1f} ms")
    if "gdal" in contenders:
        print(f"GDAL / kavrolt:  {wall['gdal'] / wall['kavrolt']:5.1f}x wall,"
              f" {cpu['gdal'] / cpu['kavrolt']:5.1f}x CPU   (target: at least 6)")
    print(f"kavrolt / floor: {wall['kavrolt'] / wall['floor']:5.2f}x wall,"
          f" {cpu['kavrolt'] / cpu['floor']:5.2f}x CPU   (target: at most 2)")
    print("kavrolt peak memory (maximum resident set size; target: at most 8 MiB, flat):")
    for count, kib in memory.items():
        print(f"  {count:4d} sources: {kib / 1024:5.2f} MiB")


if __name__ == "__main__":
    main()
