"""kavrolt -geotiff FOLDER: every tile of the run as a Cloud Optimized GeoTIFF
and their mosaic (a GDAL VRT), read back with other readers than ours: GDAL's
Python bindings, GDAL's COG validator and libtiff's tiffinfo."""
import os
import random
import shutil
import subprocess

import pytest

from conftest import ON_WINDOWS_BUILD, file_size_limit, program
from gmlfile import (GROUND, INLAND, SEA, Dem, exact_metres, filled_heights, merged_cells,
                     whole_metres,
                     zip_bytes)
from helpers import CHAIN, dem10b_zip, five, inf, sections, snapshot, stderr_of, ten
from memfile import mem_bytes

gdal = pytest.importorskip("osgeo.gdal")
np = pytest.importorskip("numpy")
validate_cog = pytest.importorskip(
    "osgeo_utils.samples.validate_cloud_optimized_geotiff").validate
gdal.UseExceptions()


NO_DATA = -9999.0


def raw_samples(ws, section):
    name = section["SourceFile"].strip(b'"').decode()
    columns, rows = int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])
    return np.frombuffer(ws.path(name).read_bytes(), "<i2").reshape(rows, columns)


def halved_heights(a):
    """The next overview of heights as the data's rule says: the mean, in
    double, of the cells of each 2 x 2 (of what an odd edge leaves) that have
    a height, as Float32; no data where none has."""
    rows, columns = (a.shape[0] + 1) // 2, (a.shape[1] + 1) // 2
    total = np.zeros((rows, columns), np.float64)
    count = np.zeros((rows, columns), np.int64)
    for dy in (0, 1):
        for dx in (0, 1):
            part = a[dy::2, dx::2]
            has = part != NO_DATA
            total[:part.shape[0], :part.shape[1]] += np.where(has, part, 0)
            count[:part.shape[0], :part.shape[1]] += has
    mean = np.divide(total, count, out=np.full_like(total, NO_DATA), where=count > 0)
    return mean.astype(np.float32)


def halved_sources(a):
    return np.ascontiguousarray(a[::2, ::2])


def overview_sizes(columns, rows):
    sizes = []
    while max(columns, rows) > 256:
        columns, rows = (columns + 1) // 2, (rows + 1) // 2
        sizes.append((columns, rows))
    return sizes


def check_cog(path, section, data_type, no_data, predictor, full, halved):
    """Everything a GIS user relies on, against the expected full
    resolution and its section; returns the array read."""
    ds = gdal.Open(str(path))
    assert ds.GetDriver().ShortName == "GTiff" and ds.RasterCount == 1
    band = ds.GetRasterBand(1)
    assert gdal.GetDataTypeName(band.DataType) == data_type
    assert (ds.RasterXSize, ds.RasterYSize) == (full.shape[1], full.shape[0])
    read = band.ReadAsArray()
    assert read.dtype == full.dtype
    # Bit for bit: -0.0 is not 0.0 and no NaN passes for another.
    assert np.array_equal(read.view(np.uint8), full.view(np.uint8))
    assert band.GetNoDataValue() == no_data
    lon, lat = float(section["Lon"]), float(section["Lat"])
    cell_x, cell_y = float(section["CellXdimensionDeg"]), float(section["CellYdimensionDeg"])
    expected = (lon, cell_x, 0.0, lat, 0.0, -cell_y)
    assert all(abs(g - e) <= 1e-12 for g, e in zip(ds.GetGeoTransform(), expected)), \
        (ds.GetGeoTransform(), expected)
    srs = ds.GetSpatialRef()
    assert srs.IsGeographic() and srs.GetAuthorityName(None) == "EPSG"
    assert srs.GetAuthorityCode(None) == "4326"
    assert ds.GetMetadataItem("AREA_OR_POINT") == "Area"
    structure = ds.GetMetadata("IMAGE_STRUCTURE")
    assert structure.get("COMPRESSION") == "DEFLATE"
    assert structure.get("PREDICTOR", "1") == predictor
    assert band.GetBlockSize() == [256, 256]
    sizes = overview_sizes(full.shape[1], full.shape[0])
    assert band.GetOverviewCount() == len(sizes)
    level = full
    for i, size in enumerate(sizes):
        overview = band.GetOverview(i)
        assert (overview.XSize, overview.YSize) == size
        assert overview.GetBlockSize() == [256, 256]
        assert overview.GetNoDataValue() == no_data
        level = halved(level)
        assert np.array_equal(overview.ReadAsArray().view(np.uint8), level.view(np.uint8)), \
            f"overview {i}"
    warnings, errors, _ = validate_cog(str(path), full_check=True)
    assert (warnings, errors) == ([], [])
    ds = None
    if shutil.which("tiffinfo"):
        info = subprocess.run(["tiffinfo", str(path)], capture_output=True, text=True)
        assert info.returncode == 0, info.stderr
        assert "Compression Scheme: AdobeDeflate" in info.stdout
        assert "Tile Width: 256 Tile Length: 256" in info.stdout
        assert ("Sample Format: IEEE floating point" in info.stdout) == (data_type == "Float32")
        assert info.stdout.count("TIFF Directory at offset") == 1 + len(sizes)
        assert "Error" not in info.stderr
    return read


def check_geotiff(ws, path, section, code, heights=None, sources=None):
    """The tile's two GeoTIFFs: its heights (by default the tile's samples,
    every cell with a value) in `path`, and in source/ beside it their
    sources (by default `code`, the data's spacing in metres or 50 for .mem,
    where a cell has a height, 0 where not)."""
    if heights is None:
        heights = raw_samples(ws, section).astype(np.float32)
    check_cog(path, section, "Float32", NO_DATA, "3", heights, halved_heights)
    if sources is None:
        sources = np.where(heights != NO_DATA, code, 0).astype(np.uint8)
    check_cog(path.parent / "source" / path.name, section, "Byte", 0.0, "1", sources,
              halved_sources)


def thinned(values, dtype, columns, rows, step=1):
    a = np.array(values, dtype).reshape(rows, columns)
    return np.ascontiguousarray(a[:rows // step * step:step, :columns // step * step:step])


def exact_of(heights, columns, rows, step=1):
    """What a tile's GeoTIFF holds of `heights` (None where no value settles a
    cell), thinned as the tile is."""
    return thinned([NO_DATA if h is None else h for h in heights], np.float32, columns, rows, step)


def exact_of_group(pieces, step=1, metres=whole_metres):
    """A group's heights and sources as its GeoTIFFs hold them: the sea 0 m
    (254), inland water filled from its shore (255), each other height coded
    with the spacing of the piece that settled it, no data (0) elsewhere.
    Each height as `metres` makes it of its tuple's text."""
    columns, rows, heights, settled = merged_cells(pieces, metres)
    heights = [0 if s == SEA else h for h, s in zip(heights, settled)]
    codes = [0 if s is None else 254 if s == SEA else 255 if s == INLAND
             else int(s.spacing[:-1]) for s in settled]
    return (exact_of(heights, columns, rows, step),
            thinned(codes, np.uint8, columns, rows, step))


def lone_heights(dem):
    """A lone file's heights as its GeoTIFF holds them, each the Float32
    nearest its text, inland water filled from its shore."""
    heights = [None if c is None else exact_metres(c[1]) for c in dem.cells]
    waiting = {i for i, c in enumerate(dem.cells)
               if c is not None and c[0] == INLAND and heights[i] is None}
    return filled_heights(heights, waiting, dem.columns, dem.rows)


def mem_exact(samples, step=1):
    """A .mem grid's heights as its GeoTIFF holds them: each field's tenths
    over 10 as Float32 (which for these fields is the Float32 nearest the
    decimal), no data for -9999; thinned as the tile is."""
    values = [NO_DATA if v == -9999 else v / 10
              for r in range(200) for c in range(200) for v in [samples(r, c)]]
    return thinned(values, np.float32, 200, 200, step)


def default_mem_samples(r, c):
    return (r * 7 + c) % 3000  # memfile's


def tif_for(section):
    return section["SourceFile"].strip(b'"').decode()[:-4] + ".tif"


def convert(ws, *args):
    r = ws.kavrolt("-keep", *args)
    assert r.status == 0, r.stderr
    assert r.tool_names == CHAIN
    return sections(inf(ws))


def noise(seed, low, high):
    generator = random.Random(seed)
    return lambda column, row: (GROUND, f"{generator.randint(low, high)}.00")


@pytest.mark.parametrize("step", [1, 3])
def test_a_mem_tile(ws, step):
    # Tenths that no whole metre or Float32 sum gives, a hole of no data.
    def samples(r, c):
        return -9999 if 50 <= r < 60 and c < 40 else (r * 37 + c * 11) % 5000 - 300
    ws.write("533945.mem", mem_bytes("533945", samples=samples))
    (section,) = convert(ws, "-thinout", str(step), "-geotiff", "g", "out.bgl", "533945.mem")
    heights = mem_exact(samples, step)
    assert (heights == NO_DATA).any() and (heights % 1 != 0).any()
    check_geotiff(ws, ws.path("g", "533945.tif"), section, 50, heights)
    assert sorted(os.listdir(ws.path("g"))) == ["533945.tif", "out.vrt", "source"]
    assert sorted(os.listdir(ws.path("g", "source"))) == ["533945.tif", "out.vrt"]


def test_a_lone_gsi_file(ws):
    # A whole DEM10B grid (three overviews), heights from below the sea to
    # Fuji's, and odd sizes at every level.
    dem = Dem("533946", "DEM10B", cell=noise(1, -50, 3776))
    ws.write("533946.xml", dem.xml())
    (section,) = convert(ws, "-geotiff", "tiffs", "5339.bgl", "533946.xml")
    assert (int(section["NumOfCellsPerLine"]), int(section["NumOfLines"])) == (1125, 750)
    check_geotiff(ws, ws.path("tiffs", "533946.tif"), section, 10,
                  exact_of(lone_heights(dem), dem.columns, dem.rows))
    assert sorted(os.listdir(ws.path("tiffs"))) == ["5339.vrt", "533946.tif", "source"]
    assert sorted(os.listdir(ws.path("tiffs", "source"))) == ["5339.vrt", "533946.tif"]


def test_a_thinned_tile(ws):
    # The zip's file ends its tuples after 5 cells: the rest has no data.
    dem = Dem("533946", "DEM10B", cell=noise(2, -3, 900), columns=900, rows=600)
    ws.write("dl.zip", dem10b_zip("533947"))
    ws.write("a.xml", dem.xml())
    tiles = convert(ws, "-thinout", "3", "-geotiff", "g/", "out.bgl", "a.xml", "dl.zip")
    assert [int(s["NumOfCellsPerLine"]) for s in tiles] == [300, 375]
    short = Dem("533947", "DEM10B", count=5)
    for section, d in zip(tiles, [dem, short]):
        check_geotiff(ws, ws.path("g", tif_for(section)), section, 10,
                      exact_of(lone_heights(d), d.columns, d.rows, 3))


@pytest.mark.parametrize("step", [1, 3])
def test_a_group(ws, step):
    pieces = [ten(date="2016-10-01"), five("90"), five("95", "svvvi", count=1)]
    for p in pieces:
        ws.write(p.file_name(), p.xml())
    (section,) = convert(ws, "-thinout", str(step), "-geotiff", "g", "out.bgl",
                         *[p.file_name() for p in pieces])
    heights, sources = exact_of_group(pieces, step, metres=exact_metres)
    # Every kind of cell is there: 5 m and 10 m values, sea, filled inland
    # water, nothing; heights between whole metres.
    assert set(np.unique(sources)) == {0, 5, 10, 254, 255}
    assert (heights % 1 != 0).any()
    check_geotiff(ws, ws.path("g", tif_for(section)), section, None, heights, sources)


@pytest.mark.parametrize("zipped", [False, True], ids=["file", "zip"])
def test_a_lone_file_with_sea_no_data_and_inland_water(ws, zipped):
    dem = ten("vvsnivvvi")
    ws.write("a.xml", dem.xml())
    ws.write("a.zip", zip_bytes([(dem.file_name(), dem.xml())]))
    (section,) = convert(ws, "-geotiff", "g", "out.bgl", "a.zip" if zipped else "a.xml")
    heights, sources = exact_of_group([dem], metres=exact_metres)
    assert (heights % 1 != 0).any()
    assert set(np.unique(sources)) == {0, 10, 254, 255}
    check_geotiff(ws, ws.path("g", tif_for(section)), section, None, heights, sources)


def value_at(path, lat, lon):
    ds = gdal.Open(str(path))
    west, cell_x, _, north, _, cell_y = ds.GetGeoTransform()
    x, y = int((lon - west) / cell_x), int((lat - north) / cell_y)
    return float(ds.GetRasterBand(1).ReadAsArray(x, y, 1, 1)[0, 0])


def centre(section):
    lat, lon = float(section["Lat"]), float(section["Lon"])
    return (lat - int(section["NumOfLines"]) * float(section["CellYdimensionDeg"]) / 2,
            lon + int(section["NumOfCellsPerLine"]) * float(section["CellXdimensionDeg"]) / 2)


@pytest.mark.parametrize("finer_first", [True, False])
def test_the_mosaic_shows_the_finest_tile(ws, finer_first):
    # A 50 m mesh at 100 m with a 5 m tertiary mesh of it at -2 m, and the
    # mesh to its east at 300 m.
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: 1000))
    ws.write("533946.mem", mem_bytes("533946", samples=lambda r, c: 3000))
    ws.write("5m.xml", Dem("53394500", "DEM5A", cell=lambda c, r: (GROUND, "-2.00")).xml())
    sources = ["5m.xml", "533945.mem", "533946.mem"]
    if not finer_first:
        sources = sources[1:] + sources[:1]
    tiles = convert(ws, "-geotiff", "g", "out.bgl", *sources)
    by_name = {tif_for(s): s for s in tiles}
    five_m, mem, east = by_name["5m.tif"], by_name["533945.tif"], by_name["533946.tif"]
    mosaic = ws.path("g", "out.vrt")
    text = mosaic.read_text()
    assert "<SourceFilename relativeToVRT=\"1\">5m.tif</SourceFilename>" in text
    ds = gdal.Open(str(mosaic))
    assert ds.GetSpatialRef().GetAuthorityCode(None) == "4326"
    _, cell_x, _, _, _, cell_y = ds.GetGeoTransform()
    assert cell_x == pytest.approx(float(five_m["CellXdimensionDeg"]), rel=1e-12)
    assert -cell_y == pytest.approx(float(five_m["CellYdimensionDeg"]), rel=1e-12)
    assert value_at(mosaic, *centre(five_m)) == -2
    lat, lon = centre(mem)
    assert value_at(mosaic, lat + 0.02, lon + 0.03) == 100  # outside the 5 m mesh
    assert value_at(mosaic, *centre(east)) == 300
    ds = None
    codes = ws.path("g", "source", "out.vrt")
    assert value_at(codes, *centre(five_m)) == 5
    assert value_at(codes, lat + 0.02, lon + 0.03) == 50
    assert value_at(codes, *centre(east)) == 50


def test_what_no_tile_covers_has_no_data_in_both_mosaics(ws):
    # Two meshes with one between them that no source covers.
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: 1000))
    ws.write("533947.mem", mem_bytes("533947", samples=lambda r, c: 3000))
    west, east = convert(ws, "-geotiff", "g", "out.bgl", "533945.mem", "533947.mem")
    lat, lon = centre(west)
    _, east_lon = centre(east)
    between = (lat, (lon + east_lon) / 2)
    for name, data_type, no_data, inside in [("out.vrt", "Float32", -9999, 300),
                                             ("source/out.vrt", "Byte", 0, 50)]:
        path = ws.path("g", name)
        ds = gdal.Open(str(path))
        band = ds.GetRasterBand(1)
        assert gdal.GetDataTypeName(band.DataType) == data_type
        assert band.GetNoDataValue() == no_data
        ds = None
        assert value_at(path, *between) == no_data
        assert value_at(path, *centre(east)) == inside


def test_a_later_failure_leaves_the_finished_geotiffs_whole(ws):
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: 1000 + r))
    # A file whose head the look takes, cut off in its tuple list.
    whole = Dem("533946", "DEM10B").xml()
    ws.write("b.xml", whole[:len(whole) * 3 // 5])
    (section,) = convert(ws, "-geotiff", "whole", "out.bgl", "533945.mem")
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "533945.mem", "b.xml")
    assert r.status == 1 and stderr_of(r).endswith(b"]\ninvalid dem file : b.xml (ends before "
                                                   b"startPoint)\n"), r.stderr
    assert r.tools == []
    # The first tile's files were done before the second source was read;
    # the mosaics, which need every tile, are not written.
    for name in ["533945.tif", "source/533945.tif"]:
        assert ws.path("g", name).read_bytes() == ws.path("whole", name).read_bytes()
    assert sorted(os.listdir(ws.path("g"))) == ["533945.tif", "source"]
    assert sorted(os.listdir(ws.path("g", "source"))) == ["533945.tif"]


def test_at_equal_spacing_the_later_section_lies_on_top(ws):
    ws.write("a/533945.mem", mem_bytes("533945", samples=lambda r, c: 1000))
    ws.write("b/533945.mem", mem_bytes("533945", samples=lambda r, c: 2000))
    first, later = convert(ws, "-geotiff", "g", "out.bgl", "a/533945.mem", "b/533945.mem")
    assert sorted(os.listdir(ws.path("g"))) == ["533945.tif", "533945~2.tif", "out.vrt", "source"]
    assert value_at(ws.path("g", "out.vrt"), *centre(later)) == 200


def test_files_are_replaced_whole_and_nothing_else_is_touched(ws):
    ws.write("533945.mem", mem_bytes("533945"))
    ws.write("g/533945.tif", b"an older GeoTIFF")
    ws.write("g/533945.tmp", b"a file of the user's")  # the first name tried for the new file
    ws.write("g/out.vrt", b"an older mosaic")
    ws.write("g/other.tif", b"the user's")
    (section,) = convert(ws, "-geotiff", "g", "out.bgl", "533945.mem")
    check_geotiff(ws, ws.path("g", "533945.tif"), section, 50, mem_exact(default_mem_samples))
    assert ws.path("g", "out.vrt").read_text().startswith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VRTDataset")
    assert ws.path("g", "533945.tmp").read_bytes() == b"a file of the user's"
    assert ws.path("g", "other.tif").read_bytes() == b"the user's"
    assert sorted(os.listdir(ws.path("g"))) == ["533945.tif", "533945.tmp", "other.tif", "out.vrt",
                                                "source"]


def test_the_run_without_the_option_is_unchanged(ws):
    ws.write("533945.mem", mem_bytes("533945"))
    plain = ws.kavrolt("-keep", "out.bgl", "533945.mem")
    plain_inf, plain_files = inf(ws), ws.listing()
    written = ws.kavrolt("-keep", "-geotiff", "g", "out.bgl", "533945.mem")
    assert (written.status, written.stderr, written.tools) == (plain.status, plain.stderr,
                                                               plain.tools)
    assert inf(ws) == plain_inf and ws.listing() == sorted(plain_files + ["g"])


@pytest.mark.parametrize("args", [["-keep", "-geotiff"], ["-geotiff", "out.bgl"]])
def test_geotiff_without_a_folder_is_an_argument_error(ws, args):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt(*args)
    assert (r.status, stderr_of(r)) == (1, b"argument error\n")
    assert ws.listing() == ["533945.mem"] and r.tools == []


@pytest.mark.parametrize("folder", ["g", "no/g"], ids=["a file", "no parent"])
def test_a_folder_that_cannot_be_made_is_refused_before_anything_is_written(ws, folder):
    ws.write("533945.mem", mem_bytes())
    ws.write("g", b"a file of the user's")
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", folder, "out.bgl", "533945.mem")
    assert (r.status, stderr_of(r)) == (1, b"can't open file : " + folder.encode() + b"\n")
    assert r.tools == [] and snapshot(ws.dir) == before


# A GeoTIFF or the mosaic that is a source (read by its bytes, whatever its
# name) or the list would be lost before the tools run.
@pytest.mark.parametrize("args, refused", [
    (["g/dl.tif"], "g/dl.tif"),
    (["-f", "g/out.vrt"], "g/out.vrt"),
], ids=["a source", "the list"])
def test_a_geotiff_name_that_is_a_source_or_the_list_is_refused(ws, args, refused):
    ws.write("g/dl.tif", dem10b_zip("533947"))
    ws.write("dl.zip", dem10b_zip("533946"))
    ws.write("g/out.vrt", b"dl.zip\n")
    before = snapshot(ws.dir)
    options = args if args[0] == "-f" else []
    r = ws.kavrolt("-geotiff", "g", *options, "out.bgl", *args[len(options):])
    # The folder and the name joined with the system's separator.
    refused = refused.replace("/", "\\" if ON_WINDOWS_BUILD else "/")
    assert (r.status, stderr_of(r)) == (
        1, b"invalid geotiff file name : " + refused.encode() + b"\n")
    assert r.tools == [] and snapshot(ws.dir) == before


def test_a_source_in_the_source_folder_is_refused_as_one_in_the_folder(ws):
    ws.write("g/source/dl.tif", dem10b_zip("533947"))
    before = snapshot(ws.dir)
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "g/source/dl.tif")
    named = "g\\source\\dl.tif" if ON_WINDOWS_BUILD else "g/source/dl.tif"
    assert (r.status, stderr_of(r)) == (1, f"invalid geotiff file name : {named}\n".encode())
    assert r.tools == [] and snapshot(ws.dir) == before


@pytest.mark.skipif(ON_WINDOWS_BUILD or os.name != "posix", reason="hard links of POSIX")
def test_a_geotiff_name_that_is_a_source_by_another_name_is_refused(ws):
    ws.write("dl.zip", dem10b_zip("533947"))
    ws.path("g").mkdir()
    os.link(ws.path("dl.zip"), ws.path("g", "dl.tif"))
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "dl.zip")
    assert (r.status, stderr_of(r)) == (1, b"invalid geotiff file name : g/dl.tif\n")
    assert ws.path("dl.zip").read_bytes() == dem10b_zip("533947")


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="needs a POSIX file-size limit")
def test_a_full_disk_leaves_no_part_of_a_file_and_runs_no_tool(ws):
    # Heights of no pattern: the GeoTIFF with its overview takes more room
    # than the tile, which the limit lets through.
    ws.write("a.xml", Dem("533946", "DEM10B", cell=noise(3, -9000, 30000), columns=600,
                          rows=600).xml())
    ws.write("g/a.tif", b"an older GeoTIFF")
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "a.xml", preexec_fn=file_size_limit(800000))
    assert r.status == 1 and stderr_of(r).endswith(b"]\ncan't write file : g/a.tif\n"), r.stderr
    assert r.tools == []
    # The source folder that the run made, with nothing in it, goes again.
    assert sorted(os.listdir(ws.path("g"))) == ["a.tif"]
    assert ws.path("g", "a.tif").read_bytes() == b"an older GeoTIFF"


def read_whole(path):
    """A raster's samples and where its cells lie: (array, west, north,
    cell width, cell height)."""
    ds = gdal.Open(str(path))
    west, cell_x, _, north, _, cell_y = ds.GetGeoTransform()
    samples = ds.GetRasterBand(1).ReadAsArray()
    return samples, west, north, cell_x, -cell_y


def cells_at(raster, lats, lons):
    """Each point's cell of the raster: (column, row, inside)."""
    samples, west, north, cell_x, cell_y = raster
    columns = np.floor((lons - west) / cell_x).astype(np.int64)
    rows = np.floor((north - lats) / cell_y).astype(np.int64)
    inside = (columns >= 0) & (columns < samples.shape[1]) & (rows >= 0) & (rows < samples.shape[0])
    return columns, rows, inside


def compare_at_random_points(mosaic, tiles, count=20000, seed=4):
    """At random points of the mosaic where one of `tiles` lies, the mosaic's
    cell holds what that tile's cell holds; the number of points compared."""
    samples = mosaic[0]
    generator = np.random.default_rng(seed)
    west, north = mosaic[1], mosaic[2]
    east, south = west + samples.shape[1] * mosaic[3], north - samples.shape[0] * mosaic[4]
    lons, lats = generator.uniform(west, east, count), generator.uniform(south, north, count)
    columns, rows, _ = cells_at(mosaic, lats, lons)
    compared = 0
    for tile in tiles:
        tile_columns, tile_rows, inside = cells_at(tile, lats, lons)
        expected = tile[0][tile_rows[inside], tile_columns[inside]]
        got = samples[rows[inside], columns[inside]]
        assert np.array_equal(got, expected), int(np.count_nonzero(got != expected))
        compared += int(np.count_nonzero(inside))
    return compared


def test_the_mosaic_reads_gsi_tiles_beside_a_mem_tile_cell_for_cell(ws):
    # The .mem tile's corner is datum-shifted off the GSI grid; the two 10 m
    # meshes lie over it and to its east, every cell a height of its own.
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: (r * 211 + c * 7) % 30000))
    ws.write("a.xml", Dem("533945", "DEM10B", cell=noise(5, -50, 3776)).xml())
    ws.write("b.xml", Dem("533946", "DEM10B", cell=noise(6, -50, 3776)).xml())
    tiles = convert(ws, "-geotiff", "g", "out.bgl", "533945.mem", "a.xml", "b.xml")
    assert sorted(tif_for(s) for s in tiles) == ["533945.tif", "a.tif", "b.tif"]
    mosaic = read_whole(ws.path("g", "out.vrt"))
    gsi = [read_whole(ws.path("g", name)) for name in ("a.tif", "b.tif")]
    assert (mosaic[3], mosaic[4]) == (gsi[0][3], gsi[0][4])
    assert compare_at_random_points(mosaic, gsi) > 10000
    # The .mem tile reaches beyond the GSI mesh under it (its shift): that
    # strip is in the mosaic, resampled.
    mem = read_whole(ws.path("g", "533945.tif"))
    assert mosaic[1] <= mem[1] and mosaic[2] >= mem[2]


def test_a_mem_tile_alone_keeps_its_own_grid(ws):
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: (r * 211 + c * 7) % 30000))
    convert(ws, "-geotiff", "g", "out.bgl", "533945.mem")
    mosaic, mem = read_whole(ws.path("g", "out.vrt")), read_whole(ws.path("g", "533945.tif"))
    assert mosaic[1:] == mem[1:] and np.array_equal(mosaic[0], mem[0])


# Names the mosaic must spell in UTF-8 whatever the code page's bytes, and
# the ANSI code pages that cannot spell them at all.
NAMES = {" lead": [], "é1": ["932"], "a&b;c": [], "表1": ["1252"]}


@pytest.mark.parametrize("stem", NAMES)
def test_the_mosaic_finds_tiles_of_every_name(ws, stem):
    if os.environ.get("KAVROLT_ANSI_CODE_PAGE", "") in NAMES[stem]:
        pytest.skip("the code page cannot spell the name")
    ws.write(stem + ".mem", mem_bytes("533945", samples=lambda r, c: 1234))
    convert(ws, "-geotiff", "g", "out.bgl", stem + ".mem")
    assert sorted(os.listdir(ws.path("g"))) == sorted([stem + ".tif", "out.vrt", "source"])
    assert sorted(os.listdir(ws.path("g", "source"))) == sorted([stem + ".tif", "out.vrt"])
    mosaic = ws.path("g", "out.vrt")
    assert value_at(mosaic, 35.7, 139.68) == np.float32(123.4)  # 1234 tenths
    assert value_at(ws.path("g", "source", "out.vrt"), 35.7, 139.68) == 50
    if shutil.which("gdalinfo"):
        info = subprocess.run(["gdalinfo", "-checksum", str(mosaic)], capture_output=True,
                              text=True)
        assert info.returncode == 0 and "ERROR" not in info.stderr, info.stderr
        assert "Size is 200, 200" in info.stdout


@pytest.mark.skipif(ON_WINDOWS_BUILD or os.name != "posix", reason="names of POSIX bytes")
def test_a_tile_name_that_is_not_utf8_is_refused_before_anything_is_written(ws):
    name = b"\xe9t\xe9.mem"  # "été" in code page 1252
    ws.write(os.fsdecode(name), mem_bytes("533945"))
    before = snapshot(ws.dir)
    r = ws.run(program("kavrolt"), "-geotiff", "g", "out.bgl", name)
    assert (r.status, stderr_of(r)) == (1, b"invalid geotiff file name : g/\xe9t\xe9.tif\n")
    assert r.tools == [] and snapshot(ws.dir) == before


def test_a_run_without_a_tile_writes_no_mosaic(ws):
    ws.write("g/other.tif", b"the user's")
    r = ws.kavrolt("-geotiff", "g", "out.bgl", "x*.mem")
    assert r.status == 0 and r.tool_names == CHAIN, r.stderr
    assert sorted(os.listdir(ws.path("g"))) == ["other.tif", "source"]
    assert os.listdir(ws.path("g", "source")) == []
