#!/usr/bin/env python3
"""Reads an X11 window dump (xwd, 24/32-bit TrueColor) without any image
library: writes it as a PNG and answers questions about its pixels.

  xwd_image.py png DUMP OUT.png
  xwd_image.py mean DUMP X Y W H          mean brightness 0..255 of a box
  xwd_image.py fraction DUMP R G B TOL     share of pixels within TOL of a colour
  xwd_image.py colours DUMP                number of distinct colours (16-level buckets)
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bpp, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bpp not in (24, 32):
        raise SystemExit("xwd_image: only 24 and 32 bits per pixel are read, not %d" % bpp)
    size = bpp // 8
    start = header_size + 12 * ncolors
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + size * width]
        if size == 4:
            values = struct.unpack(order + "%dI" % width, line)
        else:
            values = [int.from_bytes(line[i:i + 3], "little" if order == "<" else "big") for i in range(0, 3 * width, 3)]
        rows.append([((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs) for v in values])
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    command, path = sys.argv[1], sys.argv[2]
    width, height, rows = read(path)
    if command == "png":
        write_png(sys.argv[3], width, height, rows)
    elif command == "mean":
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        pixels = [p for row in rows[max(0, y):min(height, y + h)] for p in row[max(0, x):min(width, x + w)]]
        print("%.1f" % (sum(sum(p) for p in pixels) / (3.0 * max(1, len(pixels)))))
    elif command == "fraction":
        r, g, b, tol = (int(v) for v in sys.argv[3:7])
        near = sum(1 for row in rows for p in row if abs(p[0] - r) <= tol and abs(p[1] - g) <= tol and abs(p[2] - b) <= tol)
        print("%.4f" % (near / float(width * height)))
    elif command == "colours":
        print(len({(p[0] >> 4, p[1] >> 4, p[2] >> 4) for row in rows for p in row}))
    else:
        raise SystemExit(__doc__)


main()
