"""What kavrolt -geotiff costs, on the 16 DEM10B files of gsi_throughput.py
(1125 x 750 tiles), against the floor of the same work and against GDAL's COG
driver. Started by bench/run after the GSI part, which builds the programs
first.

    geotiff_throughput.py BUILD_DIR [--runs N] [--without-gdal] [--sets ...]
    (runs with "geotiff")

Taking turns:
  - kavrolt -keep -f list.txt out.bgl, with and without -geotiff G, at -j 1
    and at the default -j; the cost of the GeoTIFFs is the median time with
    less the median time without;
  - kavrolt -notools -geotiff G -f list.txt out.bgl, a GIS user's whole run
    (no tool, no RAW tile), against the 6.2 s that convert_fgd_dem took for
    the same 16 files on the machine of the issue (one uncompressed Float32
    mosaic, no overviews; not run here);
  - the floor (bench/geotiff_floor.c): the 16 tiles' Float32 heights as the
    run's GeoTIFFs hold them (the RAW tiles as Float32 with --without-gdal),
    every level (the full resolution and its 2 x 2 mean overviews) cut into
    256 x 256 blocks, through the floating-point predictor and compressed by
    libdeflate at level 6 as zlib streams, on one thread, without TIFF
    structure (and without the source codes, which -geotiff writes too);
  - GDAL's COG driver (gdal.Translate, Float32, no data -9999, DEFLATE,
    PREDICTOR=YES, which is 3 for floating point, 256 blocks, average
    overviews, level 6, every CPU), here in the benchmark's own process, from
    MEM datasets of the same heights, georeferenced as dm50.inf says, made
    before the timing (not with --without-gdal).
Then the files' sizes, ours against GDAL's, and kavrolt's peak memory with and
without -geotiff.

BUILD_DIR holds bin/kavrolt, bin/geotiff_floor, bin/stub/ (the terrain tools
as programs that exit 0) and tools/gsigen; the data is gsi_throughput.py's,
in BUILD_DIR/bench-gsi-data.
"""
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from gsi_throughput import TILE_BYTES, make_data  # noqa: E402
from helpers import sections  # noqa: E402
from measure import (  # noqa: E402
    alternate, bench_arguments, clean, make_once, peak_kib, print_table, timed)

# What the GeoTIFFs may add to the peak memory: 5 bytes a cell of the tile.
BYTES_A_CELL = 5
CELLS = 1125 * 750
# convert_fgd_dem over the same 16 files, as the issue measured it.
PEER_SECONDS = 6.2
# GDAL's libtiff hands LEVEL=6 to libdeflate as libdeflate's level 7: its
# blocks have, one by one, the sizes that libdeflate 7 gives the same bytes.
GDAL_OPTIONS = ["COMPRESS=DEFLATE", "PREDICTOR=YES", "BLOCKSIZE=256",
                "OVERVIEW_RESAMPLING=AVERAGE", "NUM_THREADS=ALL_CPUS", "LEVEL=6"]


def heights_of(tif, raw, without_gdal):
    """The tile's Float32 heights: those of its GeoTIFF, or its RAW whole
    metres without GDAL."""
    import numpy as np
    if without_gdal:
        return np.fromfile(raw, "<i2").astype(np.float32).reshape(750, 1125)
    from osgeo import gdal
    gdal.UseExceptions()
    dataset = gdal.Open(str(tif))  # held: a band dies with its dataset
    return dataset.GetRasterBand(1).ReadAsArray()


def gdal_tiles(tiles):
    """MEM datasets of the tiles: (name, dataset) each, the heights of the
    .f32 file, the georeference of its section, no data -9999."""
    from osgeo import gdal, osr
    import numpy as np
    gdal.UseExceptions()
    wgs84 = osr.SpatialReference()
    wgs84.ImportFromEPSG(4326)
    made = []
    for path, section in tiles:
        columns, rows = int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])
        heights = np.fromfile(path, "<f4").reshape(rows, columns)
        mem = gdal.GetDriverByName("MEM").Create("", columns, rows, 1, gdal.GDT_Float32)
        mem.SetGeoTransform((float(section["Lon"]), float(section["CellXdimensionDeg"]), 0.0,
                             float(section["Lat"]), 0.0, -float(section["CellYdimensionDeg"])))
        mem.SetSpatialRef(wgs84)
        band = mem.GetRasterBand(1)
        band.SetNoDataValue(-9999)
        band.WriteArray(heights)
        made.append((path.stem, mem))
    return made


def main():
    args = bench_arguments()
    if "geotiff" not in args.sets:
        return
    build = args.build.resolve()
    kavrolt, floor = str(build / "bin" / "kavrolt"), str(build / "bin" / "geotiff_floor")

    data = build / "bench-gsi-data"
    make_once(data, "GSI sample data", lambda folder: make_data(build, folder))
    sources = sorted(str(p) for p in data.glob("FG-GML-*-DEM10B-*.xml"))
    assert len(sources) == 16, len(sources)

    work = build / "bench-gsi-work" / "geotiff"
    dirs = {k: work / k for k in ("kavrolt", "tiles", "floor", "gdal")}
    for d in dirs.values():
        d.mkdir(parents=True, exist_ok=True)
    (dirs["kavrolt"] / "list.txt").write_text("".join(s + "\n" for s in sources))
    geotiffs = dirs["kavrolt"] / "G"

    env = dict(os.environ)
    env["PATH"] = str(build / "bin" / "stub") + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    outputs = ["*.raw", "dm50.inf", "*.tmf", "*.bgl", "G/*.tif", "G/*.vrt", "G/source/*.tif",
               "G/source/*.vrt"]
    threads = os.cpu_count()

    def command(jobs, with_geotiff):
        return ([kavrolt, "-keep"] + (["-j", "1"] if jobs == 1 else []) +
                (["-geotiff", "G"] if with_geotiff else []) + ["-f", "list.txt", "out.bgl"])

    def run(arguments):
        clean(dirs["kavrolt"], outputs)
        os.sync()
        return timed(arguments, dirs["kavrolt"], env)

    # Warms the page cache and leaves the tiles, their sections and our files.
    run(command(None, True))
    inf = (dirs["kavrolt"] / "dm50.inf").read_bytes()
    tiles = []
    for section in sections(inf):
        name = section["SourceFile"].strip(b'"').decode()
        raw = dirs["kavrolt"] / name
        assert raw.stat().st_size == TILE_BYTES, raw
        heights = heights_of(geotiffs / (name[:-4] + ".tif"), raw, args.without_gdal)
        f32 = dirs["tiles"] / (name[:-4] + ".f32")
        heights.astype("<f4").tofile(f32)
        tiles.append((f32, section))
    assert len(tiles) == 16, tiles
    ours = sorted(geotiffs.glob("*.tif"))
    assert len(ours) == 16, ours
    our_bytes = sum(p.stat().st_size for p in ours)

    floor_command = [floor, "-size", "1125", "750", "-level", "6", *(str(p) for p, _ in tiles)]

    def floor_once():
        clean(dirs["floor"], ["*.out"])
        os.sync()
        return timed(floor_command, dirs["floor"], env)

    labels = {"plain 1": "kavrolt -keep -j 1",
              "geotiff 1": "kavrolt -keep -j 1 -geotiff G",
              "plain": f"kavrolt -keep (-j {threads})",
              "geotiff": f"kavrolt -keep -geotiff G (-j {threads})",
              "notools": f"kavrolt -notools -geotiff G (-j {threads})",
              "floor": "floor, libdeflate 6, 1 thread"}
    once = {"plain 1": lambda: run(command(1, False)), "geotiff 1": lambda: run(command(1, True)),
            "plain": lambda: run(command(None, False)), "geotiff": lambda: run(command(None, True)),
            "notools": lambda: run([kavrolt, "-notools", "-geotiff", "G", "-f", "list.txt",
                                    "out.bgl"]),
            "floor": floor_once}

    gdal_bytes = None
    if not args.without_gdal:
        from osgeo import gdal
        mems = gdal_tiles(tiles)

        def gdal_once():
            clean(dirs["gdal"], ["*.tif"])
            os.sync()
            start, cpu = time.perf_counter(), time.process_time()
            for stem, mem in mems:
                gdal.Translate(str(dirs["gdal"] / f"{stem}.tif"), mem, format="COG",
                               creationOptions=GDAL_OPTIONS)
            return time.perf_counter() - start, time.process_time() - cpu

        gdal_once()  # and its files, to weigh
        gdal_files = sorted(dirs["gdal"].glob("*.tif"))
        gdal_bytes = sum(p.stat().st_size for p in gdal_files)
        one = gdal.Open(str(gdal_files[0]))  # held: a band dies with its dataset
        gdal_overviews = one.GetRasterBand(1).GetOverviewCount()
        one = None
        labels["gdal"] = "GDAL COG driver, from memory"
        once["gdal"] = gdal_once
    floor_once()  # warms the page cache of the tiles

    load_before = os.getloadavg()[0]
    times = alternate(list(labels), args.runs, lambda key: once[key]())
    load_after = os.getloadavg()[0]

    memory = {}
    for jobs in (1, None):
        for with_geotiff in (False, True):
            clean(dirs["kavrolt"], outputs)
            memory[jobs, with_geotiff] = peak_kib(command(jobs, with_geotiff), dirs["kavrolt"],
                                                  env)

    print(f"GeoTIFF of 16 DEM10B tiles (1125 x 750, tools stubbed): {args.runs} runs in turn;"
          f" load average {load_before:.2f} before, {load_after:.2f} after")
    by_label = print_table([(labels[key], times[key]) for key in labels])
    medians = {key: by_label[labels[key]] for key in labels}
    floor_wall, floor_cpu = medians["floor"]
    for jobs, plain, drawn in ((1, "plain 1", "geotiff 1"), (threads, "plain", "geotiff")):
        cost_wall = medians[drawn][0] - medians[plain][0]
        cost_cpu = medians[drawn][1] - medians[plain][1]
        print(f"  -geotiff at -j {jobs} (the difference): {cost_wall * 1000:.1f} ms wall,"
              f" {cost_cpu * 1000:.1f} ms CPU; / floor {cost_wall / floor_wall:5.2f}x wall,"
              f" {cost_cpu / floor_cpu:5.2f}x CPU   (target: at most 1.0)")
        if "gdal" in medians:
            print(f"    / GDAL {cost_wall / medians['gdal'][0]:5.2f}x wall"
                  "   (target: at most 0.5, twice as fast)")
    if "gdal" in medians:
        print(f"  GDAL / floor: {medians['gdal'][0] / floor_wall:5.2f}x wall,"
              f" {medians['gdal'][1] / floor_cpu:5.2f}x CPU")
    print(f"  convert_fgd_dem's {PEER_SECONDS} s / kavrolt -notools -geotiff:"
          f" {PEER_SECONDS / medians['notools'][0]:6.1f}x   (target: at least 25)")
    print(f"  files: ours {our_bytes / 1e6:.2f} MB", end="")
    if gdal_bytes:
        print(f", GDAL's {gdal_bytes / 1e6:.2f} MB ({gdal_overviews} overviews a tile);"
              f" ours / GDAL's {our_bytes / gdal_bytes:5.3f}   (target: at most 1.05)")
    else:
        print()
    print("  kavrolt peak memory (maximum resident set size):")
    for jobs in (1, None):
        without, with_ = memory[jobs, False], memory[jobs, True]
        count = 1 if jobs == 1 else threads
        more = (with_ - without) * 1024
        print(f"    -j {count}: {without / 1024:6.2f} MiB without, {with_ / 1024:6.2f} MiB with"
              f" -geotiff, {more / 2**20:5.2f} MiB more, {more / CELLS:4.2f} bytes a cell"
              f" (target: at most {BYTES_A_CELL})")


if __name__ == "__main__":
    main()
