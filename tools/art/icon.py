"""The game's icon: a golden gerbil looking out of a round tower window
under the tower's red roof, on a rounded square. Drawn at 256 x 256; the
packages render it at the sizes desktops ask for and ship the SVG as the
scalable one."""
import gerbil
from coats import COATS
from ui_art import heart_pts

SIZE = 256
HEAD_SCALE = 2.9


def _ears(doc, coat, outline):
    ear = gerbil.front_ear(0)
    for sx in (-1, 1):
        doc.group('translate(%s %s) rotate(%d)' % (sx * 19, -43, sx * 28))
        if outline:
            gerbil.draw_outline(doc, ear, coat)
        else:
            gerbil.draw_fill(doc, ear, coat)
        doc.end()


def icon(doc):
    coat = COATS[0]
    # the tile: warm wall colour with a lighter top
    doc.rect(8, 8, 240, 240, rx=52, fill=doc.linear(0, 8, 0, 248, [(0, '#fff1d6'), (1, '#f3c98f')]),
             stroke='#3a2a22', sw=8)
    # the round window the gerbil looks out of
    doc.circle(128, 150, 86, fill=doc.radial(128, 170, 96, [(0, '#7d5a44'), (1, '#4a3125')]))
    doc.circle(128, 150, 86, stroke='#3a2a22', sw=8, fill='none')
    # the roof
    doc.poly([(22, 70), (128, 14), (234, 70)], fill='#d9614f', stroke='#3a2a22', sw=8)
    doc.line([(40, 62), (128, 24), (216, 62)], '#f6e2c0', 6)
    # the gerbil, outline under fill as on the part sheets
    head = gerbil.front_head(0, False)
    doc.group('translate(128 226) scale(%s)' % HEAD_SCALE)
    _ears(doc, coat, True)
    gerbil.draw_outline(doc, head, coat)
    _ears(doc, coat, False)
    gerbil.draw_fill(doc, head, coat)
    doc.end()
    # a heart bubble, the game's currency
    doc.circle(206, 196, 30, fill='#ffffff', op=0.9, stroke='#3a2a22', sw=5)
    doc.poly(heart_pts(206, 197, 1.15), fill='#e8505b')
