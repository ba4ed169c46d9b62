"""The props picture (ramp and seesaw board, glass tube, seesaw stand, at the
fixed regions the scene cuts them from) and the bedding texture."""
import math

import geom as G
from svg import shade
from toys import INK, WOOD, VARIANTS, rounded_rect

BOARD = (20, 20, 600, 26)
TUBE = (200, 70, 76, 256)
STAND = (20, 70, 120, 110)


def rig_props(doc):
    # board: the ramps stretch it to any length and about twice its height
    x, y, w, h = BOARD
    doc.poly(rounded_rect(x, y, x + w, y + h, 9), fill=INK)
    doc.poly(rounded_rect(x + 2.5, y + 2.5, x + w - 2.5, y + h - 2.5, 7),
             fill=doc.linear(0, y, 0, y + h, [(0, WOOD['light']), (0.5, WOOD['base']), (1, WOOD['dark'])]))
    doc.rect(x + 8, y + 5, w - 16, 2.5, fill='#ffffff', op=0.35, rx=1.2)
    for k in range(3):
        gy = y + 11 + k * 4
        pts = [(xx, gy + 1.2 * math.sin(xx / 23.0 + k * 2)) for xx in range(x + 14, x + w - 14, 6)]
        doc.line(pts, WOOD['grain'], 1.1, op=0.45)
    for k in range(1, 15):  # cleats that give little feet a grip
        cx = x + k * w / 15
        doc.rect(cx - 3, y + 3, 6, h - 6, fill=WOOD['dark'], op=0.55, rx=2)
    # glass tube, seen from the side; the scene stretches it vertically and
    # tints it pale blue and translucent, so only its cross-profile matters
    x, y, w, h = TUBE
    doc.rect(x, y, w, h, fill=doc.linear(x, 0, x + w, 0, [
        (0, '#6e93ad', 1.0), (0.06, '#9fc0d6', 0.95), (0.14, '#ffffff', 0.45), (0.5, '#ffffff', 0.12),
        (0.8, '#ffffff', 0.22), (0.9, '#ffffff', 0.55), (0.95, '#9fc0d6', 0.95), (1, '#6e93ad', 1.0)]))
    doc.rect(x + 11, y, 7, h, fill='#ffffff', op=0.75)
    doc.rect(x + 21, y, 3, h, fill='#ffffff', op=0.5)
    doc.rect(x + w - 14, y, 3, h, fill='#ffffff', op=0.55)
    # seesaw stand: apex at (60, 6) of its region, feet on the floor 98 below
    x, y, w, h = STAND
    V = VARIANTS[0]
    ax, ay = x + 60, y + 6
    legs = [(x + 10, y + 102), (ax - 5, ay + 2), (ax + 5, ay + 2), (x + 110, y + 102)]
    doc.poly(legs, fill=doc.linear(0, ay, 0, y + 104, [(0, shade(V['main'], 0.15)), (1, V['dark'])]),
             stroke=INK, sw=4)
    doc.poly([(x + 30, y + 104), (ax, y + 44), (x + 90, y + 104)], fill=INK)
    doc.poly([(x + 36, y + 104), (ax, y + 52), (x + 84, y + 104)], fill=shade(V['dark'], -0.35))
    doc.rect(x + 20, y + 84, 80, 7, fill=V['acc'], stroke=INK, sw=2.5, rx=3)
    doc.circle(ax, ay + 8, 8, fill=V['acc'], stroke=INK, sw=3)
    doc.circle(ax, ay + 8, 3, fill=V['acc_dark'])


SHAVING = '#f2dfb4'
SHAVING_D = '#d8b57a'
SHAVING_DD = '#b88e55'


def _wrapped(draw, x, *args):
    """Draws a motif at x and at x -/+ 256, so the texture tiles sideways."""
    for dx in (-256, 0, 256):
        if -40 < x + dx < 296:
            draw(x + dx, *args)


def bedding(doc):
    # the top 12 rows line the floors: a soft bumpy edge of wood shavings
    # over a band of curls; the rest of the picture continues the texture
    doc.rect(0, 5, 256, 251, fill=SHAVING)
    doc.rect(0, 9, 256, 4, fill=SHAVING_D, op=0.35)
    bumps = [(i * 16 + (5 if i % 2 else 0), 3.0 + (i * 7 % 5) * 0.5, 6 + (i * 5 % 4)) for i in range(16)]
    for bx, by, br in bumps:
        _wrapped(lambda x, y, r: doc.ellipse(x, y + 3, r, 4.2, fill=SHAVING), bx, by, br)
    for bx, by, br in bumps:
        _wrapped(lambda x, y, r: doc.line([(x - r * 0.8, y + 1.4), (x, y - 0.8), (x + r * 0.8, y + 1.4)],
                                          SHAVING_DD, 1.4, op=0.8), bx, by, br)
    curl = G.catmull_open([(-5, 0), (-2, -2), (2, -2), (5, 0)], 4)
    for i in range(40):  # dense curls in the strip itself
        x = i * 6.4 + (i % 3) * 1.5
        y = 6.5 + (i * 7 % 4) * 1.1
        _wrapped(lambda xx, yy, aa, cc: doc.line(G.move(curl, xx, yy, aa), cc, 1.3, op=0.9),
                 x, y, (i * 71) % 180, SHAVING_DD if i % 3 == 0 else SHAVING_D)
    for i in range(80):
        x = (i * 61) % 256 + (i % 3) * 3.0
        y = 16 + ((i * 37) % 236)
        _wrapped(lambda xx, yy, aa, cc: doc.line(G.move(curl, xx, yy, aa), cc, 1.3, op=0.85),
                 x, y, (i * 71) % 180, SHAVING_DD if i % 4 == 0 else SHAVING_D)
    for i in range(40):
        _wrapped(lambda xx, yy: doc.circle(xx, yy, 1.3, fill='#fff6df'), (i * 97) % 256, 6 + (i * 53) % 250)
