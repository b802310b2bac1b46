"""What kavrolt -preview costs: the preview of one primary mesh with its full
margin (the 196 .mem files of bench/throughput.py's "hills"), with the terrain
tools stubbed, against the floor of any PNG of that size: zlib at level 1 over
the image's raw pixels, timed here in the same run. Started by bench/run.

    preview_throughput.py BUILD_DIR [--runs N]

The cost of the preview is the median time of a run with -preview less that of
the same run without it; both take turns with the floor.
"""
import argparse
import os
import statistics
import sys
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from measure import clean, peak_kib, timed  # noqa: E402
from pngfile import read_png  # noqa: E402
from throughput import DATA_SETS, MESH, make_data, write_list  # noqa: E402

IMAGE_LIMIT = 2048 * 2048 * 4  # what the preview may add to the peak memory, with one tile
TILE = 80000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=7)
    args, _ = parser.parse_known_args()
    build = args.build.resolve()
    kavrolt = build / "bin" / "kavrolt"
    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"

    data = build / "bench-data" / "hills"
    make_data(data, DATA_SETS["hills"])
    work = build / "bench-work" / "preview"
    work.mkdir(parents=True, exist_ok=True)
    write_list(work / "flist.txt", str(data), MESH)
    outputs = ["*.raw", "dm50.inf", "*.tmf", "*.bgl", "p.png"]
    plain = [str(kavrolt), "-keep", "-f", "flist.txt", "out.bgl"]
    drawn = [str(kavrolt), "-keep", "-preview", "p.png", "-f", "flist.txt", "out.bgl"]

    def run(command):
        clean(work, outputs)
        os.sync()
        return timed(command, work, env)

    run(drawn)  # warm the page cache; the image gives the floor its pixels
    image = read_png((work / "p.png").read_bytes())
    pixels = b"".join(image.rows)
    png_size = (work / "p.png").stat().st_size

    def floor():
        start, cpu = time.perf_counter(), time.process_time()
        zlib.compress(pixels, 1)
        return time.perf_counter() - start, time.process_time() - cpu

    times = {"plain": [], "drawn": [], "floor": []}
    contenders = [("plain", lambda: run(plain)), ("drawn", lambda: run(drawn)), ("floor", floor)]
    load_before = os.getloadavg()[0]
    for i in range(args.runs):
        shift = i % len(contenders)
        for name, once in contenders[shift:] + contenders[:shift]:
            times[name].append(once())
    load_after = os.getloadavg()[0]
    wall = {k: statistics.median(w for w, _ in t) for k, t in times.items()}
    cpu = {k: statistics.median(c for _, c in t) for k, t in times.items()}

    clean(work, outputs)
    memory_plain = peak_kib(plain, work, env)
    clean(work, outputs)
    memory_drawn = peak_kib(drawn, work, env)

    cost_wall, cost_cpu = wall["drawn"] - wall["plain"], cpu["drawn"] - cpu["plain"]
    print(f"preview of {MESH} with its margin (196 .mem files, tools stubbed): {args.runs} runs"
          f" in turn; load average {load_before:.2f} before, {load_after:.2f} after")
    print(f"  image {image.width} x {image.height} pixels, {len(pixels) / 1e6:.1f} MB of raw"
          f" pixels, a PNG of {png_size / 1e6:.2f} MB")
    print(f"  {'':40s} {'wall, median':>14s} {'CPU, median':>13s}")
    for label, key in (("kavrolt -keep -f flist.txt", "plain"),
                       ("the same with -preview", "drawn"),
                       ("PNG floor (zlib level 1, raw pixels)", "floor")):
        print(f"  {label:40s} {wall[key] * 1000:11.1f} ms {cpu[key] * 1000:10.1f} ms")
    print(f"  {'the preview (difference)':40s} {cost_wall * 1000:11.1f} ms {cost_cpu * 1000:10.1f} ms")
    print(f"  preview / PNG floor: {cost_wall / wall['floor']:5.2f}x wall,"
          f" {cost_cpu / cpu['floor']:5.2f}x CPU   (target: at most 2.5)")
    growth = (memory_drawn - memory_plain) * 1024
    print(f"  peak memory: {memory_plain / 1024:.2f} MiB without, {memory_drawn / 1024:.2f} MiB"
          f" with the preview: {growth / 2**20:.2f} MiB more (target: at most"
          f" {(IMAGE_LIMIT + TILE) / 2**20:.2f} MiB, 2048 x 2048 x 4 bytes and one tile)")


if __name__ == "__main__":
    main()
