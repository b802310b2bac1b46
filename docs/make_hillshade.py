"""The README's hillshade, before and after exact heights: one GSI file through
kavrolt -keep -notools -geotiff, its RAW tile (whole metres, what the terrain
tools get) and its GeoTIFF (the Float32 of each tuple) each shaded by GDAL's
gdaldem hillshade (sun from the north-west at 45 degrees, no exaggeration),
side by side, each cell 3 x 3 pixels; and the share of cells whose slope is
exactly 0 in each.

    /usr/bin/python3 docs/make_hillshade.py KAVROLT GSI_FILE OUT.png
"""
import glob
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def band(path):
    dataset = gdal.Open(str(path))  # held: a band dies with its dataset
    return dataset.GetRasterBand(1).ReadAsArray()


def main():
    kavrolt, source, out = (str(Path(a).resolve()) for a in sys.argv[1:4])
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        subprocess.run([kavrolt, "-keep", "-notools", "-geotiff", "g", "out.bgl", source],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        (tif,) = (work / "g").glob("*.tif")
        exact = gdal.Open(str(tif))
        whole = np.fromfile(glob.glob(str(work / "*.raw"))[0], "<i2").reshape(
            exact.RasterYSize, exact.RasterXSize)
        made = gdal.GetDriverByName("GTiff").Create(str(work / "whole.tif"), exact.RasterXSize,
                                                    exact.RasterYSize, 1, gdal.GDT_Int16)
        made.SetGeoTransform(exact.GetGeoTransform())
        made.SetProjection(exact.GetProjection())
        made.GetRasterBand(1).WriteArray(whole)
        made = None
        shades = []
        for name, heights in (("whole metres", work / "whole.tif"), ("exact", tif)):
            options = {"scale": 111120, "computeEdges": True}
            gdal.DEMProcessing(str(work / "shade.tif"), str(heights), "hillshade",
                               options=gdal.DEMProcessingOptions(zFactor=1, **options))
            gdal.DEMProcessing(str(work / "slope.tif"), str(heights), "slope",
                               options=gdal.DEMProcessingOptions(**options))
            shades.append(band(work / "shade.tif"))
            flat = np.mean(band(work / "slope.tif") == 0)
            print(f"{name}: {100 * flat:.1f} % of the cells with a slope of exactly 0")
        gap = np.full((shades[0].shape[0], 6), 255, np.uint8)
        image = np.kron(np.hstack([shades[0], gap, shades[1]]).astype(np.uint8),
                        np.ones((3, 3), np.uint8))
        memory = gdal.GetDriverByName("MEM").Create("", image.shape[1], image.shape[0], 1,
                                                    gdal.GDT_Byte)
        memory.GetRasterBand(1).WriteArray(image)
        gdal.GetDriverByName("PNG").CreateCopy(str(out), memory)


if __name__ == "__main__":
    main()
