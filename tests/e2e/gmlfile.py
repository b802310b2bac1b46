"""Fixture GSI DEM files (JPGIS GML) and their zips, in the layout of the GSI
download service: one file per secondary mesh (DEM10B, 1125 x 750 cells) or
per tertiary mesh (DEM5A, 225 x 150 cells), a zip per secondary mesh."""
import io
import zipfile


def mesh_edges(code):
    """South, west, north, east in degrees of a secondary ("533945") or
    tertiary ("53394507") mesh code."""
    south = int(code[0:2]) / 1.5 + int(code[4]) / 12
    west = 100 + int(code[2:4]) + int(code[5]) / 8
    height, width = 1 / 12, 1 / 8
    if len(code) == 8:
        height, width = height / 10, width / 10
        south += int(code[6]) * height
        west += int(code[7]) * width
    return south, west, south + height, west + width


def cut9(value):
    """The upper corner as the GSI writes it: cut, not rounded, to 9 decimals."""
    whole, _, decimals = f"{value:.12f}".partition(".")
    return f"{whole}.{decimals[:9]}"


def gml_bytes(code, heights=(100.0,)):
    """A DEM10B file of a secondary mesh code or a DEM5A file of a tertiary
    one, UTF-8 with CR LF line ends; `heights` are the first cells from the
    north-west corner, the list ends after them."""
    if len(code) == 6:
        kind, columns, rows = "10mメッシュ（標高）", 1125, 750
    else:
        kind, columns, rows = "5mメッシュ（標高）", 225, 150
    south, west, north, east = mesh_edges(code)
    tuples = "".join(f"地表面,{h:.2f}\n" for h in heights)
    text = f"""<?xml version="1.0" encoding="UTF-8"?>
<Dataset xsi:schemaLocation="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd"
\txmlns:gml="http://www.opengis.net/gml/3.2"
\txmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
\txmlns:xlink="http://www.w3.org/1999/xlink"
\txmlns="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema"
\tgml:id="Dataset1">
\t<gml:description>基盤地図情報メタデータ ID=fmdid:15-3101</gml:description>
\t<gml:name>基盤地図情報ダウンロードデータ（GML版）</gml:name>
\t<DEM gml:id="DEM001">
\t\t<fid>fgoid:10-00100-15-60101-{code}</fid>
\t\t<type>{kind}</type>
\t\t<mesh>{code}</mesh>
\t\t<coverage gml:id="DEM001-3">
\t\t\t<gml:boundedBy>
\t\t\t\t<gml:Envelope srsName="fguuid:jgd2011.bl">
\t\t\t\t\t<gml:lowerCorner>{south:.9f} {west:.9f}</gml:lowerCorner>
\t\t\t\t\t<gml:upperCorner>{cut9(north)} {cut9(east)}</gml:upperCorner>
\t\t\t\t</gml:Envelope>
\t\t\t</gml:boundedBy>
\t\t\t<gml:gridDomain>
\t\t\t\t<gml:Grid dimension="2" gml:id="DEM001-4">
\t\t\t\t\t<gml:limits>
\t\t\t\t\t\t<gml:GridEnvelope>
\t\t\t\t\t\t\t<gml:low>0 0</gml:low>
\t\t\t\t\t\t\t<gml:high>{columns - 1} {rows - 1}</gml:high>
\t\t\t\t\t\t</gml:GridEnvelope>
\t\t\t\t\t</gml:limits>
\t\t\t\t\t<gml:axisLabels>x y</gml:axisLabels>
\t\t\t\t</gml:Grid>
\t\t\t</gml:gridDomain>
\t\t\t<gml:rangeSet>
\t\t\t\t<gml:DataBlock>
\t\t\t\t\t<gml:rangeParameters>
\t\t\t\t\t\t<gml:QuantityList uom="DEM構成点"></gml:QuantityList>
\t\t\t\t\t</gml:rangeParameters>
<gml:tupleList>
{tuples}</gml:tupleList>
\t\t\t\t</gml:DataBlock>
\t\t\t</gml:rangeSet>
\t\t\t<gml:coverageFunction>
\t\t\t\t<gml:GridFunction>
\t\t\t\t\t<gml:sequenceRule order="+x-y">Linear</gml:sequenceRule>
\t\t\t\t\t<gml:startPoint>0 0</gml:startPoint>
\t\t\t\t</gml:GridFunction>
\t\t\t</gml:coverageFunction>
\t\t</coverage>
\t</DEM>
</Dataset>
"""
    return text.replace("\n", "\r\n").encode("utf-8")


def zip_bytes(members):
    """A zip of {member name: bytes}, deflated, in the given order."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            z.writestr(name, data)
    return out.getvalue()


def dem10b_name(code):
    return f"FG-GML-{code[:4]}-{code[4:6]}-DEM10B-20161001.xml"


def dem5a_name(code):
    return f"FG-GML-{code[:4]}-{code[4:6]}-{code[6:8]}-DEM5A-20161001.xml"


def dem10b_zip(code):
    """The zip of one secondary mesh's DEM10B file."""
    return zip_bytes({dem10b_name(code): gml_bytes(code)})


def dem5a_zip(code, tertiary=("00", "55", "99")):
    """The zip of a secondary mesh's DEM5A files, only those of the listed
    tertiary meshes (row from the south, column from the west)."""
    return zip_bytes({dem5a_name(code + t): gml_bytes(code + t) for t in tertiary})
