#!/usr/bin/env python3
"""Checks the Windows resources of the shipped programs, read from the .exe
files themselves (tools/windows/pe_resources.py):

- an icon group (RT_GROUP_ICON) with images of 16, 24, 32, 48, 64, 128 and
  256 pixels, each an RT_ICON of the program whose image has the size and
  length the group gives;
- a version resource (RT_VERSION) whose fixed and text file and product
  versions are the project version of CMakeLists.txt, with the company and
  product "Tobrel Raroz", a description, a copyright and the file's own
  name as its original file name;
- the application manifest (RT_MANIFEST 1), well-formed XML, asking for
  per-monitor DPI awareness v2 (with the older true/pm form beside it),
  Common Controls 6, no elevation and naming Windows Vista to 11.

    check_pe_resources.py CMAKELISTS EXE...

Prints what is wrong with each program; exit 0 when nothing is, 1 otherwise.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_resources import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, PEError, resources  # noqa: E402
from version_info import read_version_info  # noqa: E402

ICON_SIZES = {16, 24, 32, 48, 64, 128, 256}
PRODUCT = "Tobrel Raroz"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def project_version(cmake_lists):
    with open(cmake_lists, encoding="utf-8") as f:
        m = re.search(r"project\(\s*TobrelRaroz\s+VERSION\s+([0-9]+(?:\.[0-9]+){0,3})", f.read())
    if not m:
        sys.exit("check_pe_resources: no project version in %s" % cmake_lists)
    return m.group(1)


def of_type(found, kind):
    return {(name, lang): data for (t, name, lang), data in found.items() if t == kind}


def image_size(data):
    """The side of an RT_ICON image, PNG or 32-bit DIB (whose height counts the mask too)."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, height = struct.unpack_from(">II", data, 16)
        return width if width == height else None
    head, width, height = struct.unpack_from("<Iii", data, 0)
    return width if head == 40 and height == 2 * width else None


def check_icons(found):
    groups = of_type(found, RT_GROUP_ICON)
    if not groups:
        return ["no icon group (RT_GROUP_ICON)"]
    icons = {name: data for (name, _), data in of_type(found, RT_ICON).items()}
    problems = []
    # Explorer shows the first group.
    _, group = sorted(groups.items(), key=lambda kv: (isinstance(kv[0][0], str), str(kv[0][0])))[0]
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    if reserved != 0 or kind != 1 or len(group) < 6 + 14 * count:
        return ["the icon group's head is %r for %d bytes" % ((reserved, kind, count), len(group))]
    sizes = set()
    for i in range(count):
        w, h, _, _, _, bits, length, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = w or 256
        sizes.add(side)
        if (w or 256) != (h or 256):
            problems.append("icon entry %d is not square" % icon_id)
        if icon_id not in icons:
            problems.append("the icon group names icon %d, which is not there" % icon_id)
            continue
        if len(icons[icon_id]) != length:
            problems.append("icon %d holds %d bytes, the group says %d" % (icon_id, len(icons[icon_id]), length))
        if image_size(icons[icon_id]) != side:
            problems.append("icon %d is not a %d px image" % (icon_id, side))
    if not ICON_SIZES <= sizes:
        problems.append("the icon group lacks the sizes %s" % sorted(ICON_SIZES - sizes))
    return problems


def check_version(found, version, file_name):
    infos = of_type(found, RT_VERSION)
    if not infos:
        return ["no version resource (RT_VERSION)"]
    try:
        fixed, strings = read_version_info(next(iter(infos.values())))
    except (ValueError, struct.error, UnicodeDecodeError) as e:
        return ["the version resource cannot be read: %s" % e]
    numbers = tuple(int(p) for p in version.split(".")) + (0,) * (4 - len(version.split(".")))
    problems = []
    for which in ("file", "product"):
        if fixed[which] != numbers:
            problems.append("the fixed %s version is %s, not %s" % (which, ".".join(map(str, fixed[which])),
                                                                   ".".join(map(str, numbers))))
    wanted = {"FileVersion": version, "ProductVersion": version, "CompanyName": PRODUCT, "ProductName": PRODUCT}
    for key, value in wanted.items():
        if strings.get(key) != value:
            problems.append("%s is %r, not %r" % (key, strings.get(key), value))
    if strings.get("OriginalFilename", "").lower() != file_name.lower():
        problems.append("OriginalFilename is %r, not %r" % (strings.get("OriginalFilename"), file_name))
    for key in ("FileDescription", "LegalCopyright"):
        if not strings.get(key, "").strip():
            problems.append("no %s" % key)
    return problems


def check_manifest(found):
    manifests = of_type(found, RT_MANIFEST)
    data = next((d for (name, _), d in manifests.items() if name == 1), None)
    if data is None:
        return ["no application manifest (RT_MANIFEST 1)"]
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        return ["the manifest is not well-formed XML (Windows would not start the program): %s" % e]
    problems = []
    if root.tag != ASM_V1 + "assembly":
        problems.append("the manifest's root is %s" % root.tag)
    settings = root.findall("%sapplication/%swindowsSettings" % (ASM_V3, ASM_V3))
    awareness = [e.text.strip() for s in settings for e in s.findall(SETTINGS_2016 + "dpiAwareness") if e.text]
    if not any("PerMonitorV2" in [p.strip() for p in a.split(",")] for a in awareness):
        problems.append("the manifest does not ask for PerMonitorV2 DPI awareness (dpiAwareness %s)" % awareness)
    aware = [e.text.strip() for s in settings for e in s.findall(SETTINGS_2005 + "dpiAware") if e.text]
    if "true/pm" not in aware:
        problems.append("the manifest has no dpiAware true/pm for Windows before 10 (dpiAware %s)" % aware)
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("the requested execution level is %s, not asInvoker" % levels)
    controls = [e for e in root.iter(ASM_V1 + "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    if not controls or controls[0].get("version") != "6.0.0.0":
        problems.append("no dependency on Common Controls 6.0.0.0")
    named = {e.get("Id", "").lower() for e in root.iter(COMPATIBILITY + "supportedOS")}
    missing = [label for guid, label in SUPPORTED_OS.items() if guid not in named]
    if missing:
        problems.append("the manifest does not name %s" % ", ".join(missing))
    return problems


def check_program(path, version):
    try:
        with open(path, "rb") as f:
            found = resources(f.read())
    except (OSError, PEError, struct.error) as e:
        return ["cannot read its resources: %s" % e]
    return check_icons(found) + check_version(found, version, os.path.basename(path)) + check_manifest(found)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    version = project_version(sys.argv[1])
    failed = 0
    for path in sys.argv[2:]:
        problems = check_program(path, version)
        for p in problems:
            print("%s: %s" % (path, p))
        if problems:
            failed += 1
        else:
            print("%s: icon, version %s and manifest in order" % (path, version))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
