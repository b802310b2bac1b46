"""kavrolt -preview: the tiles drawn as a PNG image before the tools run."""
import math
import os

import pytest

from conftest import ON_WINDOWS_BUILD, file_size_limit
from gmlfile import GROUND, Dem
from helpers import CHAIN, inf, sections
from memfile import mem_bytes
from pngfile import read_png

SEA_LEVEL, BELOW_SEA_LEVEL, NO_TILE = (200, 225, 255), (0, 140, 140), (255, 0, 255)


def colour_class(rgb):
    return {SEA_LEVEL: "0 m", BELOW_SEA_LEVEL: "below 0 m", NO_TILE: "no tile"}.get(rgb, "land")


def tile_edges(ws):
    """(north, south, west, east) of each tile, as its section declares it."""
    edges = []
    for s in sections(inf(ws)):
        north, west = float(s["Lat"]), float(s["Lon"])
        edges.append((north, north - int(s["NumOfLines"]) * float(s["CellYdimensionDeg"]),
                      west, west + int(s["NumOfCellsPerLine"]) * float(s["CellXdimensionDeg"])))
    return edges


def expected_size(north, south, west, east):
    across = (east - west) * math.cos(math.radians((north + south) / 2))
    down = north - south
    if across >= down:
        return 2048, max(1, round(2048 * down / across))
    return max(1, round(2048 * across / down)), 2048


def box(edges):
    return (max(e[0] for e in edges), min(e[1] for e in edges),
            min(e[2] for e in edges), max(e[3] for e in edges))


def at(image, area, lat, lon):
    """The class of the pixel whose square holds (lat, lon)."""
    north, south, west, east = area
    x = int((lon - west) / (east - west) * image.width)
    y = int((north - lat) / (north - south) * image.height)
    return colour_class(image.pixel(x, y))


def quadrants(top_left, top_right, bottom_left, bottom_right):
    """Samples (tenths of a metre) of a .mem grid, one value a quarter."""
    def sample(r, c):
        return ((top_left, top_right), (bottom_left, bottom_right))[r >= 100][c >= 100]
    return sample


def test_size_and_aspect_follow_the_tiles(ws):
    for code in ("533945", "533946"):  # side by side
        ws.write(f"{code}.mem", mem_bytes(code))
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "*.mem")
    assert r.status == 0, r.stderr
    image = read_png(ws.path("p.png").read_bytes())
    width, height = expected_size(*box(tile_edges(ws)))
    assert image.width == 2048 and abs(image.height - height) <= 1
    # 15' of longitude by 5' of latitude at 36 N: about 2.4 times as wide as high.
    assert 2.3 < image.width / image.height < 2.5


@pytest.mark.parametrize("range_, size", [
    # Inside the tiles: the range alone, twice as high as wide in degrees.
    (("35.75", "35.7", "139.7", "139.675"), None),
    # Beside them: the range, all "no tile".
    (("40.1", "40", "141.1", "141"), "no tile"),
])
def test_range_cuts_the_area(ws, range_, size):
    ws.write("533945.mem", mem_bytes("533945", samples=lambda r, c: 1000))
    r = ws.kavrolt("-range", *range_, "-preview", "p.png", "out.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    image = read_png(ws.path("p.png").read_bytes())
    north, south, east, west = map(float, range_)
    assert (image.width, image.height) == expected_size(north, south, west, east)
    classes = {colour_class(image.pixel(x, y)) for x, y in [
        (image.width // 2, image.height // 2), (image.width // 4, image.height // 4)]}
    assert classes == {size or "land"}


def test_colour_classes_at_chosen_points(ws):
    # 533945 and its north-eastern neighbour 533956: the other two quarters of
    # their bounding box have no tile. In 533945: land to the north-west, 0 m
    # to the north-east, below 0 m to the south-west, no data (0 m) to the
    # south-east.
    ws.write("533945.mem", mem_bytes("533945", samples=quadrants(2345, 0, -50, -9999)))
    ws.write("533956.mem", mem_bytes("533956", samples=lambda r, c: 4000))
    r = ws.kavrolt("-preview", "P.PNG", "out.bgl", "533945.mem", "533956.mem")
    assert r.status == 0, r.stderr
    image = read_png(ws.path("P.PNG").read_bytes())
    area = box(tile_edges(ws))
    (north, south, west, east), _ = tile_edges(ws)
    q = lambda f, g: (north - f * (north - south), west + g * (east - west))
    found = {
        "533945 north-west": at(image, area, *q(0.25, 0.25)),
        "533945 north-east": at(image, area, *q(0.25, 0.75)),
        "533945 south-west": at(image, area, *q(0.75, 0.25)),
        "533945 south-east": at(image, area, *q(0.75, 0.75)),
        "533956": at(image, area, north + 0.04, east + 0.06),
        "533955, none": at(image, area, north + 0.04, west + 0.06),
        "533946, none": at(image, area, south + 0.04, east + 0.06),
    }
    assert found == {
        "533945 north-west": "land", "533945 north-east": "0 m",
        "533945 south-west": "below 0 m", "533945 south-east": "0 m",
        "533956": "land", "533955, none": "no tile", "533946, none": "no tile"}


@pytest.mark.parametrize("finer_first", [True, False])
def test_the_finest_tile_shows_whatever_its_place(ws, finer_first):
    # The same secondary mesh in 10 m data at -3 m and as a .mem file at 0 m.
    dem = Dem("533945", "DEM10B", cell=lambda column, row: (GROUND, "-3.00"))
    ws.write("10m.xml", dem.xml())
    ws.write("50m.mem", mem_bytes("533945", samples=lambda r, c: 0))
    order = ("10m.xml", "50m.mem") if finer_first else ("50m.mem", "10m.xml")
    r = ws.kavrolt("-preview", "p.png", "out.bgl", *order)
    assert r.status == 0, r.stderr
    image = read_png(ws.path("p.png").read_bytes())
    assert colour_class(image.pixel(image.width // 2, image.height // 2)) == "below 0 m"


def test_without_the_option_nothing_changes(ws):
    ws.write("533945.mem", mem_bytes())
    plain = ws.kavrolt("-keep", "out.bgl", "533945.mem")
    plain_inf, plain_tile, plain_files = inf(ws), ws.path("533945.raw").read_bytes(), ws.listing()
    drawn = ws.kavrolt("-keep", "-preview", "p.png", "out.bgl", "533945.mem")
    assert (drawn.status, drawn.stderr, drawn.tools) == (plain.status, plain.stderr, plain.tools)
    assert (inf(ws), ws.path("533945.raw").read_bytes()) == (plain_inf, plain_tile)
    assert ws.listing() == sorted(plain_files + ["p.png"])


@pytest.mark.parametrize("name", ["p.png.bak", "p", "png", "x.raw", "dm50.inf", "p.png ", ""])
def test_a_name_that_is_no_png_name_is_refused_before_anything_is_written(ws, name):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-preview", name, "out.bgl", "533945.mem")
    assert (r.status, r.stderr.replace(b"\r\n", b"\n")) == (
        1, b"invalid preview file name : " + name.encode() + b"\n")
    assert ws.listing() == ["533945.mem"] and r.tools == []


def failed_before_the_tools(ws, r, message):
    assert r.status == 1
    assert r.stderr.replace(b"\r\n", b"\n").endswith(message), r.stderr
    assert r.tools == []
    assert not [n for n in ws.listing() if n.endswith(".tmp")]


def test_a_folder_of_that_name_stops_the_run(ws):
    ws.write("533945.mem", mem_bytes())
    ws.path("p.png").mkdir()
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "533945.mem")
    failed_before_the_tools(ws, r, b"\ncan't open file : p.png\n")
    assert ws.path("p.png").is_dir() and not any(ws.path("p.png").iterdir())


def test_a_missing_folder_stops_the_run(ws):
    ws.write("533945.mem", mem_bytes())
    r = ws.kavrolt("-preview", "no/p.png", "out.bgl", "533945.mem")
    failed_before_the_tools(ws, r, b"\ncan't open file : no/p.png\n")


@pytest.mark.skipif(ON_WINDOWS_BUILD, reason="needs a POSIX file-size limit")
def test_a_full_disk_leaves_no_part_of_an_image(ws):
    ws.write("533945.mem", mem_bytes())  # an image of some 160 kB
    ws.write("p.png", b"the image of an earlier run")
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "533945.mem",
                   preexec_fn=file_size_limit(100000))
    failed_before_the_tools(ws, r, b"]\ncan't write file : p.png\n")
    assert ws.path("p.png").read_bytes() == b"the image of an earlier run"


def test_the_image_replaces_a_file_and_leaves_its_neighbours(ws):
    ws.write("533945.mem", mem_bytes())
    ws.write("p.png", b"older")
    ws.write("p.tmp", b"a file of the user's")  # the first name tried for the image's new file
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    assert read_png(ws.path("p.png").read_bytes()).width == 2048
    assert ws.path("p.tmp").read_bytes() == b"a file of the user's"
    assert not [n for n in ws.listing() if n.endswith(".tmp") and n != "p.tmp"]
    assert [name for name, _, _ in r.tools] == CHAIN


@pytest.mark.skipif(ON_WINDOWS_BUILD or os.name != "posix", reason="symbolic links of POSIX")
def test_a_link_of_that_name_is_replaced_not_written_through(ws, tmp_path):
    ws.write("533945.mem", mem_bytes())
    target = tmp_path / "elsewhere.png"
    target.write_bytes(b"not ours")
    ws.path("p.png").symlink_to(target)
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "533945.mem")
    assert r.status == 0, r.stderr
    assert not ws.path("p.png").is_symlink() and target.read_bytes() == b"not ours"


def test_two_sources_of_one_tile_name_show_each_its_own_tile(ws):
    # Two sources of one tile name get two tiles (533945.raw, 533945~2.raw):
    # the .mem file's land around the 5 m tile of its south-western tertiary
    # mesh, below sea level.
    ws.write("a/533945.mem", mem_bytes("533945", samples=lambda r, c: 500))
    ws.write("b/533945.xml", Dem("53394500", "DEM5A", cell=lambda c, r: (GROUND, "-2.00")).xml())
    r = ws.kavrolt("-preview", "p.png", "out.bgl", "a/533945.mem", "b/533945.xml")
    assert r.status == 0, r.stderr
    image = read_png(ws.path("p.png").read_bytes())
    (north, south, west, east), (n5, s5, w5, e5) = tile_edges(ws)
    area = box(tile_edges(ws))
    assert at(image, area, (north + south) / 2, (west + east) / 2) == "land"
    assert at(image, area, (n5 + s5) / 2, (w5 + e5) / 2) == "below 0 m"
