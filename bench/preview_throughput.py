"""What kavrolt -preview costs: the preview of one primary mesh with its full
margin (the 196 .mem files of bench/throughput.py's "hills"), with the terrain
tools stubbed, against the floor of any PNG of that size: zlib at level 1 over
the image's raw pixels, timed here in the same run. Started by bench/run.

    preview_throughput.py BUILD_DIR [--runs N] [--sets ...]   (runs with "hills")

The cost of the preview is the median time of a run with -preview less that of
the same run without it; both take turns with the floor.
"""
import os
import sys
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from measure import alternate, bench_arguments, clean, make_once, peak_kib, print_table, timed  # noqa: E402,E501
from pngfile import read_png  # noqa: E402
from throughput import DATA_SETS, MESH, make_data, write_list  # noqa: E402

IMAGE_LIMIT = 2048 * 2048 * 4  # what the preview may add to the peak memory, with one tile
TILE = 80000


def main():
    args = bench_arguments()
    if "hills" not in args.sets:
        return
    build = args.build.resolve()
    kavrolt = build / "bin" / "kavrolt"
    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"

    data = build / "bench-data" / "hills"
    make_once(data, "sample data", lambda folder: make_data(folder, DATA_SETS["hills"]))
    work = build / "bench-work" / "preview"
    work.mkdir(parents=True, exist_ok=True)
    write_list(build, work / "flist.txt", data, MESH)
    outputs = ["*.raw", "dm50.inf", "*.tmf", "*.bgl", "p.png"]
    plain = [str(kavrolt), "-keep", "-f", "flist.txt", "out.bgl"]
    drawn = [str(kavrolt), "-keep", "-preview", "p.png", "-f", "flist.txt", "out.bgl"]

    def run(command):
        clean(work, outputs)
        os.sync()
        return timed(command, work, env)

    run(drawn)  # warms the page cache; the image gives the floor its pixels
    image = read_png((work / "p.png").read_bytes())
    pixels = b"".join(image.rows)
    png_size = (work / "p.png").stat().st_size

    def floor():
        start, cpu = time.perf_counter(), time.process_time()
        zlib.compress(pixels, 1)
        return time.perf_counter() - start, time.process_time() - cpu

    labels = {"plain": "kavrolt -keep -f flist.txt", "drawn": "the same with -preview",
              "floor": "zlib level 1 over the pixels"}
    once = {"plain": lambda: run(plain), "drawn": lambda: run(drawn), "floor": floor}
    load_before = os.getloadavg()[0]
    times = alternate(list(labels), args.runs, lambda key: once[key]())
    load_after = os.getloadavg()[0]

    clean(work, outputs)
    memory_plain = peak_kib(plain, work, env)
    clean(work, outputs)
    memory_drawn = peak_kib(drawn, work, env)

    print(f"preview of {MESH} with its margin (196 .mem files, tools stubbed): {args.runs} runs"
          f" in turn; load average {load_before:.2f} before, {load_after:.2f} after")
    print(f"  image {image.width} x {image.height} pixels, {len(pixels) / 1e6:.1f} MB of raw"
          f" pixels, a PNG of {png_size / 1e6:.2f} MB")
    medians = print_table([(labels[key], times[key]) for key in labels])
    (plain_wall, plain_cpu), (drawn_wall, drawn_cpu), (floor_wall, floor_cpu) = (
        medians[labels[key]] for key in ("plain", "drawn", "floor"))
    cost_wall, cost_cpu = drawn_wall - plain_wall, drawn_cpu - plain_cpu
    print(f"  the preview (the difference): {cost_wall * 1000:.1f} ms wall,"
          f" {cost_cpu * 1000:.1f} ms CPU")
    print(f"  preview / PNG floor: {cost_wall / floor_wall:5.2f}x wall,"
          f" {cost_cpu / floor_cpu:5.2f}x CPU   (target: at most 2.5)")
    growth = (memory_drawn - memory_plain) * 1024
    print(f"  peak memory: {memory_plain / 1024:.2f} MiB without, {memory_drawn / 1024:.2f} MiB"
          f" with the preview, {growth / 2**20:.2f} MiB more (target: at most"
          f" {(IMAGE_LIMIT + TILE) / 2**20:.2f} MiB, 2048 x 2048 x 4 bytes and one tile)")


if __name__ == "__main__":
    main()
