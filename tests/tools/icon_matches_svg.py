#!/usr/bin/env python3
"""The committed Windows icon holds what the icon's SVG draws: the SVG is
drawn again by the project's rasteriser at each of the icon's sizes and every
image of the .ico must match it pixel by pixel, with exactly the sizes 16,
24, 32, 48, 64, 128 and 256. The .ico is read here from its layout (a 6-byte
directory head, 16-byte entries, PNG or 32-bit bitmap images); the PNGs with
png_compare.py's reader.

  icon_matches_svg.py ART_BAKE SVG ICO

Exit 0 when every image matches, 1 otherwise (each difference is printed).
"""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_compare import read_png  # noqa: E402

EXPECTED_SIZES = [16, 24, 32, 48, 64, 128, 256]


def ico_images(data):
    """{size: rows of RGBA bytes, top-down} from an .ico file's bytes."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file (head %d %d)" % (reserved, kind))
    images = {}
    for i in range(count):
        w, h, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        if w != h:
            raise ValueError("entry %d is %dx%d, not square" % (i, w, h))
        if w in images:
            raise ValueError("two entries of %d px" % w)
        blob = data[offset:offset + length]
        if len(blob) != length:
            raise ValueError("entry %d runs past the end of the file" % i)
        if blob[:8] == b"\x89PNG\r\n\x1a\n":
            with tempfile.NamedTemporaryFile(suffix=".png") as f:
                f.write(blob)
                f.flush()
                pw, ph, rows = read_png(f.name)
            if (pw, ph) != (w, h):
                raise ValueError("the %d px entry holds a %dx%d PNG" % (w, pw, ph))
        else:
            rows = bitmap_rows(blob, w)
        images[w] = rows
    return images


def bitmap_rows(blob, size):
    head, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", blob, 0)
    if head != 40 or width != size or height != 2 * size or planes != 1 or bits != 32 or compression != 0:
        raise ValueError("the %d px bitmap has the header %r" % (size, (head, width, height, planes, bits, compression)))
    colour = blob[head:head + size * size * 4]
    mask_stride = ((size + 31) // 32) * 4
    mask = blob[head + size * size * 4:head + size * size * 4 + mask_stride * size]
    if len(mask) != mask_stride * size:
        raise ValueError("the %d px bitmap has no full mask" % size)
    rows = []
    for y in range(size):
        src = size - 1 - y  # stored bottom-up
        row = bytearray()
        for x in range(size):
            b, g, r, a = colour[(src * size + x) * 4:(src * size + x) * 4 + 4]
            masked = bool(mask[src * mask_stride + x // 8] & (0x80 >> (x % 8)))
            if masked != (a == 0):
                raise ValueError("the %d px bitmap's mask disagrees with its alpha at %d,%d" % (size, x, y))
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    return rows


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    art_bake, svg, ico = sys.argv[1:]
    with open(ico, "rb") as f:
        try:
            images = ico_images(f.read())
        except (ValueError, struct.error) as e:
            print("%s: %s" % (ico, e))
            return 1
    failed = 0
    if sorted(images) != EXPECTED_SIZES:
        print("%s holds the sizes %s, not %s" % (ico, sorted(images), EXPECTED_SIZES))
        failed = 1
    with tempfile.TemporaryDirectory(prefix="kelvra_icon_check_") as folder:
        args, drawn = [art_bake], {}
        for size in EXPECTED_SIZES:
            drawn[size] = os.path.join(folder, "%d.png" % size)
            args += [svg, drawn[size], str(size), str(size)]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        for size in EXPECTED_SIZES:
            if size not in images:
                continue
            _, _, want = read_png(drawn[size])
            differing = sum(1 for y in range(size) for x in range(size)
                            if want[y][4 * x:4 * x + 4] != images[size][y][4 * x:4 * x + 4])
            if differing:
                print("%d px: %d of %d pixels differ from %s" % (size, differing, size * size, svg))
                failed = 1
    if failed:
        print("the icon differs from its SVG: run tools/windows/make_icon.py with kelvra_art_bake")
        return 1
    print("%s: %d images match %s" % (ico, len(images), svg))
    return 0


if __name__ == "__main__":
    sys.exit(main())
