"""The GeoTIFFs of real GSI files, each cell bit for bit against a reading of
the files here, independent of kavrolt's: the tuples taken from the text with
regular expressions, placed, merged and filled by the rule of gmlfile.py.

The files are the GSI's own, which the project does not ship: the folder named
by KAVROLT_GSI_SAMPLES, else ../shared/gsi beside the project's folder. Without
them the tests are skipped."""
import copy
import io
import os
import re
import zipfile
from pathlib import Path

import pytest

from gmlfile import Dem, exact_metres
from helpers import inf, sections
from test_geotiff import check_geotiff, exact_of_group, tif_for

SAMPLES = Path(os.environ.get("KAVROLT_GSI_SAMPLES",
                              Path(__file__).resolve().parents[3] / "shared" / "gsi"))

PRODUCT_OF_SPACING = {"10m": "DEM10B", "5m": "DEM5A", "1m": "DEM1A"}


def read_gml(text):
    """A Dem of the file's own cells, as its text gives them."""
    def one(pattern):
        match = re.search(pattern, text, re.S)
        assert match, pattern
        return match.group(1).strip()
    code = one(r"<mesh>(.*?)</mesh>")
    spacing = one(r"<type>(\d+m)").strip()
    high_x, high_y = (int(v) for v in one(r"<gml:high>(.*?)</gml:high>").split())
    start_x, start_y = (int(v) for v in one(r"<gml:startPoint>(.*?)</gml:startPoint>").split())
    tuples = [tuple(t.split(",", 1)) for t in one(r"<gml:tupleList>(.*?)</gml:tupleList>").split()]
    columns, rows = high_x + 1, high_y + 1
    first = start_y * columns + start_x
    return Dem(code, PRODUCT_OF_SPACING[spacing],
               cell=lambda c, r: tuples[r * columns + c - first], start=(start_x, start_y),
               count=len(tuples), columns=columns, rows=rows)


def samples(pattern):
    found = sorted(SAMPLES.glob(pattern)) if SAMPLES.is_dir() else []
    if not found:
        pytest.skip(f"no GSI sample {pattern} in {SAMPLES}")
    return found


def convert(ws, source):
    """The run of a GIS user, its tiles and dm50.inf kept: no tool is started."""
    r = ws.kavrolt("-keep", "-notools", "-geotiff", "g", "out.bgl", str(source))
    assert r.status == 0, r.stderr
    assert r.tool_names == []
    return sections(inf(ws))


def text_of(data):
    return data.decode("utf-8-sig")


@pytest.mark.parametrize("pattern", ["*-DEM10B-*.xml", "*-DEM5A-*.xml", "*-DEM1A-*.xml"])
def test_a_real_file(ws, pattern):
    for path in samples(pattern):
        dem = read_gml(text_of(path.read_bytes()))
        (section,) = convert(ws, path)
        # A lone file's tile is its own mesh's: the rule read over it alone.
        alone = copy.copy(dem)
        alone.code = dem.code[:6]
        heights, sources = exact_of_group([alone], metres=exact_metres)
        check_geotiff(ws, ws.path("g", tif_for(section)), section, None, heights, sources)


@pytest.mark.parametrize("pattern", ["*-DEM10B.zip", "*-DEM5B.zip"])
def test_a_real_zip(ws, pattern):
    for path in samples(pattern):
        with zipfile.ZipFile(io.BytesIO(path.read_bytes())) as z:
            pieces = [read_gml(text_of(z.read(n))) for n in z.namelist() if n.endswith(".xml")]
        (section,) = convert(ws, path)
        heights, sources = exact_of_group(pieces, metres=exact_metres)
        check_geotiff(ws, ws.path("g", tif_for(section)), section, None, heights, sources)
