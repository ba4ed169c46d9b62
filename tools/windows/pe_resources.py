"""Reads the resources of a Windows executable (PE32 or PE32+) from its
bytes: the resource directory named by the optional header's third data
directory, a three-level tree (type, name, language) whose leaves give each
resource's address (an RVA, turned into a file offset through the section
table) and size.

    resources(data) -> {(type, name, language): bytes}

Types and names are ints for numeric ids and str for named ones.
"""
import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class PEError(ValueError):
    pass


def sections(data, pe):
    machine, count, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic == 0x20B:
        directories_at = optional + 112
        directory_count = struct.unpack_from("<I", data, optional + 108)[0]
    elif magic == 0x10B:
        directories_at = optional + 96
        directory_count = struct.unpack_from("<I", data, optional + 92)[0]
    else:
        raise PEError("unknown optional header magic 0x%x" % magic)
    table = []
    for i in range(count):
        name, virtual_size, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
        table.append((rva, max(virtual_size, raw_size), raw_at, raw_size))
    resource_rva, resource_size = (0, 0)
    if directory_count > 2:
        resource_rva, resource_size = struct.unpack_from("<II", data, directories_at + 8 * 2)
    return table, resource_rva, resource_size


def file_offset(table, rva, size):
    for start, length, raw_at, raw_size in table:
        if start <= rva and rva + size <= start + length:
            if rva - start + size > raw_size:
                raise PEError("RVA 0x%x+%d lies past its section's file data" % (rva, size))
            return raw_at + rva - start
    raise PEError("RVA 0x%x+%d lies in no section" % (rva, size))


def entry_id(data, base, word):
    if word & 0x80000000:
        at = base + (word & 0x7FFFFFFF)
        length = struct.unpack_from("<H", data, at)[0]
        return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
    return word


def directory_entries(data, base, at, seen):
    if at in seen:
        raise PEError("the resource tree loops")
    seen.add(at)
    named, numbered = struct.unpack_from("<HH", data, base + at + 12)
    for i in range(named + numbered):
        word, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
        yield entry_id(data, base, word), target


def resources(data):
    if data[:2] != b"MZ":
        raise PEError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PEError("no PE signature")
    table, resource_rva, resource_size = sections(data, pe)
    out = {}
    if resource_rva == 0 or resource_size == 0:
        return out
    base = file_offset(table, resource_rva, resource_size)
    seen = set()
    for kind, to_names in directory_entries(data, base, 0, seen):
        if not to_names & 0x80000000:
            raise PEError("a resource type without a name level")
        for name, to_languages in directory_entries(data, base, to_names & 0x7FFFFFFF, seen):
            if not to_languages & 0x80000000:
                raise PEError("a resource name without a language level")
            for language, to_leaf in directory_entries(data, base, to_languages & 0x7FFFFFFF, seen):
                if to_leaf & 0x80000000:
                    raise PEError("a resource tree deeper than three levels")
                rva, size, _, _ = struct.unpack_from("<IIII", data, base + to_leaf)
                at = file_offset(table, rva, size)
                out[(kind, name, language)] = bytes(data[at:at + size])
    return out
