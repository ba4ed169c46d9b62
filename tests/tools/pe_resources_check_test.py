#!/usr/bin/env python3
"""tools/windows/check_pe_resources.py on small Windows executables written
here from the PE/COFF layout (a DOS stub pointing at the PE header, a PE32+
optional header whose resource data directory names a .rsrc section holding
the type/name/language tree): one with everything a shipped program needs,
passed, and each fault a build could bring, found and named.

  pe_resources_check_test.py SOURCE_DIR

The version the good program carries is read here from CMakeLists.txt; the
good manifest is tools/windows/program.manifest.in filled in.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 1033
SECTION_RVA = 0x1000
FILE_ALIGN = 0x200


# ---- the PE container ---------------------------------------------------------

def resource_tree(entries, rva):
    """The .rsrc section for {(type, name, language): bytes} (numeric ids)."""
    tree = {}
    for (kind, name, lang), data in entries.items():
        tree.setdefault(kind, {}).setdefault(name, {})[lang] = data
    directories = []  # (offset key, [(id, child key)])
    leaves = []
    directories.append(("root", [(k, ("type", k)) for k in sorted(tree)]))
    for k in sorted(tree):
        directories.append((("type", k), [(n, ("name", k, n)) for n in sorted(tree[k])]))
    for k in sorted(tree):
        for n in sorted(tree[k]):
            directories.append((("name", k, n), [(lang, ("leaf", k, n, lang)) for lang in sorted(tree[k][n])]))
            for lang in sorted(tree[k][n]):
                leaves.append((("leaf", k, n, lang), tree[k][n][lang]))
    offsets, pos = {}, 0
    for key, children in directories:
        offsets[key] = pos
        pos += 16 + 8 * len(children)
    for key, _ in leaves:
        offsets[key] = pos
        pos += 16
    data_at = {}
    for key, data in leaves:
        pos = (pos + 3) & ~3
        data_at[key] = pos
        pos += len(data)
    out = bytearray(pos)
    for key, children in directories:
        at = offsets[key]
        struct.pack_into("<IIHHHH", out, at, 0, 0, 0, 0, 0, len(children))
        for i, (ident, child) in enumerate(children):
            target = offsets[child] | (0 if child[0] == "leaf" else 0x80000000)
            struct.pack_into("<II", out, at + 16 + 8 * i, ident, target)
    for key, data in leaves:
        struct.pack_into("<IIII", out, offsets[key], rva + data_at[key], len(data), 0, 0)
        out[data_at[key]:data_at[key] + len(data)] = data
    return bytes(out)


def pe_file(entries):
    section = resource_tree(entries, SECTION_RVA) if entries else b"\0" * 16
    raw = section + b"\0" * (-len(section) % FILE_ALIGN)
    optional = bytearray(240)
    struct.pack_into("<H", optional, 0, 0x20B)
    struct.pack_into("<I", optional, 108, 16)
    if entries:
        struct.pack_into("<II", optional, 112 + 8 * 2, SECTION_RVA, len(section))
    headers = bytearray(64)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, 64)
    headers += b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, len(optional), 0x22) + optional
    headers += struct.pack("<8sIIIIIIHHI", b".rsrc", len(section), SECTION_RVA, len(raw), FILE_ALIGN, 0, 0, 0, 0,
                           0x40000040)
    headers += b"\0" * (FILE_ALIGN - len(headers))
    return bytes(headers) + raw


# ---- what the resources hold --------------------------------------------------

def icon_image(side, png):
    if png:
        return b"\x89PNG\r\n\x1a\n" + struct.pack(">I4sIIBBBBB", 13, b"IHDR", side, side, 8, 6, 0, 0, 0) + b"\0" * 4
    return struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0) + b"\0" * (side * side * 5)


def icons(sizes, missing_id=None, wrong_image=None):
    out = {}
    group = struct.pack("<HHH", 0, 1, len(sizes))
    for i, side in enumerate(sizes, start=1):
        image = icon_image(16 if side == wrong_image else side, side >= 64)
        group += struct.pack("<BBBBHHIH", side % 256, side % 256, 0, 0, 1, 32, len(image), i)
        if i != missing_id:
            out[(RT_ICON, i, EN_US)] = image
    out[(RT_GROUP_ICON, 1, EN_US)] = group
    return out


def node(key, value=b"", text=False, children=()):
    head_key = key.encode("utf-16-le") + b"\0\0"
    body = head_key + b"\0" * (-(6 + len(head_key)) % 4) + value
    for child in children:
        body += b"\0" * (-(6 + len(body)) % 4) + child
    value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", 6 + len(body), value_length, 1 if text else 0) + body


def string(key, value):
    return node(key, (value + "\0").encode("utf-16-le"), text=True)


def version_info(fixed, strings):
    a, b, c, d = fixed
    info = struct.pack("<13I", 0xFEEF04BD, 0x10000, (a << 16) | b, (c << 16) | d, (a << 16) | b, (c << 16) | d,
                       0x3F, 0, 0x40004, 1, 0, 0, 0)
    table = node("040904B0", text=True, children=[string(k, v) for k, v in strings.items()])
    translation = node("VarFileInfo", text=True,
                       children=[node("Translation", struct.pack("<HH", 0x409, 1200))])
    return node("VS_VERSION_INFO", info, children=[node("StringFileInfo", text=True, children=[table]), translation])


# ---- the cases -------------------------------------------------------------------

def main():
    source = sys.argv[1]
    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"^project\(TobrelRaroz VERSION ([0-9.]+)", f.read(), re.M).group(1)
    fixed = tuple(int(p) for p in version.split(".")) + (0,) * (4 - len(version.split(".")))
    with open(os.path.join(source, "tools", "windows", "program.manifest.in"), encoding="utf-8") as f:
        manifest = re.sub(r"@[A-Z_]+@", "x", f.read()).replace('version="x"', 'version="1.0.0.0"')
    strings = {"CompanyName": "Tobrel Raroz", "FileDescription": "Tobrel Raroz", "FileVersion": version,
               "LegalCopyright": "Copyright 2026 The Tobrel Raroz developers", "OriginalFilename": "game.exe",
               "ProductName": "Tobrel Raroz", "ProductVersion": version}
    sizes = [16, 24, 32, 48, 64, 128, 256]

    def program(icon=None, fixed_version=fixed, texts=None, manifest_text=manifest, no_manifest=False):
        entries = dict(icon if icon is not None else icons(sizes))
        entries[(RT_VERSION, 1, EN_US)] = version_info(fixed_version, dict(strings, **(texts or {})))
        if not no_manifest:
            entries[(RT_MANIFEST, 1, EN_US)] = manifest_text.encode("utf-8")
        return entries

    def edited(old, new):
        if old not in manifest:
            sys.exit("the manifest template no longer holds %r: the case needs updating" % old)
        return manifest.replace(old, new)

    bumped = fixed[:2] + (fixed[2] + 1, 0)
    cases = [
        ("everything in order", program(), None),
        ("no resources", {}, ["no icon group", "no version resource", "no application manifest"]),
        ("no 256 px icon", program(icon=icons(sizes[:-1])), ["lacks the sizes [256]"]),
        ("an icon the group names is missing", program(icon=icons(sizes, missing_id=3)),
         ["names icon 3, which is not there"]),
        ("an icon image of the wrong size", program(icon=icons(sizes, wrong_image=32)), ["is not a 32 px image"]),
        ("another fixed version", program(fixed_version=bumped), ["fixed file version", "fixed product version"]),
        ("another text version", program(texts={"ProductVersion": "%d.%d.%d" % bumped[:3]}), ["ProductVersion is"]),
        ("another original file name", program(texts={"OriginalFilename": "other.exe"}), ["OriginalFilename is"]),
        ("another product", program(texts={"ProductName": "Kelvra"}), ["ProductName is 'Kelvra'"]),
        ("no manifest", program(no_manifest=True), ["no application manifest"]),
        ("a manifest that is not XML", program(manifest_text=manifest.replace("</assembly>", "")),
         ["not well-formed XML"]),
        ("system DPI awareness", program(manifest_text=edited(">PerMonitorV2, PerMonitor<", ">System<")),
         ["PerMonitorV2"]),
        ("no true/pm fallback", program(manifest_text=edited(">true/pm<", ">true<")), ["true/pm"]),
        ("an elevated program", program(manifest_text=edited('"asInvoker"', '"requireAdministrator"')),
         ["asInvoker"]),
        ("old Common Controls", program(manifest_text=edited('version="6.0.0.0"', 'version="5.8.0.0"')),
         ["Common Controls 6.0.0.0"]),
        ("Windows 10 not named", program(manifest_text=edited("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{0}")),
         ["does not name Windows 10 and 11"]),
    ]
    checker = os.path.join(source, "tools", "windows", "check_pe_resources.py")
    failed = 0
    with tempfile.TemporaryDirectory(prefix="kelvra_pe_check_") as folder:
        for name, entries, expected in cases:
            path = os.path.join(folder, "game.exe")
            with open(path, "wb") as f:
                f.write(pe_file(entries))
            run = subprocess.run([sys.executable, checker, os.path.join(source, "CMakeLists.txt"), path],
                                 capture_output=True, text=True)
            if expected is None:
                ok = run.returncode == 0
            else:
                ok = run.returncode == 1 and all(e in run.stdout for e in expected)
            print("%s %s" % ("ok:  " if ok else "FAIL:", name))
            if not ok:
                print("  exit %d, wanted %s\n  %s" % (run.returncode, expected or "a pass",
                                                    (run.stdout + run.stderr).strip().replace("\n", "\n  ")))
                failed += 1
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
