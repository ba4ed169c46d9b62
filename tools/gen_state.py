#!/usr/bin/env python3
"""Turn the guest's slot table (app/state_slots.txt) into C++.

Usage: gen_state.py TABLE OUTDIR

Writes OUTDIR/state_slots.h (the guest's C++ names for its slots and texts)
and OUTDIR/state_slots.cpp (the exported globals, the registration table,
the snapshot table, the layout descriptor and the canonical layout text).
Everything that depends on the set of slots follows from the one table, so
nothing is kept by hand in two places.
"""

import json
import os
import sys

FNV_BASIS = 2166136261
FNV_PRIME = 16777619

# type name -> (C++ element type, registry type code, snapshot width)
TYPES = {
    "i32": ("int32_t", 1, 4),
    "bool": ("int32_t", 1, 1),
    "f32": ("float", 2, 4),
    "u8": ("uint8_t", 4, 1),
}


def fnv1a(data: bytes, h: int = FNV_BASIS) -> int:
    for b in data:
        h ^= b
        h = (h * FNV_PRIME) & 0xFFFFFFFF
    return h


def signed32(v: int) -> int:
    return v - (1 << 32) if v >= (1 << 31) else v


def fail(lineno, msg):
    sys.exit(f"state table line {lineno}: {msg}")


def ident(path: str) -> str:
    return path.replace(".", "__")


class Scalar:
    def __init__(self, path, type_, host, companion=False):
        self.path, self.type, self.host, self.companion = path, type_, host, companion

    @property
    def symbol(self):
        return "kelvra_state_scalar__" + ident(self.path)


class Field:
    """One registered collection: a plain collection (field "") or one field of a record."""

    def __init__(self, path, field, type_, count, host):
        self.path, self.field, self.type, self.count, self.host = path, field, type_, count, host

    @property
    def symbol(self):
        name = ident(self.path)
        if self.field:
            name += "__" + self.field
        return "kelvra_state_array__" + name

    @property
    def label(self):
        return self.path + ("." + self.field if self.field else "")


def parse(table_path):
    scalars, fields, strings = [], [], []
    collections = []  # (path, count, host, is_text)
    record = None
    with open(table_path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            words = line.split()
            kind = words[0]
            if kind == "string":
                strings.append(json.loads(line[len("string"):].strip()))
                continue
            host = words[-1] == "host"
            if host:
                words = words[:-1]
            if kind == "field":
                if record is None or len(words) != 3 or words[1] not in TYPES:
                    fail(lineno, "bad field line")
                path, count = record
                fields.append(Field(path, words[2], words[1], count, False))
                continue
            record = None
            if kind == "scalar":
                if len(words) != 3 or words[1] not in ("i32", "f32", "bool"):
                    fail(lineno, "bad scalar line")
                scalars.append(Scalar(words[2], words[1], host))
            elif kind == "array":
                if len(words) != 4 or words[1] not in TYPES:
                    fail(lineno, "bad array line")
                fields.append(Field(words[2], "", words[1], int(words[3]), host))
                collections.append((words[2], int(words[3]), host, False))
            elif kind == "text":
                if len(words) != 3:
                    fail(lineno, "bad text line")
                fields.append(Field(words[1], "", "u8", int(words[2]), host))
                collections.append((words[1], int(words[2]), host, True))
            elif kind == "record":
                if len(words) != 3:
                    fail(lineno, "bad record line")
                record = (words[1], int(words[2]))
                collections.append((words[1], int(words[2]), host, False))
            else:
                fail(lineno, f"unknown line kind {kind!r}")

    for path, count, host, is_text in collections:
        scalars.append(Scalar(path + ".length", "i32", host, companion=True))
        scalars.append(Scalar(path + ".max_length", "i32", host, companion=True))
        if is_text:
            scalars.append(Scalar(path + ".char_length", "i32", host, companion=True))

    # Registration and layout order: scalars by path bytes, collection fields
    # by (path, field) bytes, texts by their hash read as a signed number.
    scalars.sort(key=lambda s: s.path.encode())
    fields.sort(key=lambda c: (c.path.encode(), c.field.encode()))
    strings = sorted(set(strings), key=lambda t: signed32(fnv1a(t.encode())))

    seen = set()
    for s in scalars:
        if s.path in seen:
            sys.exit(f"state table: duplicate scalar {s.path}")
        seen.add(s.path)
    seen = set()
    for c in fields:
        if (c.path, c.field) in seen:
            sys.exit(f"state table: duplicate collection {c.label}")
        seen.add((c.path, c.field))
    hashes = {}
    for t in strings:
        h = fnv1a(t.encode())
        if h in hashes:
            sys.exit(f"state table: texts {t!r} and {hashes[h]!r} share a hash")
        hashes[h] = t
    return scalars, fields, collections, strings


def c_string(text):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\n":
            out.append("\\n")
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append("\\%03o" % ord(ch))
    return '"' + "".join(out) + '"'


def cpp_name_parts(path):
    parts = path.split(".")
    return parts[:-1], parts[-1]


def emit_header(scalars, fields, collections, strings):
    out = []
    w = out.append
    w("// Generated by tools/gen_state.py from app/state_slots.txt. Do not edit.")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("")
    w('#include "guest_slots.h"')
    w("")
    w('extern "C" {')
    for s in scalars:
        w(f"extern {TYPES[s.type][0]} {s.symbol};")
    for i, c in enumerate(fields):
        w(f"extern kelvra::Slots<{TYPES[c.type][0]}, {c.count}, {i}> {c.symbol};")
    w("}")
    w("")
    # C++ names that mirror the dotted paths: app.sim.cx is app::sim::cx, the
    # field x_logical of app.frame.pointers is app::frame::pointers::x_logical,
    # and a companion such as app.game.code.length is app::game::code_length.
    groups = {}

    def add(path, decl_of):
        ns, leaf = cpp_name_parts(path)
        groups.setdefault(tuple(ns), []).append(decl_of(leaf))

    for s in scalars:
        if s.companion:
            base, suffix = s.path.rsplit(".", 1)
            ns, leaf = cpp_name_parts(base)
            groups.setdefault(tuple(ns), []).append(
                f"inline int32_t& {leaf}_{suffix} = ::{s.symbol};")
        else:
            add(s.path, lambda leaf, s=s: f"inline {TYPES[s.type][0]}& {leaf} = ::{s.symbol};")
    for c in fields:
        full = c.label
        add(full, lambda leaf, c=c: f"inline auto& {leaf} = ::{c.symbol};")
    for ns in sorted(groups):
        if ns:
            w(f"namespace {'::'.join(ns)} {{")
        for d in groups[ns]:
            w(d)
        if ns:
            w("}")
    w("")
    w("namespace kelvra {")
    w(f"inline constexpr int32_t kTextCount = {len(strings)};")
    w("inline constexpr const char* kTexts[] = {")
    for t in strings:
        w(f"    {c_string(t)},")
    w("};")
    w("")
    w("// The hash of a literal text. Only texts listed in the slot table are")
    w("// registered with the host, so using any other text fails to compile.")
    w("template <int N>")
    w("consteval uint32_t text(const char (&s)[N]) {")
    w("    for (const char* t : kTexts) {")
    w("        int i = 0;")
    w("        while (i < N - 1 && t[i] == s[i]) ++i;")
    w("        if (i == N - 1 && t[i] == '\\0') return name_hash(s);")
    w("    }")
    w('    throw "text is not declared in app/state_slots.txt";')
    w("}")
    w("}  // namespace kelvra")
    return "\n".join(out) + "\n"


def layout_entries(scalars, fields):
    entries = []
    offset = 0
    for s in scalars:
        if s.host:
            continue
        width = TYPES[s.type][2]
        entries.append(("scalar", s.path, "", s.type, offset, 1, width, s))
        offset += width
    for c in fields:
        if c.host:
            continue
        width = TYPES[c.type][2]
        entries.append(("collection", c.path, c.field, c.type, offset, c.count, width, c))
        offset += width * c.count
    return entries, offset


def emit_source(scalars, fields, collections, strings):
    entries, total = layout_entries(scalars, fields)
    caps = {path: count for path, count, _, _ in collections}
    out = []
    w = out.append
    w("// Generated by tools/gen_state.py from app/state_slots.txt. Do not edit.")
    w('#include "state_slots.h"')
    w("")
    w('#include "kelvra_guest_abi.h"')
    w('#include "state_table.h"')
    w("")
    w("#define KELVRA_EXPORT __attribute__((visibility(\"default\"), used))")
    w("")
    w('extern "C" {')
    for s in scalars:
        init = "0"
        if s.path.endswith(".max_length") and s.companion:
            init = str(caps[s.path[: -len(".max_length")]])
        w(f"KELVRA_EXPORT {TYPES[s.type][0]} {s.symbol} = {init};")
    for i, c in enumerate(fields):
        w(f"KELVRA_EXPORT kelvra::Slots<{TYPES[c.type][0]}, {c.count}, {i}> {c.symbol} = {{}};")
    w("}")
    w("")
    w("namespace kelvra {")
    w("")
    w(f"const ScalarSlot kScalarSlots[{len(scalars)}] = {{")
    for s in scalars:
        w(f"    {{{c_string(s.path)}, 0x{fnv1a(s.path.encode()):08x}u, "
          f"SlotType::{s.type.capitalize()}, {'true' if s.host else 'false'}, &{s.symbol}}},")
    w("};")
    w("")
    w(f"const CollectionSlot kCollectionSlots[{len(fields)}] = {{")
    for c in fields:
        fh = fnv1a(c.field.encode()) if c.field else 0
        w(f"    {{{c_string(c.path)}, {c_string(c.field)}, 0x{fnv1a(c.path.encode()):08x}u, 0x{fh:08x}u, "
          f"SlotType::{c.type.capitalize()}, {'true' if c.host else 'false'}, {c.count}, {c.symbol}.v}},")
    w("};")
    w("")
    w(f"const TextLiteral kTextLiterals[{len(strings)}] = {{")
    for t in strings:
        w(f"    {{0x{fnv1a(t.encode()):08x}u, {c_string(t)}}},")
    w("};")
    w("")
    w(f"const SnapshotEntry kSnapshotEntries[{len(entries)}] = {{")
    for kind, path, field, type_, offset, count, width, slot in entries:
        addr = f"&{slot.symbol}" if kind == "scalar" else f"{slot.symbol}.v"
        w(f"    {{SlotType::{type_.capitalize()}, {offset}u, {count}u, {addr}}},")
    w("};")
    w("")
    w(f"extern const int32_t kScalarSlotCount = {len(scalars)};")
    w(f"extern const int32_t kCollectionSlotCount = {len(fields)};")
    w(f"extern const int32_t kTextLiteralCount = {len(strings)};")
    w(f"extern const int32_t kSnapshotEntryCount = {len(entries)};")
    w(f"extern const int32_t kSnapshotSize = {total};")
    w("")
    w("}  // namespace kelvra")
    w("")
    w(f"static const StateLayoutEntry kLayoutEntries[{len(entries)}] = {{")
    for kind, path, field, type_, offset, count, width, _ in entries:
        w(f"    {{{c_string(kind)}, {c_string(path)}, {c_string(field)}, {c_string(type_)}, "
          f"{offset}u, {count}u, {width}u}},")
    w("};")
    w("")
    w(f"extern const StateLayout kelvra_state_layout = {{{total}u, kLayoutEntries, {len(entries)}u}};")
    w("")
    lines = slot_layout_text(scalars, fields, total).splitlines()
    text = "".join(l + "\n" for l in lines)
    w("extern const char kelvra_slot_layout_text[] =")
    for l in lines:
        w("    " + c_string(l)[:-1] + '\\n"')
    w("    ;")
    w(f"extern const uint32_t kelvra_slot_layout_text_length = {len(text.encode())}u;")
    return "\n".join(out) + "\n"


def slot_layout_text(scalars, fields, total):
    """A canonical text of every registered slot with its type, capacity and
    whether it is in the snapshot. It depends only on the table, never on the
    compiler."""
    lines = []
    for s in scalars:
        lines.append(f"scalar\t{s.path}\t\t{s.type}\t1\t{'host' if s.host else 'state'}")
    for c in fields:
        lines.append(f"collection\t{c.path}\t{c.field}\t{c.type}\t{c.count}\t{'host' if c.host else 'state'}")
    lines.append(f"snapshot_bytes\t{total}")
    return "".join(l + "\n" for l in lines)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    table, outdir = sys.argv[1], sys.argv[2]
    scalars, fields, collections, strings = parse(table)
    os.makedirs(outdir, exist_ok=True)
    write_if_changed(os.path.join(outdir, "state_slots.h"), emit_header(scalars, fields, collections, strings))
    write_if_changed(os.path.join(outdir, "state_slots.cpp"), emit_source(scalars, fields, collections, strings))


if __name__ == "__main__":
    main()
