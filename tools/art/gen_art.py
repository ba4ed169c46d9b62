"""Writes the SVG sources of the game's artwork.

    python3 tools/art/gen_art.py

Sheets the game loads as PNG (gerbil parts, toys, props, bedding) are written
to tools/art/svg/ and baked by tools/art/make_art.sh with kelvra_art_bake at
BAKE_DENSITY times their size in the game, so that a display of up to that
many pixels per logical pixel only ever gets them reduced, never enlarged; the
interface images the game loads as SVG go straight to assets/ui/."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gerbil  # noqa: E402
import icon  # noqa: E402
import toys  # noqa: E402
import props  # noqa: E402
import ui_art  # noqa: E402
from coats import COATS  # noqa: E402
from svg import Doc  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SVG_DIR = os.path.join(HERE, 'svg')
UI_DIR = os.path.join(ROOT, 'assets', 'ui')

# Pixels per logical pixel of the baked sheets: the game asks for each sheet
# at its logical size (the SVG's own size) and prepares it for the display's
# density from these pixels.
BAKE_DENSITY = 2

# (source, output PNG under assets/, width, height in pixels) for the baker
BAKED = []


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='\n') as f:
        f.write(doc.text())


def baked(name, doc, density=BAKE_DENSITY):
    write(os.path.join(SVG_DIR, name + '.svg'), doc)
    BAKED.append((name, doc.w * density, doc.h * density))


def main():
    for look, coat in enumerate(COATS):
        doc = Doc(gerbil.CELL * gerbil.COLUMNS, gerbil.CELL * 4)
        gerbil.sheet(doc, look, coat)
        baked('parts_%d' % look, doc)
    for sheet in (0, 1):
        doc = Doc(256 * 8, 256 * 6)
        toys.sheet(doc, sheet)
        baked('toys_%d' % sheet, doc)
    doc = Doc(640, 340)
    props.rig_props(doc)
    # The scene stretches the ramp board to 1.8 times the height of its
    # pixels (26 to 46.8), so the props need 1.8 times the display's density:
    # four times their size keeps them sharp up to a density of 2.
    baked('rig_props', doc, density=4)
    doc = Doc(256, 256)
    props.bedding(doc)
    baked('bedding', doc)
    for name, fn, w, h in (('discs', ui_art.discs, 1280, 256), ('icons', ui_art.icons, 1024, 768),
                           ('walls', ui_art.walls, 2048, 256), ('roof', ui_art.roof, 1024, 256)):
        doc = Doc(w, h)
        fn(doc)
        write(os.path.join(UI_DIR, name + '.svg'), doc)
    # The desktop icon: not loaded by the game; the release packages render
    # it at every icon size (tools/package.sh).
    doc = Doc(icon.SIZE, icon.SIZE)
    icon.icon(doc)
    write(os.path.join(SVG_DIR, 'icon.svg'), doc)
    with open(os.path.join(SVG_DIR, 'bake.txt'), 'w', newline='\n') as f:
        for name, w, h in BAKED:
            f.write('%s %d %d\n' % (name, w, h))


if __name__ == '__main__':
    main()
