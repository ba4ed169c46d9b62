#!/usr/bin/env python3
"""Compares two PNG captures (8-bit RGBA, unfiltered rows, as the game's own
writer makes them, or any filter type 0..4) pixel by pixel; prints the size,
the number of differing pixels, the largest channel difference and the box
that holds them. Exit 0 when identical, 1 otherwise.

  png_compare.py A.png B.png
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError(f"{path}: not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def main():
    wa, ha, a = read_png(sys.argv[1])
    wb, hb, b = read_png(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    differing, largest = 0, 0
    box = [wa, ha, -1, -1]
    for y in range(ha):
        if a[y] == b[y]:
            continue
        for x in range(wa):
            pa, pb = a[y][4 * x:4 * x + 4], b[y][4 * x:4 * x + 4]
            if pa != pb:
                differing += 1
                largest = max(largest, max(abs(p - q) for p, q in zip(pa, pb)))
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    print(f"frames {wa}x{ha}: {differing} differing pixels, largest channel difference {largest}"
          + (f", within x {box[0]}..{box[2]} y {box[1]}..{box[3]}" if differing else ""))
    return 0 if differing == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
