"""Fixture .mem files in the record layout of the 50 m grid data set."""

def dms(degrees, minutes, seconds=0):
    """A DDDMMSS field of seven digits."""
    return f"{degrees:03d}{minutes:02d}{seconds:02d}"


def corners_of(code):
    """Tokyo-datum corners of a secondary mesh code such as "533945":
    5 minutes of latitude by 7 minutes 30 seconds of longitude."""
    p, q, r, s = int(code[0:2]), int(code[2:4]), int(code[4]), int(code[5])
    south = p * 40 + r * 5  # minutes
    west = (q + 100) * 60 + s * 7.5
    north, east = south + 5, west + 7.5
    f = lambda minutes, lon: dms(int(minutes // 60), int(minutes % 60), int(round((minutes * 60) % 60)))
    return f(south, False), f(west, True), f(north, False), f(east, True)


def mem_bytes(code="533945", samples=None, name=None, corners=None, line_end=b"\r\n"):
    """A whole .mem file. `samples(row, col)` gives tenths of a metre (or
    -9999); `name` is 20 bytes; `corners` four DDDMMSS texts (south, west,
    north, east)."""
    if corners is None:
        corners = corners_of(code)
    if name is None:
        name = "東京西南部".encode("shift_jis").ljust(20, b" ")
    assert len(name) == 20
    # Columns 1-29: mesh code, scale, survey and revision years, point counts.
    prefix = f"{code}1" + "0200" + "1986" + "1994" + "200" + "200" + "0000"
    assert len(prefix) == 29
    header = prefix.encode() + "".join(corners).encode() + b" " + name
    lines = [header]
    for r in range(200):
        row = [samples(r, c) if samples else (r * 7 + c) % 3000 for c in range(200)]
        lines.append(f"{code}{r + 1:03d}".encode() + "".join(
            f"{v:05d}" if v >= 0 else "-" + f"{-v:04d}" for v in row).encode())
    return line_end.join(lines) + line_end
