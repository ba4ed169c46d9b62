"""Reads an 8-bit RGBA PNG (any of the five row filters, not interlaced) into
its width, height and pixels, rows top-down, 4 bytes a pixel."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def unfilter(kind, line, prev, bpp):
    for i in range(len(line)):
        left = line[i - bpp] if i >= bpp else 0
        up = prev[i]
        corner = prev[i - bpp] if i >= bpp else 0
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 2:
            line[i] = (line[i] + up) & 255
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        elif kind != 0:
            raise ValueError("unknown PNG row filter %d" % kind)


def decode_png_rgba(data, name="PNG"):
    if data[:8] != SIGNATURE:
        raise ValueError("%s: not a PNG" % name)
    pos, idat, width, height = 8, bytearray(), 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body[:13])
            if depth != 8 or colour != 6 or interlace != 0:
                raise ValueError("%s: not 8-bit RGBA without interlacing" % name)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    if len(raw) < height * (stride + 1):
        raise ValueError("%s: image data too short" % name)
    pixels = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(raw[start], line, prev, 4)
        pixels += line
        prev = line
    return width, height, bytes(pixels)


def read_png_rgba(path):
    with open(path, "rb") as f:
        return decode_png_rgba(f.read(), path)
