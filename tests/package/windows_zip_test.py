#!/usr/bin/env python3
"""The Windows zip as a player gets it (made by tools/package.sh into DIST):

- README.txt: plain ASCII with Windows line ends, naming the program to
  start, the save file's place, every key of README.md's Controls table and
  every file and folder at the top of the zip;
- LICENSES.txt: Windows line ends; every program and DLL of the zip and
  every font has its paragraph, every licence a paragraph names has its
  text, the texts shared with tools/package/copyright are the same words,
  and the pieces built into the programs are named;
- app/kelvra_provenance.json: the windows-x86_64 table (cJSON compiled in,
  hashing by Windows CNG and no OpenSSL, the mingw-w64 and GCC runtimes),
  SDL3 and SDL3_image bundled with the versions their DLLs carry in their
  own version resources, and the size and SHA-256 of every file;
- what the programs import (with x86_64-w64-mingw32-objdump, when there):
  SDL's DLLs and Windows' own, nothing of cJSON, OpenSSL or the C++ runtime.

  windows_zip_test.py DIST SOURCE_DIR

Exit 77 (skipped) when DIST holds no Windows zip.
"""
import hashlib
import io
import json
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def paragraphs(text):
    """Debian copyright paragraphs: lists of (field, value with continuation lines)."""
    out = []
    for block in re.split(r"\n\s*\n", text.replace("\r\n", "\n")):
        if not block.strip():
            continue
        fields = []
        for line in block.split("\n"):
            if line.startswith(" ") and fields:
                fields[-1] = (fields[-1][0], fields[-1][1] + "\n" + line)
            else:
                key, _, value = line.partition(":")
                fields.append((key, value.strip()))
        out.append(dict(fields))
    return out


def licence_bodies(paras):
    return {p["License"].split("\n", 1)[0].strip(): p["License"].split("\n", 1)[1]
            for p in paras if "License" in p and "\n" in p["License"]}


def check_readme(data, top_names, source):
    check(b"\n" not in data.replace(b"\r\n", b""), "README.txt has line ends other than CRLF")
    check(all(b < 128 for b in data), "README.txt is not plain ASCII")
    text = data.decode("ascii", "replace").replace("\r\n", "\n")
    check("tobrel_raroz.exe" in text, "README.txt does not say to start tobrel_raroz.exe")
    check("%APPDATA%\\KelvraLang\\tobrel_tower\\tower.ascii" in text, "README.txt does not say where the save is")
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    table = re.search(r"^## Controls\n(.*?)^#", readme, re.M | re.S).group(1)
    keys = [row.split("|")[1].strip() for row in table.splitlines() if row.startswith("| ") and "---" not in row]
    check(len(keys) >= 10, "README.md's Controls table has only %d rows" % len(keys))
    for key in keys:
        spelled = key.replace("\u2212", "-")
        check(re.search(r"^ +%s +\S" % re.escape(spelled), text, re.M) is not None,
              "README.txt lists no key %r" % spelled)
    for name in top_names:
        check(name.replace("/", "\\") in text, "README.txt does not say what %s is" % name)


def check_licences(data, names, source):
    check(b"\n" not in data.replace(b"\r\n", b""), "LICENSES.txt has line ends other than CRLF")
    paras = paragraphs(data.decode("utf-8"))
    files = [p for p in paras if "Files" in p]
    bodies = licence_bodies(paras)
    named = set()
    for p in files:
        expression = p["License"].replace("(", " ").replace(")", " ")
        named.update(n.strip() for n in re.split(r"\s+(?:and|or)\s+", expression.strip()))
    for n in sorted(named):
        check(n in bodies and bodies[n].strip(), "LICENSES.txt names the licence %r without its text" % n)
    patterns = [pat for p in files for pat in p["Files"].split() if pat != "*"]
    for name in names:
        if name.endswith((".exe", ".dll", ".ttf")):
            check(any(re.fullmatch(re.escape(pat).replace("\\*", ".*"), name) for pat in patterns),
                  "LICENSES.txt has no paragraph for %s" % name)
    fonts = [n for n in names if n.endswith(".ttf")]
    check(fonts, "the zip holds no fonts")
    for font in fonts:
        para = next((p for p in files if font in p["Files"].split()), {})
        check(para.get("License") == "OFL-1.1", "%s is not under OFL-1.1 in LICENSES.txt" % font)
    with open(os.path.join(source, "tools", "package", "copyright"), encoding="utf-8") as f:
        linux = licence_bodies(paragraphs(f.read()))
    for n in ("Zlib", "Expat", "public-domain", "OFL-1.1", "Tobrel-Raroz"):
        check(bodies.get(n) == linux.get(n), "the %s text differs from tools/package/copyright's" % n)
    text = data.decode("utf-8")
    for piece in ("SDL3.dll", "SDL3_image.dll", "stb_image", "nanosvg", "stb_truetype", "cJSON", "mingw-w64",
                  "winpthreads", "libstdc++", "libgcc", "GCC RUNTIME LIBRARY EXCEPTION", "Lilita One", "Varela Round"):
        check(piece in text, "LICENSES.txt does not name %s" % piece)


def dll_version(data):
    sys.path.insert(0, os.path.join(SOURCE, "tools", "windows"))
    from pe_resources import RT_VERSION, resources
    from version_info import read_version_info
    found = [d for (t, _, _), d in resources(data).items() if t == RT_VERSION]
    if not found:
        return None
    a, b, c, _ = read_version_info(found[0])[0]["product"]
    return "%d.%d.%d" % (a, b, c)


def check_provenance(manifest, zf, top, version):
    check(manifest.get("platform") == "windows-x86_64", "the manifest's platform is %r" % manifest.get("platform"))
    check(manifest.get("package") == "zip", "the manifest's package is %r" % manifest.get("package"))
    check(manifest.get("version") == version, "the manifest's version is %r, not %s" % (manifest.get("version"), version))
    libs = {lib["name"]: lib for lib in manifest.get("libraries", [])}
    for name in ("SDL3", "SDL3_image"):
        lib = libs.get(name, {})
        check(lib.get("in_package") == "bundled", "%s is not bundled: %r" % (name, lib))
        carried = dll_version(zf.read(top + name + ".dll"))
        check(carried is not None and lib.get("version") == carried,
              "the manifest gives %s %r, its DLL says %r" % (name, lib.get("version"), carried))
    cjson = libs.get("cJSON", {})
    check(cjson.get("in_package") == "compiled in" and re.fullmatch(r"\d+\.\d+\.\d+", cjson.get("version", "")),
          "cJSON is not compiled in with its version: %r" % cjson)
    check(not any("openssl" in n.lower() for n in libs), "the Windows manifest lists OpenSSL")
    cng = [lib for n, lib in libs.items() if "CNG" in n and "bcrypt" in n]
    check(len(cng) == 1 and cng[0]["in_package"] == "system", "no Windows CNG (bcrypt.dll) entry: %r" % sorted(libs))
    for piece in ("mingw-w64", "GCC runtime"):
        found = [lib for n, lib in libs.items() if n.startswith(piece)]
        check(len(found) == 1 and found[0]["in_package"] == "compiled in" and found[0]["version"],
              "no %s entry compiled in with a version: %r" % (piece, found))
    listed = {f["path"]: f for f in manifest.get("files", [])}
    # files_root is relative to the manifest's own folder (app/).
    base = posixpath.normpath(posixpath.join("app", manifest.get("files_root", ".")))
    root = top if base == "." else top + base + "/"
    for name in ("README.txt", "LICENSES.txt", "tobrel_raroz.exe", "SDL3.dll"):
        check(name in listed, "the manifest does not list %s" % name)
    for path, entry in listed.items():
        data = zf.read(root + path)
        check(len(data) == entry["size"] and hashlib.sha256(data).hexdigest() == entry["sha256"],
              "the manifest's size or SHA-256 of %s is not the zip's" % path)


def check_imports(zf, top):
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    if objdump is None:
        print("note: no x86_64-w64-mingw32-objdump: the programs' imports are not checked")
        return
    with tempfile.TemporaryDirectory(prefix="kelvra_zip_imports_") as folder:
        for program in ("tobrel_raroz.exe", "kelvra_replay.exe", "kelvra_state.exe"):
            path = os.path.join(folder, program)
            with open(path, "wb") as f:
                f.write(zf.read(top + program))
            dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True).stdout
            dlls = sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)})
            check(dlls, "%s imports no DLL at all (objdump read nothing)" % program)
            for dll in dlls:
                check(not re.match(r"(libcjson|cjson|libcrypto|libssl|libstdc\+\+|libgcc|libwinpthread)", dll),
                      "%s imports %s, which the manifest says is compiled in or not used" % (program, dll))
            if program == "tobrel_raroz.exe":
                check("bcrypt.dll" in dlls, "tobrel_raroz.exe does not import bcrypt.dll (CNG)")


def main():
    global SOURCE
    dist, SOURCE = sys.argv[1], sys.argv[2]
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"^project\(TobrelRaroz VERSION ([0-9.]+)", f.read(), re.M).group(1)
    path = os.path.join(dist, "tobrel-raroz-%s-windows-x86_64.zip" % version)
    if not os.path.isfile(path):
        print("skipped: no Windows zip in %s (no Windows build was packaged)" % dist)
        return 77
    with zipfile.ZipFile(path) as zf:
        top = "tobrel-raroz-%s-windows-x86_64/" % version
        names = [n[len(top):] for n in zf.namelist() if n.startswith(top) and not n.endswith("/")]
        check(len(names) == len([n for n in zf.namelist() if not n.endswith("/")]),
              "files outside the zip's one top folder")
        top_names = sorted({n.split("/")[0] + ("/" if "/" in n else "") for n in names})
        for needed in ("README.txt", "LICENSES.txt", "tobrel_raroz.exe", "SDL3.dll", "app/kelvra_provenance.json"):
            check(needed in names, "the zip lacks %s" % needed)
        if failures:
            print("\n".join("FAIL: " + f for f in failures))
            return 1
        check_readme(zf.read(top + "README.txt"), top_names, SOURCE)
        check_licences(zf.read(top + "LICENSES.txt"), names, SOURCE)
        check_provenance(json.load(io.TextIOWrapper(zf.open(top + "app/kelvra_provenance.json"), "utf-8")), zf, top,
                         version)
        check_imports(zf, top)
    for f in failures:
        print("FAIL: " + f)
    print("windows zip: %s, %d files, %d problems" % (os.path.basename(path), len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
