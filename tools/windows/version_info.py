"""Reads a VS_VERSIONINFO resource: a tree of nodes, each
    wLength, wValueLength, wType (1 text, 0 binary), a UTF-16 key ending in
    a zero, padding to 4 bytes, the value (wValueLength counts UTF-16 units
    for text, bytes for binary), padding to 4 bytes, then child nodes up to
    wLength.
The root's value is VS_FIXEDFILEINFO (signature 0xFEEF04BD, then the file
and product versions as two 32-bit words each, high word first).

    read_version_info(data) -> (fixed, strings)
        fixed:   {"file": (a, b, c, d), "product": (a, b, c, d)}
        strings: {key: value} of every StringFileInfo table
"""
import struct

FIXED_SIGNATURE = 0xFEEF04BD


def align4(n):
    return (n + 3) & ~3


def read_node(data, at):
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    if length < 6 or at + length > len(data):
        raise ValueError("a version node of length %d at %d overruns the resource" % (length, at))
    end = at + length
    pos = at + 6
    key_end = pos
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise ValueError("a version node's key has no end")
    key = data[pos:key_end].decode("utf-16-le")
    pos = align4(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = align4(pos + value_bytes)
    children = []
    while pos < end:
        child, child_end = read_node(data, pos)
        children.append(child)
        pos = align4(child_end)
    return (key, kind, value, children), end


def text(value):
    return value.decode("utf-16-le").split("\0", 1)[0]


def read_version_info(data):
    (key, _, value, children), _ = read_node(data, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("the version resource's root is %r" % key)
    if len(value) < 52:
        raise ValueError("the version resource has no fixed file information")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", value, 0)
    if signature != FIXED_SIGNATURE:
        raise ValueError("the fixed file information's signature is 0x%x" % signature)
    fixed = {"file": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
             "product": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)}
    strings = {}
    for child_key, _, _, tables in children:
        if child_key != "StringFileInfo":
            continue
        for _, _, _, entries in tables:
            for entry_key, _, entry_value, _ in entries:
                strings[entry_key] = text(entry_value)
    return fixed, strings
