#!/usr/bin/env python3
"""Writes LICENSES.txt of the Windows zip: the licences of the game, of the
libraries and runtime pieces the Windows programs carry, and of the fonts,
in the machine-readable Debian copyright format the Linux packages use,
with Windows line ends.

    windows_licenses.py COPYRIGHT COPYRIGHT_WINDOWS OUT

COPYRIGHT_WINDOWS (tools/package/copyright-windows) gives the header and
the paragraphs of the Windows files, and the texts of the licences only
they need. COPYRIGHT (tools/package/copyright, the Linux packages') gives
the rest: its paragraphs of files under the game's app/ folder, which the
zip holds under the same app/ (the fonts), and every other licence text.
Each licence named by a paragraph is written once, after the paragraphs;
a licence named but given nowhere stops the script.
"""
import re
import sys

LINUX_APP = "usr/lib/tobrel-raroz/app/"


def paragraphs(path):
    """The paragraphs of a copyright file, each a list of (field, value) with
    continuation lines kept as they are (value lines after the first)."""
    with open(path, encoding="utf-8") as f:
        blocks = [b for b in re.split(r"\n\s*\n", f.read()) if b.strip()]
    out = []
    for block in blocks:
        fields = []
        for line in block.split("\n"):
            if line.startswith((" ", "\t")):
                if not fields:
                    sys.exit("%s: a continuation line opens a paragraph" % path)
                fields[-1] = (fields[-1][0], fields[-1][1] + "\n" + line)
            else:
                key, _, value = line.partition(":")
                fields.append((key, value.strip()))
        out.append(fields)
    return out


def field(paragraph, key):
    return next((v for k, v in paragraph if k == key), None)


def licence_names(expression):
    """The licences an expression names: "A and (B or C)" gives A, B, C;
    "X with Y exception" is one licence."""
    names = []
    for part in re.split(r"\s+(?:and|or)\s+", expression.replace("(", " ").replace(")", " ").strip()):
        if part and part not in names:
            names.append(part)
    return names


def licence_texts(paras):
    """{name: full License field (name line and text)} of every licence a
    file defines, stand-alone or inside a Files paragraph."""
    texts = {}
    for p in paras:
        value = field(p, "License")
        if value is not None and "\n" in value:
            texts[value.split("\n", 1)[0].strip()] = value
    return texts


def render(paragraph):
    return "\n".join("%s: %s" % (k, v) if not v.startswith("\n") else "%s:%s" % (k, v) for k, v in paragraph)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    linux, windows = paragraphs(sys.argv[1]), paragraphs(sys.argv[2])
    header, windows_files = windows[0], [p for p in windows[1:] if field(p, "Files") is not None]
    shared_files = []
    for p in linux:
        files = field(p, "Files")
        if files is None or not all(f.startswith(LINUX_APP) for f in files.split()):
            continue
        shared_files.append([("Files", " ".join("app/" + f[len(LINUX_APP):] for f in files.split()))] +
                            [(k, v) for k, v in p if k != "Files"])
    files_paragraphs = []
    for p in windows_files + shared_files:
        # A Files paragraph names its licence; the text follows on its own.
        files_paragraphs.append([(k, v.split("\n", 1)[0] if k == "License" else v) for k, v in p])
    texts = licence_texts(linux)
    texts.update(licence_texts(windows))
    wanted = []
    for p in files_paragraphs:
        for name in licence_names(field(p, "License") or ""):
            if name not in wanted:
                wanted.append(name)
    missing = [n for n in wanted if n not in texts]
    if missing:
        sys.exit("windows_licenses: no text for the licence(s) %s" % ", ".join(missing))
    blocks = [render(header)] + [render(p) for p in files_paragraphs] + ["License: " + texts[n] for n in wanted]
    with open(sys.argv[3], "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n\n".join(blocks) + "\n")


if __name__ == "__main__":
    main()
