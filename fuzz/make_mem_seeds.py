"""Writes the seed inputs of the .mem reader harness into the folder named on
the command line: real-layout files (about 200 KB each, so they are made here
rather than kept in the repository), each behind the harness's two-byte
filler count."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from memfile import mem_bytes  # noqa: E402

# The reader's buffer is 256 KB. The header line is 78 columns plus CR LF and
# a data line 1009 plus CR LF, so 4 * 39483 filler blanks put the CR of data
# line 103 on the buffer's last byte and its LF on the next buffer's first.
SPLIT_CR_LF = 39483


def seed(filler_quads, body):
    return struct.pack("<H", filler_quads) + body


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    plain = mem_bytes()
    signed = mem_bytes("523614", samples=lambda r, c: -9999 if (r + c) % 7 == 0 else (r * c) % 20000 - 1000,
                       line_end=b"\n")
    # A low coast: one sample in twelve a little below sea level (the
    # rounding's corner from -0.4 to -2.5 m), between land and sea.
    polders = mem_bytes("533935", samples=lambda r, c: -9999 if c < 20 else
                        -((r * 7 + c * 3) % 26) if (r * 5 + c) % 12 == 0 else (r + c) % 40)
    seeds = {
        "crlf": seed(0, plain),
        "polders": seed(0, polders),
        "lf_signed": seed(0, signed),
        "buffer_split_in_data": seed(20000, plain),
        "buffer_split_cr_lf": seed(SPLIT_CR_LF, plain),
        "buffer_split_lf": seed(30001, signed),
        "short_grid": seed(0, plain[: len(plain) // 2]),
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1])
