#!/usr/bin/env python3
"""An independent reading of a PNG file or a zlib stream, with Python's zlib.

  png_check.py png FILE OUT   checks the signature and every chunk's CRC-32,
                              joins the IDAT data, inflates it and writes the
                              inflated bytes to OUT
  png_check.py zlib FILE OUT  inflates a bare zlib stream into OUT

Prints one line per chunk ("chunk TYPE LENGTH crc=ok|bad"), one line with the
stored deflate blocks as FINAL:LEN pairs ("blocks 0:65535 1:1", or "blocks
compressed" when the stream uses other block types) and "adler=ok" when
zlib's own Adler-32 of the inflated bytes equals the stream's trailer.
Exits 1 on anything unreadable.
"""
import struct
import sys
import zlib


def stored_blocks(stream):
    pos, blocks = 2, []
    while True:
        head = stream[pos]
        if head & 0x06:
            return "compressed"
        length, nlength = struct.unpack("<HH", stream[pos + 1:pos + 5])
        if length ^ 0xFFFF != nlength:
            return "bad-nlen"
        blocks.append("%d:%d" % (head & 1, length))
        pos += 5 + length
        if head & 1:
            return " ".join(blocks)


def check_zlib(stream, out):
    data = zlib.decompress(stream)  # verifies the Adler-32 trailer itself
    print("blocks", stored_blocks(stream))
    trailer = struct.unpack(">I", stream[-4:])[0]
    print("adler=%s" % ("ok" if zlib.adler32(data) == trailer else "bad"))
    with open(out, "wb") as f:
        f.write(data)


def main():
    mode, path, out = sys.argv[1:4]
    data = open(path, "rb").read()
    if mode == "zlib":
        check_zlib(data, out)
        return 0
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("no signature")
        return 1
    pos, idat = 8, b""
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        ok = zlib.crc32(kind + body) == crc
        print("chunk %s %d crc=%s" % (kind.decode("ascii"), length, "ok" if ok else "bad"))
        if kind == b"IHDR":
            print("ihdr %d %d %d %d %d %d %d" % struct.unpack(">IIBBBBB", body))
        if kind == b"IDAT":
            idat += body
        pos += 12 + length
    check_zlib(idat, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
