#!/usr/bin/env python3
"""Writes a release package's provenance manifest, kelvra_provenance.json.

    provenance.py --build BUILD_DIR --stage STAGE_DIR --manifest REL_PATH
                  --files-root REL_PATH --package KIND --platform NAME
                  --version VERSION --commit COMMIT --date EPOCH

STAGE_DIR holds the package's files as they will be installed or unpacked;
the manifest is written to STAGE_DIR/REL_PATH (the asset root's
kelvra_provenance.json, which the game logs at start). --files-root is the
folder, relative to STAGE_DIR, that the listed file paths start from; the
manifest records it relative to its own folder, so `kelvra_replay
check-package` finds the files wherever the package was unpacked.

What it records:
- the version, the commit and the source date of the build;
- the build identity that replay files carry (source, state-layout,
  compiler-layout and asset-manifest digests), read from the build's
  generated/build_identity_values.h;
- the C and C++ compilers and their versions, as CMake found them;
- every library the platform's programs use (a table per platform), with
  its version and whether the package carries it (bundled), the programs
  have it built in (compiled in) or the system provides it;
- the size and SHA-256 of every other file of the package, in path order.

The output depends only on its inputs: keys and files in a fixed order, no
times but the given source date, no build paths.
"""
import argparse
import fnmatch
import glob
import hashlib
import json
import os
import re
import subprocess
import sys


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def identity(build):
    text = read(os.path.join(build, "generated", "build_identity_values.h"))
    names = {"KELVRA_SOURCE_SHA256": "source_sha256", "KELVRA_STATE_LAYOUT_SHA256": "state_layout_sha256",
             "KELVRA_COMPILER_LAYOUT_SHA256": "compiler_layout_sha256",
             "KELVRA_ASSET_MANIFEST_SHA256": "asset_manifest_sha256"}
    out = {}
    for macro, key in names.items():
        m = re.search(r'#define %s "([0-9a-f]{64})"' % macro, text)
        if not m:
            sys.exit("provenance: %s not found in the build's identity header" % macro)
        out[key] = m.group(1)
    return out


def cmake_cache(build):
    cache = {}
    for line in read(os.path.join(build, "CMakeCache.txt")).splitlines():
        m = re.match(r"^([A-Za-z0-9_.+-]+):[A-Z]+=(.*)$", line)
        if m:
            cache[m.group(1)] = m.group(2)
    return cache


def compilers(build):
    out = []
    for lang, file in (("C", "CMakeCCompiler.cmake"), ("C++", "CMakeCXXCompiler.cmake")):
        found = sorted(glob.glob(os.path.join(build, "CMakeFiles", "*", file)))
        if not found:
            continue
        text = read(found[-1])
        prefix = "CMAKE_C" if lang == "C" else "CMAKE_CXX"
        fields = {}
        for key in ("COMPILER", "COMPILER_ID", "COMPILER_VERSION", "COMPILER_TARGET", "LIBRARY_ARCHITECTURE"):
            m = re.search(r'set\(%s_%s "([^"]*)"\)' % (prefix, key), text)
            fields[key] = m.group(1) if m else ""
        if not fields["LIBRARY_ARCHITECTURE"]:
            m = re.search(r'set\(CMAKE_LIBRARY_ARCHITECTURE "([^"]*)"\)', text)
            fields["LIBRARY_ARCHITECTURE"] = m.group(1) if m else ""
        out.append({"language": lang, "id": fields["COMPILER_ID"], "version": fields["COMPILER_VERSION"],
                    "program": os.path.basename(os.path.realpath(fields["COMPILER"])),
                    "target": fields["COMPILER_TARGET"] or fields["LIBRARY_ARCHITECTURE"]})
    return out


def config_version(config_dir):
    """PACKAGE_VERSION from a CMake package's version file."""
    if not config_dir:
        return ""
    for path in sorted(glob.glob(os.path.join(config_dir, "*onfig*ersion.cmake"))):
        m = re.search(r'set\(PACKAGE_VERSION "([^"]+)"\)', read(path))
        if m:
            return m.group(1)
    return ""


def debian_version(package):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True,
                              check=False).stdout.strip()
    except OSError:
        return ""


def openssl_version(cache):
    include = cache.get("OPENSSL_INCLUDE_DIR", "")
    path = os.path.join(include, "openssl", "opensslv.h")
    if os.path.isfile(path):
        m = re.search(r'#\s*define\s+OPENSSL_FULL_VERSION_STR\s+"([^"]+)"', read(path))
        if m:
            return m.group(1)
    return ""


# What each platform's programs use, as
#   (name, how its version is found, how the package has it, licence).
# How the package has it: "compiled in" for header-only and static
# libraries built into the programs; "system" for what the operating system
# provides; or the file-name patterns of a shared library, which is
# "bundled" when the package holds a file of that name and "system"
# otherwise. Versions: "cmake:VAR" from the CMake package a build found
# (its version file), "deb:PACKAGE" from the installed Debian package,
# "openssl" from the headers the build used, "" for none to give.
LIBRARIES = {
    "linux-x86_64": (
        ("SDL3", "cmake:SDL3_DIR", ("libSDL3.so*",), "Zlib"),
        ("SDL3_image", "cmake:SDL3_image_DIR", ("libSDL3_image.so*",), "Zlib"),
        ("nanosvg", "deb:libnanosvg-dev", "compiled in", "Zlib"),
        ("stb_truetype", "deb:libstb-dev", "compiled in", "MIT or public domain"),
        ("cJSON", "cmake:cJSON_DIR", ("libcjson.so*",), "MIT"),
        ("OpenSSL libcrypto", "openssl", ("libcrypto.so*",), "Apache-2.0"),
    ),
    # The Windows programs import only SDL3.dll, SDL3_image.dll and Windows'
    # own DLLs: cJSON (a static library from the Windows prefix) and the
    # mingw-w64 and GCC runtimes are linked in, and SHA-256 comes from
    # Windows' CNG (bcrypt.dll) instead of OpenSSL.
    "windows-x86_64": (
        ("SDL3", "cmake:SDL3_DIR", ("SDL3.dll",), "Zlib"),
        ("SDL3_image", "cmake:SDL3_image_DIR", ("SDL3_image.dll",), "Zlib"),
        ("nanosvg", "deb:libnanosvg-dev", "compiled in", "Zlib"),
        ("stb_truetype", "deb:libstb-dev", "compiled in", "MIT or public domain"),
        ("cJSON", "cmake:cJSON_DIR", "compiled in", "MIT"),
        ("mingw-w64 runtime and winpthreads", "deb:mingw-w64-common", "compiled in",
         "ZPL-2.1 and public domain and MIT"),
        ("GCC runtime (libgcc, libstdc++)", "deb:gcc-mingw-w64-x86-64-posix-runtime", "compiled in",
         "GPL-3.0-or-later WITH GCC-exception-3.1"),
        ("Windows CNG (bcrypt.dll)", "", "system", "part of Windows"),
    ),
}


def libraries(build, files, platform):
    if platform not in LIBRARIES:
        sys.exit("provenance: no library table for the platform %s" % platform)
    cache = cmake_cache(build)
    names = [os.path.basename(f["path"]) for f in files]
    out = []
    for name, how, kept, licence in LIBRARIES[platform]:
        kind, _, what = how.partition(":")
        if kind == "cmake":
            version = config_version(cache.get(what, ""))
        elif kind == "deb":
            version = debian_version(what)
        elif kind == "openssl":
            version = openssl_version(cache)
        else:
            version = ""
        if isinstance(kept, str):
            in_package = kept
        else:
            in_package = "bundled" if any(fnmatch.fnmatch(n, p) for n in names for p in kept) else "system"
        out.append({"name": name, "version": version, "in_package": in_package, "licence": licence})
    return out


def file_list(stage, files_root, manifest):
    base = os.path.join(stage, files_root)
    out = []
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        for name in sorted(filenames):
            full = os.path.join(dirpath, name)
            if os.path.abspath(full) == os.path.abspath(manifest) or os.path.islink(full):
                continue
            h = hashlib.sha256()
            with open(full, "rb") as f:
                for chunk in iter(lambda: f.read(1 << 16), b""):
                    h.update(chunk)
            rel = os.path.relpath(full, base).replace(os.sep, "/")
            out.append({"path": rel, "size": os.path.getsize(full), "sha256": h.hexdigest()})
    out.sort(key=lambda e: e["path"])
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for flag in ("build", "stage", "manifest", "files-root", "package", "platform", "version", "commit", "date"):
        ap.add_argument("--" + flag, required=True)
    a = ap.parse_args()
    manifest = os.path.join(a.stage, a.manifest)
    files = file_list(a.stage, a.files_root, manifest)
    rel_root = os.path.relpath(os.path.join(a.stage, a.files_root), os.path.dirname(manifest)).replace(os.sep, "/")
    doc = {
        "name": "tobrel-raroz",
        "version": a.version,
        "package": a.package,
        "platform": a.platform,
        "commit": a.commit,
        "source_date_epoch": int(a.date),
        "build_identity": identity(a.build),
        "compilers": compilers(a.build),
        "libraries": libraries(a.build, files, a.platform),
        "files_root": rel_root,
        "files": files,
    }
    os.makedirs(os.path.dirname(manifest), exist_ok=True)
    # One line without a line end: the game logs the manifest as it is, as
    # one log line.
    with open(manifest, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(doc, separators=(",", ":")))


if __name__ == "__main__":
    main()
