"""What several test modules use: sildowe's texts and runs, the control file
read back, sample GSI downloads, and programs found through the environment."""
import ctypes
import os
import re
from pathlib import Path

import pytest

from conftest import ON_WINDOWS_BUILD, program
from gmlfile import GROUND, INLAND, NO_VALUE, SEA, Dem, dashed, zip_bytes
from memfile import mem_bytes


# sildowe: its texts (Shift-JIS) and its runs.

def sj(text):
    return text.encode("shift_jis")


def lod_message(lod):
    return sj(f"LOD = {lod} でテレインシーナリを生成します。\n")


ASK = (sj("数値地図 50m メッシュのデータフォルダ名を入力してください。\n")
       + sj("CD-ROM のドライブが D ドライブならば D:\\data と入力してください。\n"))
MESH_FAILED = sj("BGL ファイルの生成に失敗\n")
FINISHED = sj("終了しました。Enter キーを押してください。\n")
LIST_LINE_END = b"\r\n" if ON_WINDOWS_BUILD else b"\n"


def sildowe(ws, *args, stdin=b"data\n\n", **kw):
    # The command interpreter finds kavrolt by its usual search.
    kavrolt_dir = Path(program("kavrolt")).parent
    r = ws.sildowe(*args, stdin=stdin, path_first=[kavrolt_dir], **kw)
    r.stderr = r.stderr.replace(b"\r\n", b"\n")
    return r


def sources_by_output(r):
    """For each converter run that reached tmf2bgl.exe: the tiles that
    resample.exe saw."""
    found, tiles = {}, None
    for name, args, raws in r.tools:
        if name == "resample.exe":
            tiles = set(raws)
        elif name == "tmf2bgl.exe":
            found[args[1].decode()] = tiles
    return found


def list_lines(ws):
    text = ws.path("flist.txt").read_bytes()
    assert text.endswith(LIST_LINE_END)
    lines = text[:-len(LIST_LINE_END)].split(LIST_LINE_END)
    assert all(b"\r" not in line and b"\n" not in line for line in lines)
    return [line.decode() for line in lines]


def write_meshes(ws, folder, codes):
    for code in codes:
        ws.write(f"{folder}/{code[:4]}/{code}.mem", mem_bytes(code))


# A folder of GSI downloads: every file side by side, no mesh folder.

def dem10b_name(code):
    return f"FG-GML-{dashed(code)}-DEM10B-20161001.xml"


def gml_bytes(code):
    """A DEM10B file of a secondary mesh, or a DEM5A file of a tertiary one,
    whose tuple list ends after a few cells."""
    return Dem(code, "DEM10B" if len(code) == 6 else "DEM5A", count=5).xml()


def dem10b_zip(code):
    return zip_bytes([(dem10b_name(code), gml_bytes(code))])


# kavrolt: its tool chain and the control file it leaves.

CHAIN = ["resample.exe", "tmfcompress.exe", "tmf2bgl.exe"]


def inf(ws):
    return ws.path("dm50.inf").read_bytes()


def sections(text):
    """The numbered source sections of a control file, as dicts."""
    found = []
    for block in re.findall(rb"; (.{20})\n\[Source(\d+)\]\n(.*?)\n\n", text, re.S):
        values = dict(line.split(b" = ", 1) for line in block[2].split(b"\n"))
        values = {k.strip().decode(): v for k, v in values.items()}
        values["name"], values["number"] = block[0], int(block[1])
        found.append(values)
    return found


def destination(text):
    return {k.decode(): float(v)
            for k, v in re.findall(rb"\n(\w+Lat|\w+Long) +=  ?(\S+)", text)}


# Programs beside the ones under test.

def tool(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set")
    return path


def file_holder():
    holder = Path(os.environ.get("TOOL_DOUBLES_DIR", "")) / "file_holder.exe"
    if not holder.exists():
        pytest.skip("file_holder.exe is built only for Windows")
    return holder


NODATA = "データなし"

# Tiny grids of made-up products that nest as the real ones do: the 10 m
# grid of the secondary mesh 5238-74 is 10 x 5 cells, a 5 m tertiary one
# 2 x 1 (20 x 10 over the secondary mesh: a 10 m cell holds 2 x 2 of 5 m).


def cells(pattern):
    """A cell function from a pattern of kinds, repeated over the grid:
    "v" a value (from the cell's place), "s" sea, "n" no data, "i" inland
    water, each of the last three without value."""
    def cell(column, row):
        kind = pattern[(row * 7 + column * 3) % len(pattern)]
        if kind == "v":
            return GROUND, f"{100 + row * 10 + column}.{(row + 2 * column) % 100:02d}"
        return {"s": SEA, "n": NODATA, "i": INLAND}[kind], NO_VALUE
    return cell


def ten(pattern="vvvvsvin", **kw):
    return Dem("523874", "DEM10B", cell=cells(pattern), columns=10, rows=5, **kw)


def five(code, pattern="vvnisvv", **kw):
    return Dem("523874" + code, "DEM5A", cell=cells(pattern), columns=2, rows=1, **kw)


# What a run leaves and says.

def snapshot(root):
    """Every entry under root: a file's bytes, a link's target, a folder."""
    found = {}
    for path in sorted(root.rglob("*")):
        name = path.relative_to(root).as_posix()
        if path.is_symlink():
            found[name] = ("link", os.readlink(path))
        elif path.is_dir():
            found[name] = ("folder",)
        else:
            found[name] = path.read_bytes()
    return found


def stderr_of(r):
    return r.stderr.replace(b"\r\n", b"\n")


def without_dac_override():
    """A preexec_fn under which a file of mode 000 may not be read, also when
    the suite runs as root (as CI does): root reads any file through its
    CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH capabilities, and a child with
    both taken out of its bounding set gets neither back when it starts the
    program (nor do the programs that it starts). Any other user is refused by
    the mode alone."""
    if os.geteuid() != 0:
        return None
    libc = ctypes.CDLL(None, use_errno=True)

    def apply():
        for capability in (1, 2):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH
            if libc.prctl(24, capability, 0, 0, 0) != 0:  # PR_CAPBSET_DROP
                raise OSError(ctypes.get_errno(), "prctl(PR_CAPBSET_DROP)")
    return apply
