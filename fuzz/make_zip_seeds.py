"""Writes the seed inputs of the zip reader harness into fuzz/seeds/zip_reader
(or the folder named on the command line). Archives come from Python's
zipfile, a writer other than the project's own, behind the harness's mode byte
0; member lists for its model writer behind mode byte 1."""
import io
import struct
import sys
import zipfile
from pathlib import Path

TEXT = "".join(f"\t\t\t\u5730\u8868\u9762,{100 + i * 37 % 900}.{i % 100:02d}\r\n" for i in range(40))


def archive(members, unseekable=False):
    """members: (name, text, compression). Written to a stream that cannot
    seek, zipfile adds data descriptors."""
    raw = io.BytesIO()
    stream = raw
    if unseekable:
        class Forward(io.RawIOBase):
            def writable(self):
                return True

            def write(self, b):
                return raw.write(b)
        stream = Forward()
    with zipfile.ZipFile(stream, "w") as z:
        for name, text, compression in members:
            info = zipfile.ZipInfo(name, date_time=(2016, 10, 1, 0, 0, 0))
            info.compress_type = compression
            with z.open(info, "w") as member:
                member.write(text.encode("utf-8"))
    return b"\x00" + raw.getvalue()


def model(members):
    """members: (choices, name, data) as the harness reads them."""
    out = b"\x01"
    for choices, name, data in members:
        out += struct.pack("<BBH", choices, len(name), len(data)) + name + data
    return out


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    seeds = {
        "deflated": archive([("FG-GML-5339-45-00-DEM5A-20161001.xml", TEXT, zipfile.ZIP_DEFLATED)]),
        "stored_and_deflated": archive([("a.xml", TEXT[:200], zipfile.ZIP_STORED),
                                        ("b.xml", TEXT, zipfile.ZIP_DEFLATED)]),
        "descriptors": archive([("a.xml", TEXT, zipfile.ZIP_DEFLATED),
                                ("b.txt", "notes", zipfile.ZIP_STORED)], unseekable=True),
        "empty_archive": archive([]),
        "model": model([(0x61, b"a.xml", TEXT.encode("utf-8")[:300]),
                        (0x02, b"b.xml", b"stored"),
                        (0x93, b"", b"")]),
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent / "seeds" / "zip_reader")
