#!/usr/bin/env python3
"""Writes README.txt of the Windows zip: tools/package/README-windows.txt
with its @KEYS@ line replaced by the Controls table of README.md (the keys
the game answers to, kept in one place), as plain ASCII text with Windows
line ends.

    windows_readme.py README_WINDOWS README_MD OUT

Each table row becomes the key in a column of its own and the description
wrapped beside it. Characters outside ASCII that the table uses are spelled
in ASCII; any other stops the script.
"""
import re
import sys
import textwrap

ASCII_SPELLING = {"\u2212": "-", "\u2013": "-", "\u2014": "-", "\u2019": "'", "\u2018": "'", "\u201c": '"',
                  "\u201d": '"', "\u2026": "...", "\u00a0": " ", "\u00d7": "x"}
KEY_COLUMN = 24
WIDTH = 76


def controls(readme):
    """(key, description) rows of the table under "## Controls"."""
    m = re.search(r"^## Controls\s*\n(.*?)(?=^#|\Z)", readme, re.M | re.S)
    if not m:
        sys.exit("windows_readme: README.md has no Controls section")
    rows = []
    for line in m.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.startswith("|") or len(cells) != 2 or not cells[0] or set(cells[0]) <= set("-: "):
            continue
        rows.append((cells[0], cells[1]))
    if not rows:
        sys.exit("windows_readme: the Controls table of README.md has no rows")
    return rows


def plain(text):
    text = re.sub(r"[`*]", "", text)
    out = "".join(ASCII_SPELLING.get(ch, ch) for ch in text)
    odd = sorted({ch for ch in out if ord(ch) > 126})
    if odd:
        sys.exit("windows_readme: no ASCII spelling for %s" % ", ".join("U+%04X" % ord(c) for c in odd))
    return out


def keys_block(rows):
    lines = []
    for key, what in rows:
        key, what = plain(key), plain(what)
        wrapped = textwrap.wrap(what, WIDTH - KEY_COLUMN - 4) or [""]
        if len(key) > KEY_COLUMN - 2:
            lines.append("    " + key)
            lines += [" " * (KEY_COLUMN + 4) + w for w in wrapped]
        else:
            lines.append("    " + key.ljust(KEY_COLUMN) + wrapped[0])
            lines += [" " * (KEY_COLUMN + 4) + w for w in wrapped[1:]]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        template = f.read()
    with open(sys.argv[2], encoding="utf-8") as f:
        rows = controls(f.read())
    if template.count("@KEYS@") != 1:
        sys.exit("windows_readme: %s needs one @KEYS@ line" % sys.argv[1])
    text = plain(template.replace("@KEYS@", keys_block(rows)))
    with open(sys.argv[3], "w", encoding="ascii", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
