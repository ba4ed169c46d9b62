#!/usr/bin/env python3
"""Writes the Windows icon file of the game, tools/windows/tobrel_raroz.ico,
from tools/art/svg/icon.svg.

    make_icon.py ART_BAKE [SVG] [ICO]

ART_BAKE is the project's rasteriser (build/tools/kelvra_art_bake): it draws
the SVG at every size Explorer and the taskbar ask for, 16 to 256 pixels
square, and this script packs the images into one .ico. A cross build cannot
run the native rasteriser, so the .ico is committed; run this again after
the icon's SVG changes (tests/tools/icon_matches_svg.py checks that the
committed file still holds what the SVG draws).

An .ico is a small directory (type 1, one 16-byte entry per image) followed
by the images. Images up to 48 pixels are stored as 32-bit bitmaps (a
BITMAPINFOHEADER whose height counts the colour rows and the mask rows, the
BGRA rows bottom-up, then a 1-bit mask that marks fully transparent pixels),
which every Windows version draws; larger ones as the PNG files themselves,
which Windows Vista and later read and which keep the file small.
"""
import os
import struct
import subprocess
import sys
import tempfile

from png_rgba import read_png_rgba

SIZES = (16, 24, 32, 48, 64, 128, 256)
LARGEST_BITMAP = 48


def bitmap_image(size, rgba):
    """The DIB form of one square RGBA image (rows top-down, 4 bytes a pixel)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = rgba[y * size * 4:(y + 1) * size * 4]
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    body = bytes(colour) + bytes(mask)
    return header[:20] + struct.pack("<I", len(body)) + header[24:] + body


def ico_bytes(images):
    """images: (size, bytes of the stored image) in the order to list them."""
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def bake(art_bake, svg, folder):
    """Draws the SVG at every size; returns {size: PNG path}."""
    args = [art_bake]
    paths = {}
    for size in SIZES:
        paths[size] = os.path.join(folder, "icon_%d.png" % size)
        args += [svg, paths[size], str(size), str(size)]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return paths


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    art_bake = sys.argv[1]
    svg = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "tools", "art", "svg", "icon.svg")
    ico = sys.argv[3] if len(sys.argv) > 3 else os.path.join(root, "tools", "windows", "tobrel_raroz.ico")
    with tempfile.TemporaryDirectory(prefix="kelvra_icon_") as folder:
        images = []
        for size, path in sorted(bake(art_bake, svg, folder).items()):
            if size <= LARGEST_BITMAP:
                width, height, rgba = read_png_rgba(path)
                if (width, height) != (size, size):
                    sys.exit("make_icon: %s is %dx%d, not %dx%d" % (path, width, height, size, size))
                images.append((size, bitmap_image(size, rgba)))
            else:
                with open(path, "rb") as f:
                    images.append((size, f.read()))
    with open(ico, "wb") as f:
        f.write(ico_bytes(images))
    print("make_icon: %s (%s px)" % (ico, ", ".join(str(s) for s in SIZES)))


if __name__ == "__main__":
    main()
