"""Fixture GSI DEM files (JPGIS GML, in the layout of the GSI's own), zips of
them, and the tile that kavrolt is expected to make of them."""
import io
import struct
import zipfile
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

GROUND, INLAND, SEA = "地表面", "内水面", "海水面"
NO_VALUE = "-9999."

# product: <type> text, mesh digits, columns, rows
PRODUCTS = {
    "DEM10B": ("10mメッシュ（標高）", 6, 1125, 750),
    "DEM5A": ("5mメッシュ（標高）", 8, 225, 150),
    "DEM1A": ("1mメッシュ（標高）", 8, 1125, 750),
}


def mesh_edges(code):
    """(south, west, north, east) of a secondary or tertiary mesh code: 30"
    steps of latitude and 45" steps of longitude, one division each."""
    south = 80 * int(code[0:2]) + 10 * int(code[4])
    west = 80 * (100 + int(code[2:4])) + 10 * int(code[5])
    span = 10
    if len(code) == 8:
        south, west, span = south + int(code[6]), west + int(code[7]), 1
    return south / 120, west / 80, (south + span) / 120, (west + span) / 80


def dashed(code):
    return "-".join([code[:4]] + [code[i:i + 2] for i in range(4, len(code), 2)])


def degrees_text(value):
    """As the GSI writes a corner: cut to 9 decimals, no trailing zeros."""
    text = str(Decimal(value).quantize(Decimal("1e-9"), rounding=ROUND_DOWN))
    return text.rstrip("0").rstrip(".")


def default_cell(column, row):
    return GROUND, f"{(row * 7 + column * 3) % 4000}.{(column + 3 * row) % 100:02d}"


class Dem:
    """One DEM file's content: `cell(column, row)` gives (TYPE, VALUE text)
    for the `count` cells from `start` (x, y) on; the others have no tuple."""

    def __init__(self, code="52387400", product="DEM5A", cell=default_cell, start=(0, 0),
                 count=None, columns=None, rows=None, date=None):
        self.date = date  # devDate's timePosition, YYYY-MM-DD; None: no devDate
        self.type_text, digits, self.columns, self.rows = PRODUCTS[product]
        self.columns, self.rows = columns or self.columns, rows or self.rows
        assert len(code) == digits
        self.code, self.spacing = code, self.type_text.split("m")[0] + "m"
        self.start = start
        first = start[1] * self.columns + start[0]
        cells = self.columns * self.rows
        count = cells - first if count is None else count
        self.cells = [None] * cells
        for i in range(first, first + count):
            self.cells[i] = cell(i % self.columns, i // self.columns)

    @property
    def edges(self):
        return mesh_edges(self.code)

    @property
    def map_name(self):
        return f"FG-GML-{dashed(self.code)} {self.spacing}".encode().ljust(20)

    def file_name(self):
        return f"FG-GML-{dashed(self.code)}-DEM-20240101.xml"

    def xml(self, encoding="utf-8", bom=False, line_end="\r\n", **parts):
        """The file's bytes. `parts` replaces a piece of the layout by its key:
        declaration, type, mesh, envelope, lower, upper, high, tuples, rule, start."""
        south, west, north, east = self.edges
        tuples = [c for c in self.cells if c is not None]
        declared = "Shift_JIS" if encoding == "shift_jis" else "UTF-8"
        p = {
            "declaration": f'<?xml version="1.0" encoding="{declared}"?>',
            "date": "" if self.date is None else (
                f'<devDate gml:id="DEM001-2">\n\t\t\t<gml:timePosition>{self.date}'
                '</gml:timePosition>\n\t\t</devDate>'),
            "type": f"<type>{self.type_text}</type>",
            "mesh": f"<mesh>{self.code}</mesh>",
            "envelope": '<gml:Envelope srsName="fguuid:jgd2011.bl">',
            "lower": f"{degrees_text(south)} {degrees_text(west)}",
            "upper": f"{degrees_text(north)} {degrees_text(east)}",
            "high": f"{self.columns - 1} {self.rows - 1}",
            "tuples": "".join(f"{t},{v}\n" for t, v in tuples),
            "rule": '<gml:sequenceRule order="+x-y">Linear</gml:sequenceRule>',
            "start": f"<gml:startPoint>{self.start[0]} {self.start[1]}</gml:startPoint>",
        }
        p.update(parts)
        text = f"""{p["declaration"]}

<Dataset xsi:schemaLocation="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd"
\txmlns:gml="http://www.opengis.net/gml/3.2"
\txmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
\txmlns="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema"
\tgml:id="Dataset1">
\t<gml:description>基盤地図情報メタデータ ID=fmdid:15-3101</gml:description>
\t<gml:name>基盤地図情報ダウンロードデータ（GML版）</gml:name>
\t<DEM gml:id="DEM001">
\t\t<fid>fgoid:10-00100-15-60101-{self.code}</fid>
\t\t{p["date"]}
\t\t{p["type"]}
\t\t{p["mesh"]}
\t\t<coverage gml:id="DEM001-3">
\t\t\t<gml:boundedBy>
\t\t\t\t{p["envelope"]}
\t\t\t\t\t<gml:lowerCorner>{p["lower"]}</gml:lowerCorner>
\t\t\t\t\t<gml:upperCorner>{p["upper"]}</gml:upperCorner>
\t\t\t\t</gml:Envelope>
\t\t\t</gml:boundedBy>
\t\t\t<gml:gridDomain>
\t\t\t\t<gml:Grid dimension="2" gml:id="DEM001-4">
\t\t\t\t\t<gml:limits>
\t\t\t\t\t\t<gml:GridEnvelope>
\t\t\t\t\t\t\t<gml:low>0 0</gml:low>
\t\t\t\t\t\t\t<gml:high>{p["high"]}</gml:high>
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
{p["tuples"]}</gml:tupleList>

\t\t\t\t</gml:DataBlock>
\t\t\t</gml:rangeSet>
\t\t\t<gml:coverageFunction>
\t\t\t\t<gml:GridFunction>
\t\t\t\t\t{p["rule"]}
\t\t\t\t\t{p["start"]}
\t\t\t\t</gml:GridFunction>
\t\t\t</gml:coverageFunction>
\t\t</coverage>
\t</DEM>
</Dataset>
"""
        data = text.replace("\n", line_end).encode(encoding)
        return b"\xef\xbb\xbf" + data if bom else data

    def tile(self, step=1):
        return tile_of(self.cells, self.columns, self.rows, step)


class SecondaryMesh:
    """The tile of a zip of tertiary DEM files: each at its place in their
    secondary mesh, the places of absent ones without value."""

    def __init__(self, members):
        first = members[0]
        self.code, self.spacing = first.code[:6], first.spacing
        self.columns, self.rows = 10 * first.columns, 10 * first.rows
        self.cells = [None] * (self.columns * self.rows)
        for m in members:
            s, t = int(m.code[6]), int(m.code[7])
            for i, c in enumerate(m.cells):
                row, column = (9 - s) * m.rows + i // m.columns, t * m.columns + i % m.columns
                self.cells[row * self.columns + column] = c

    edges = Dem.edges
    map_name = Dem.map_name
    tile = Dem.tile


def whole_metres(value):
    """Nearest metre, halves away from zero; None for no value."""
    d = Decimal(value)
    return None if d <= -9999 else int(d.quantize(Decimal(1), rounding=ROUND_HALF_UP))


def exact_metres(value):
    """The Float32 nearest the decimal text (as a Python float); None for no
    value. The texts have at most two decimals: the hundredths over 100 in
    double, then to Float32, is the nearest."""
    d = Decimal(value)
    if d <= -9999:
        return None
    hundredths = int(d * 100)
    return struct.unpack("<f", struct.pack("<f", hundredths / 100))[0]


def tile_of(cells, columns, rows, step=1):
    """The RAW tile: heights with inland water filled layer by layer from the
    first neighbour (north, west, east, south) that had a value when the round
    began; 0 without value; every step-th row and column."""
    heights = [None if c is None else whole_metres(c[1]) for c in cells]
    waiting = {i for i, c in enumerate(cells) if c is not None and c[0] == INLAND
               and heights[i] is None}
    return filled_tile(heights, waiting, columns, rows, step)


def merged_heights(pieces):
    """The heights of a group of DEM files (listed in this order), read cell
    by cell as the rule says (merged_cells). Returns (columns, rows, heights),
    None where no value settles a cell."""
    columns, rows, heights, _ = merged_cells(pieces)
    return columns, rows, heights


def merged_cells(pieces, metres=whole_metres):
    """A group of DEM files (listed in this order) read cell by cell as the
    rule says: the merged grid covers the secondary mesh at the finest grid;
    each cell asks the pieces, finest first, then the newest, then the first
    listed, about their cell that holds its centre: a value settles it, a sea
    tuple without value settles it at 0 m, anything else asks the next.
    Unsettled cells whose first tuple is inland water are filled. Returns
    (columns, rows, heights, settled): heights None where no value settles a
    cell; settled per cell the Dem whose value settled it, SEA, INLAND for a
    cell filled from its shore, or None."""
    def over_mesh(d):  # the piece's grid over its secondary mesh, and its place
        if len(d.code) == 8:
            s, t = int(d.code[6]), int(d.code[7])
            return 10 * d.columns, 10 * d.rows, (9 - s) * d.rows, t * d.columns
        return d.columns, d.rows, 0, 0

    columns = max(over_mesh(d)[0] for d in pieces)
    rows = max(over_mesh(d)[1] for d in pieces)
    order = list(pieces)
    order.sort(key=lambda d: d.date or "", reverse=True)  # stable: listing order stays
    order.sort(key=lambda d: over_mesh(d)[0] * over_mesh(d)[1], reverse=True)
    maps = []
    for d in order:
        per_c, per_r, row0, column0 = over_mesh(d)
        cols = [((2 * c + 1) * per_c) // (2 * columns) - column0 for c in range(columns)]
        rws = [((2 * r + 1) * per_r) // (2 * rows) - row0 for r in range(rows)]
        maps.append((d, [x if 0 <= x < d.columns else None for x in cols],
                     [y if 0 <= y < d.rows else None for y in rws]))
    heights, waiting = [None] * (columns * rows), set()
    settled = [None] * (columns * rows)
    for r in range(rows):
        for c in range(columns):
            first = None
            for d, cols, rws in maps:
                x, y = cols[c], rws[r]
                cell = None if x is None or y is None else d.cells[y * d.columns + x]
                if cell is None:
                    continue
                value = metres(cell[1])
                if value is not None:
                    heights[r * columns + c] = value
                    settled[r * columns + c] = d
                    break
                if cell[0] == SEA:  # 0 m, and no height for the fill
                    settled[r * columns + c] = SEA
                    break
                first = first or cell[0]
            else:
                if first == INLAND:
                    waiting.add(r * columns + c)
    filled = filled_heights(heights, waiting, columns, rows)
    for i in waiting:
        if filled[i] is not None:
            settled[i] = INLAND
    return columns, rows, filled, settled


def merged_tile(pieces, step=1):
    """The tile of a group of DEM files (listed in this order), read cell by
    cell as the rule says (merged_heights). Returns (columns, rows, tile
    bytes)."""
    columns, rows, heights = merged_heights(pieces)
    return columns, rows, thinned_tile(heights, columns, rows, step)


def filled_tile(heights, waiting, columns, rows, step=1):
    """The tile of heights (None without value) whose `waiting` cells are
    inland water to fill."""
    return thinned_tile(filled_heights(heights, waiting, columns, rows), columns, rows, step)


def thinned_tile(heights, columns, rows, step):
    samples = [heights[r * columns + c] or 0
               for r in range(0, rows // step * step, step)
               for c in range(0, columns // step * step, step)]
    return struct.pack(f"<{len(samples)}h", *samples)


def filled_heights(heights, waiting, columns, rows):
    """The heights (None without value) with the `waiting` cells of inland
    water filled; None where no shore reaches."""
    heights = list(heights)
    giving = [h is not None for h in heights]

    def neighbours(i):
        row, column = divmod(i, columns)
        return ([i - columns] if row > 0 else []) + ([i - 1] if column > 0 else []) + \
               ([i + 1] if column + 1 < columns else []) + ([i + columns] if row + 1 < rows else [])

    candidates = set(waiting)
    while candidates:
        taken = {}
        for i in candidates:
            for n in neighbours(i):
                if giving[n]:
                    taken[i] = heights[n]
                    break
        for i, h in taken.items():
            heights[i] = h
            giving[i] = True
        waiting -= taken.keys()
        candidates = {n for i in taken for n in neighbours(i) if n in waiting}
    return heights


def zip_bytes(members, compression=zipfile.ZIP_DEFLATED):
    """A zip of (name, bytes) members, in that order; the same bytes at every
    call (a member's time is a fixed one, not the clock's), so that a test may
    make a zip again to compare with the one it wrote."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(2016, 10, 1, 0, 0, 0))
            info.compress_type = compression
            info.external_attr = 0o600 << 16
            z.writestr(info, data)
    return out.getvalue()
