"""The toy sheets: eight kinds, each in three looks (variants) of four
frames. Cell 256 x 256; the toy stands on the floor line y = FLOOR at the
cell's centre column (the game pins cell point (128, 232) to the floor under
the toy). Kind k lives on sheet k div 4, frame f of it in cell
f + 12 * (k mod 4), f = variant * 4 + state."""
import math

import geom as G
from svg import shade

CELL = 256
FLOOR = 232
CX = 128
INK = '#3a2a22'
LW = 4.6  # toy outline width

VARIANTS = [
    dict(main='#ef6b5b', dark='#c2493d', acc='#ffd45c', acc_dark='#e0a52c', light='#ffc2b8', alt='#5bb0e8'),
    dict(main='#4fa3e0', dark='#2f74b0', acc='#ffe08a', acc_dark='#e6b445', light='#b9def8', alt='#f07a9a'),
    dict(main='#7cc36a', dark='#4c9143', acc='#c7a0f2', acc_dark='#9468cc', light='#d2f0c4', alt='#ffb347'),
]
WOOD = dict(base='#deaa6a', dark='#b47a40', light='#f1cf9c', grain='#a86f38')


def ink(doc, pts, fill, w=LW, op=1.0):
    doc.poly(pts, fill=fill, stroke=INK, sw=w, op=op)


def rounded_rect(x0, y0, x1, y1, r, n=8):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(n + 1):
            a = math.radians(a0 + 90 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def shadow(doc, w, h=9):
    doc.ellipse(CX, FLOOR - 1, w, h, fill='#3a2a22', op=0.18)


# ------------------------------------------------------------------ kinds

def wheel(doc, v, st):
    V = VARIANTS[v]
    cy = 124  # running circle centre: 54 toy units above the floor
    shadow(doc, 92)
    # base and axle post
    ink(doc, rounded_rect(CX - 70, FLOOR - 14, CX + 70, FLOOR + 1, 7), V['dark'])
    ink(doc, [(CX - 14, FLOOR - 12), (CX - 7, cy), (CX + 7, cy), (CX + 14, FLOOR - 12)], V['acc_dark'])
    # back plate, tread ring, rungs, spokes
    doc.circle(CX, cy, 101, fill=INK)
    doc.circle(CX, cy, 96.5, fill=V['main'])
    doc.circle(CX, cy, 90, fill=doc.radial(CX - 20, cy - 25, 110, [(0, shade(V['light'], 0.4)), (1, V['light'])]))
    rot = st * 15.0  # six spokes: four frames cover one 60-degree period
    for k in range(24):
        a = math.radians(rot + k * 15)
        p0 = (CX + 90.5 * math.cos(a), cy + 90.5 * math.sin(a))
        p1 = (CX + 98 * math.cos(a), cy + 98 * math.sin(a))
        doc.line([p0, p1], V['dark'], 3.2)
    for k in range(6):
        a = rot + k * 60
        sp = G.move([(0, -4.5), (84, -3), (84, 3), (0, 4.5)], CX, cy, a)
        ink(doc, sp, V['main'], 3.0)
    # little windows between the spokes make the turning easy to see
    for k in range(6):
        a = math.radians(rot + k * 60 + 30)
        doc.circle(CX + 58 * math.cos(a), cy + 58 * math.sin(a), 10, fill=shade(V['light'], -0.12),
                   stroke=V['dark'], sw=2.5)
    doc.circle(CX, cy, 17, fill=V['acc'], stroke=INK, sw=LW)
    doc.circle(CX, cy, 6, fill=V['acc_dark'])
    doc.circle(CX - 5, cy - 6, 4, fill='#ffffff', op=0.6)


def tunnel(doc, v, st):
    V = VARIANTS[v]
    top, bot = 118, FLOOR
    x0, x1 = 18, 238
    mid = (top + bot) / 2
    ry = (bot - top) / 2
    shadow(doc, 116, 8)
    body = G.catmull_closed([(x0 + 14, top), (CX, top - 3), (x1 - 14, top), (x1 + 2, mid - 30), (x1 + 2, mid + 30),
                             (x1 - 14, bot), (CX, bot + 2), (x0 + 14, bot), (x0, mid + 30), (x0, mid - 30)], 10)
    ink(doc, body, doc.linear(0, top, 0, bot, [(0, V['light']), (0.35, V['main']), (1, V['dark'])]))
    # ribs
    for i in range(1, 7):
        x = x0 + 16 + (x1 - x0 - 32) * i / 7
        rib = G.catmull_open([(x - 4, top + 2), (x + 3, mid), (x - 4, bot - 1)], 8)
        doc.line(rib, shade(V['dark'], -0.15), 3.2, op=0.8)
        doc.line([(p[0] + 4, p[1]) for p in rib[2:-2]], V['light'], 2.2, op=0.5)
    # open end on the left, rim on the right
    ink(doc, G.ellipse(x0 + 14, mid, 17, ry + 2), V['acc'])
    doc.ellipse(x0 + 16, mid + 2, 10, ry - 8, fill='#2b1d18')
    ink(doc, G.ellipse(x1 - 14, mid, 13, ry + 1), V['acc_dark'])
    doc.ellipse(x1 - 14, mid, 7, ry - 10, fill=V['acc'])
    doc.ellipse(CX - 20, top + 14, 60, 5, fill='#ffffff', op=0.35)
    # a few dots of decoration
    for i, x in enumerate((CX - 60, CX + 4, CX + 66)):
        doc.circle(x, mid + 8 + (i % 2) * 10, 6, fill=V['acc'], stroke=INK, sw=2.2)


def bitten(x0, y0, x1, y1, r, bites):
    """A rounded block with round bites taken out of it: boundary points that
    fall inside a bite circle are pushed out onto that circle."""
    pts = rounded_rect(x0, y0, x1, y1, r, 10)
    dense = []
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        n = max(1, int(math.hypot(b[0] - a[0], b[1] - a[1]) / 1.5))
        for k in range(n):
            dense.append((a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n))
    out = []
    for p in dense:
        for cx, cy, br in bites:
            d = math.hypot(p[0] - cx, p[1] - cy)
            if d < br:
                if d < 1e-6:
                    continue
                p = (cx + (p[0] - cx) * br / d, cy + (p[1] - cy) * br / d)
                # keep the arc inside the block
                p = (min(max(p[0], x0), x1), min(max(p[1], y0), y1))
        out.append(p)
    return out


CHEW_BITES = [
    [],
    [(70, 146, 15)],
    [(70, 146, 22), (66, 184, 16), (96, 138, 12)],
    [(58, 150, 44), (70, 206, 20), (120, 128, 26)],
]


def chew(doc, v, st):
    shadow(doc, 70)
    W = WOOD
    bites = CHEW_BITES[st]
    if v == 0:  # a pine block with holes
        x0, y0, x1, y1 = 68, 136, 188, FLOOR
        shape = bitten(x0, y0, x1, y1, 10, bites)
        ink(doc, shape, doc.linear(0, y0, 0, y1, [(0, W['light']), (1, W['base'])]))
        for hx, hy, hr in ((150, 166, 11), (112, 204, 8), (165, 210, 6)):
            if all(math.hypot(hx - bx, hy - by) > br + hr for bx, by, br in bites):
                doc.circle(hx, hy, hr, fill=W['dark'], stroke=INK, sw=2.5)
        for gy in (156, 182):
            seg = [(x, gy + 3 * math.sin(x / 9.0)) for x in range(96, 182, 4)]
            seg = [p for p in seg if G.inside(shape, p) and all(math.hypot(p[0] - bx, p[1] - by) > br + 3
                                                                for bx, by, br in bites)]
            if len(seg) > 2:
                doc.line(seg, W['grain'], 2.0, op=0.7)
    elif v == 1:  # a log lying on its side, bark on top
        x0, y0, x1, y1 = 64, 150, 196, FLOOR
        shape = bitten(x0, y0, x1, y1, 30, bites)
        ink(doc, shape, doc.linear(0, y0, 0, y1, [(0, '#9b6a3f'), (1, '#7a5130')]))
        for k in range(5):
            x = 96 + k * 22
            doc.line([(x, 158), (x + 6, 180), (x + 2, 206)], '#5e3c22', 2.2, op=0.7)
        if st < 3:
            ink(doc, G.ellipse(188, (y0 + y1) / 2, 16, (y1 - y0) / 2 - 1), W['light'])
            for rr in (10, 20, 30):
                doc.ellipse(188, (y0 + y1) / 2, rr * 0.4, rr * 0.9, stroke=W['grain'], sw=1.6)
    else:  # a woven willow ball
        r = 50 if st < 3 else 30
        cy = FLOOR - r - 2
        ink(doc, G.circle(CX + 6, cy, r), '#d7b277')
        for k in range(-3, 4):
            doc.ellipse(CX + 6, cy, r * abs(math.cos(k * 0.42)) + 1, r - 2, stroke='#a77b43', sw=2.6)
            doc.ellipse(CX + 6, cy + k * r * 0.26, r * math.sqrt(max(0.05, 1 - (k * 0.26) ** 2)) - 1, 3,
                        stroke='#8e6535', sw=2.0, op=0.8)
        for bx, by, br in bites:
            if math.hypot(bx - CX - 6, by - cy) < r + br:
                doc.circle(bx + 10, by + 10, br * 0.45, fill='#8e6535', op=0.0)
        if st > 0:
            doc.circle(CX - r * 0.55, cy - r * 0.2, 8 + 4 * st, fill='#6b4a26', stroke=INK, sw=2.2)
    # wood chips once gnawing has started
    for i in range(st * 3):
        x = 40 + (i * 37) % 70
        y = FLOOR - 3 - (i % 3) * 2
        ang = (i * 53) % 180
        doc.ellipse(x, y, 5, 2.2, fill=W['light'], stroke=INK, sw=1.4, a=ang)


def hut(doc, v, st):
    V = VARIANTS[v]
    shadow(doc, 96)
    if v == 0:  # a wooden cabin with a red roof
        ink(doc, rounded_rect(46, 118, 210, FLOOR, 8), doc.linear(0, 118, 0, FLOOR, [(0, WOOD['light']),
                                                                                    (1, WOOD['base'])]))
        for y in (140, 162, 184, 206):
            doc.line([(50, y), (206, y)], WOOD['grain'], 2.2, op=0.6)
        roof = [(28, 126), (CX, 38), (228, 126), (218, 136), (CX, 56), (38, 136)]
        ink(doc, G.catmull_closed([(24, 128), (CX, 34), (232, 128), (226, 140), (CX, 58), (30, 140)], 3)
            if False else roof, V['main'])
        ink(doc, [(40, 128), (CX, 50), (216, 128)], V['main'])
        for k in range(1, 4):
            t = k / 4
            doc.line([(40 + (CX - 40) * t, 128 - 78 * t), (216 - (216 - CX) * t, 128 - 78 * t)], V['dark'], 2.4,
                     op=0.0)
        doc.line([(62, 116), (CX, 62), (194, 116)], V['dark'], 3, op=0.6)
        door_c = (CX, 196)
    elif v == 1:  # a dome
        dome = [(40, FLOOR)] + [(CX + 90 * math.cos(math.radians(a)), FLOOR - 150 * math.sin(math.radians(a)))
                                for a in range(180, -1, -6)] + [(216, FLOOR)]
        dome = [(CX - 88 * math.cos(math.radians(a)), FLOOR - 148 * math.sin(math.radians(a))) for a in
                range(0, 181, 6)]
        ink(doc, dome, doc.radial(CX - 30, 110, 150, [(0, V['light']), (1, V['main'])]))
        for k in (1, 2, 3):
            y = FLOOR - 148 * k / 4
            w = 88 * math.sqrt(1 - (k / 4) ** 2)
            doc.line([(CX - w + 3, y), (CX + w - 3, y)], V['dark'], 2.4, op=0.5)
        doc.ellipse(CX - 34, 112, 18, 30, fill='#ffffff', op=0.25, a=20)
        door_c = (CX, 198)
    else:  # a mushroom house
        ink(doc, rounded_rect(70, 126, 186, FLOOR, 26), '#fff3dc')
        cap = G.catmull_closed([(24, 138), (40, 84), (CX, 42), (216, 84), (232, 138), (CX, 128)], 10)
        ink(doc, cap, doc.radial(CX - 30, 70, 140, [(0, shade(V['alt'], 0.2)), (1, V['alt'])]))
        for x, y, r in ((80, 92, 11), (128, 70, 9), (176, 96, 12), (60, 124, 6), (150, 112, 7), (204, 124, 6)):
            doc.circle(x, y, r, fill='#fffaf0', stroke=INK, sw=2)
        door_c = (CX, 198)
    # round door
    dx, dy = door_c
    door = [(dx - 26, FLOOR)] + [(dx + 26 * math.cos(math.radians(a)), dy - 10 + 30 * math.sin(math.radians(a)))
                                 for a in range(180, 361, 10)] + [(dx + 26, FLOOR)]
    ink(doc, door, '#3b2620')
    doc.ellipse(dx, FLOOR - 4, 22, 5, fill='#5a3a2c')
    # small round window
    wx = 178 if v != 1 else 170
    wy = 164 if v != 1 else 170
    ink(doc, G.circle(wx, wy, 13), '#ffe9a8', 3.5)
    doc.line([(wx - 12, wy), (wx + 12, wy)], INK, 2.2)
    doc.line([(wx, wy - 12), (wx, wy + 12)], INK, 2.2)
    # what changes between naps: a flower, a flag, a star light
    if st == 1:
        doc.line([(76, FLOOR - 2), (74, FLOOR - 30)], '#4c9143', 3)
        for k in range(5):
            a = math.radians(k * 72)
            doc.circle(74 + 6 * math.cos(a), FLOOR - 34 + 6 * math.sin(a), 5, fill=V['acc'], stroke=INK, sw=1.6)
        doc.circle(74, FLOOR - 34, 3.5, fill='#e0702e')
    elif st == 2:
        top = {0: (CX, 40), 1: (CX, 84), 2: (CX, 44)}[v]
        doc.line([top, (top[0], top[1] - 34)], INK, 3)
        ink(doc, [(top[0], top[1] - 34), (top[0] + 26, top[1] - 27), (top[0], top[1] - 20)], V['acc'], 2.5)
    elif st == 3:
        sx, sy = 70, 150
        pts = []
        for k in range(10):
            r = 11 if k % 2 == 0 else 5
            a = math.radians(-90 + k * 36)
            pts.append((sx + r * math.cos(a), sy + r * math.sin(a)))
        ink(doc, pts, '#ffe14d', 2.4)


def ball(doc, v, st):
    V = VARIANTS[v]
    cy, r = 180, 52
    doc.ellipse(CX, FLOOR - 1, 40, 6, fill=INK, op=0.0)
    colours = [[V['main'], '#ffffff', V['acc'], '#ffffff', V['alt'], '#ffffff'],
               [V['main'], V['acc'], V['main'], V['acc'], V['main'], V['acc']],
               [V['main'], V['alt'], V['acc'], V['main'], V['alt'], V['acc']]][v]
    doc.circle(CX, cy, r + LW / 2, fill=INK)
    for k in range(6):
        a0, a1 = k * 60, (k + 1) * 60
        pts = [(CX, cy)] + [(CX + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
                            for a in range(a0, a1 + 1, 5)]
        doc.poly(pts, fill=colours[k])
    for k in range(6):
        a = math.radians(k * 60)
        doc.line([(CX, cy), (CX + r * math.cos(a), cy + r * math.sin(a))], shade(INK, 0.2), 1.6, op=0.5)
    if v == 1:
        for k in range(6):
            a = math.radians(k * 60 + 30)
            doc.circle(CX + 32 * math.cos(a), cy + 32 * math.sin(a), 6, fill='#ffffff', op=0.9)
    doc.circle(CX, cy, 12, fill='#ffffff', stroke=INK, sw=3)
    doc.circle(CX, cy, 5, fill=colours[0])
    doc.ellipse(CX - 20, cy - 24, 14, 8, fill='#ffffff', op=0.45, a=-35)


def sand(doc, v, st):
    V = VARIANTS[v]
    SAND, SAND_D = '#f3dc9e', '#dcbc72'
    shadow(doc, 104)
    # sand heaped above the rim, then the tub's front
    mound = G.catmull_closed([(34, 166), (64, 150), (CX, 141), (192, 150), (222, 166), (CX, 172)], 10)
    ink(doc, mound, doc.linear(0, 146, 0, 170, [(0, shade(SAND, 0.35)), (1, SAND)]))
    for i in range(14):
        x = 52 + (i * 47) % 152
        y = 152 + (i * 13) % 12
        doc.circle(x, y, 1.8, fill=SAND_D)
    tub = G.catmull_closed([(24, 164), (CX, 172), (232, 164), (222, 200), (196, FLOOR - 2), (CX, FLOOR + 1),
                            (60, FLOOR - 2), (34, 200)], 10)
    ink(doc, tub, doc.linear(0, 160, 0, FLOOR, [(0, V['main']), (1, V['dark'])]))
    ink(doc, G.catmull_closed([(20, 164), (CX, 156), (236, 164), (CX, 176)], 10), V['light'], 3.8)
    doc.poly(G.catmull_closed([(34, 165), (CX, 159), (222, 165), (CX, 171)], 10), fill=SAND)
    doc.ellipse(CX - 40, 196, 40, 6, fill='#ffffff', op=0.25)
    for k in range(3):
        doc.circle(84 + k * 44, 206, 5, fill=V['acc'], stroke=INK, sw=2)
    # dust and flying grains while a gerbil rolls
    if st > 0:
        rnd = [(0.3, 0.7), (0.8, 0.2), (0.55, 0.45), (0.1, 0.9), (0.95, 0.6), (0.4, 0.15), (0.7, 0.85), (0.2, 0.35)]
        for i, (a, b) in enumerate(rnd):
            side = -1 if (i + st) % 2 == 0 else 1
            x = CX + side * (30 + 80 * a) + st * 7 * side
            y = 150 - 70 * b - st * 6
            doc.circle(x, y, 2.4 + (i % 3), fill=SAND_D, stroke=INK, sw=1)
        for k in range(2):
            side = -1 if (k + st) % 2 == 0 else 1
            cx = CX + side * (44 + 14 * st)
            cy = 140 - 10 * st - 8 * k
            puff = G.catmull_closed([(cx - 26, cy + 8), (cx - 20, cy - 8), (cx - 6, cy - 16), (cx + 10, cy - 12),
                                     (cx + 24, cy - 2), (cx + 16, cy + 10), (cx - 4, cy + 12)], 8)
            doc.poly(puff, fill='#fff4d6', stroke=SAND_D, sw=2, op=0.75)


def seed_dish(doc, v, st):
    V = VARIANTS[v]
    shadow(doc, 80)
    rim_y = 186
    heights = [44, 28, 14, 0][st]
    if heights:
        mound = G.catmull_closed([(66, rim_y + 2), (96, rim_y - heights * 0.8), (CX, rim_y - heights),
                                  (160, rim_y - heights * 0.8), (190, rim_y + 2)], 10)
        ink(doc, mound, '#e9c77a', 3.5)
        seeds = []
        for i in range(26):
            x = 72 + (i * 29) % 114
            t = (x - CX) / 62.0
            ytop = rim_y - heights * max(0.0, 1 - t * t)
            y = ytop + 4 + (i * 17) % max(5, int(heights * 0.9) + 1)
            if y < rim_y + 2:
                seeds.append((x, y, (i * 47) % 180, i % 4))
        for x, y, a, kind in seeds:
            if kind == 0:  # sunflower seed
                doc.ellipse(x, y, 8.5, 4.4, fill='#4a4140', stroke=INK, sw=1.4, a=a)
                doc.line([(x - 5.5 * math.cos(math.radians(a)), y - 5.5 * math.sin(math.radians(a))),
                          (x + 5.5 * math.cos(math.radians(a)), y + 5.5 * math.sin(math.radians(a)))], '#e8e2d6', 1.5)
            elif kind == 1:
                doc.ellipse(x, y, 6, 4, fill='#f5d46a', stroke=INK, sw=1.2, a=a)
            elif kind == 2:
                doc.circle(x, y, 4.4, fill='#c88c4a', stroke=INK, sw=1.2)
            else:
                doc.ellipse(x, y, 5.5, 3.3, fill='#9dc06a', stroke=INK, sw=1.2, a=a)
    else:
        for x in (96, 150, 122):
            doc.ellipse(x, rim_y + 2, 3.5, 2, fill='#c88c4a', op=0.8)
    bowl = G.catmull_closed([(52, rim_y - 2), (CX, rim_y + 6), (204, rim_y - 2), (192, 214), (170, FLOOR - 1),
                             (CX, FLOOR + 1), (86, FLOOR - 1), (64, 214)], 10)
    ink(doc, bowl, doc.linear(0, rim_y, 0, FLOOR, [(0, V['main']), (1, V['dark'])]))
    ink(doc, G.catmull_closed([(48, rim_y - 3), (CX, rim_y - 10), (208, rim_y - 3), (CX, rim_y + 5)], 10), V['light'],
        3.6)
    doc.ellipse(CX - 34, 206, 26, 5, fill='#ffffff', op=0.3)
    # a heart on the bowl
    hx, hy = CX + 30, 210
    heart = G.catmull_closed([(hx, hy + 7), (hx - 8, hy), (hx - 7, hy - 6), (hx - 2, hy - 6.5), (hx, hy - 3),
                              (hx + 2, hy - 6.5), (hx + 7, hy - 6), (hx + 8, hy)], 6)
    doc.poly(heart, fill=V['acc'], stroke=INK, sw=1.8)


def seesaw(doc, v, st):
    V = VARIANTS[v]
    tilt = [-9, -3, 3, 9][st]
    shadow(doc, 100)
    piv = (CX, 170)
    ink(doc, [(CX - 40, FLOOR), (CX, piv[1] - 4), (CX + 40, FLOOR)], V['main'])
    doc.line([(CX - 26, FLOOR - 14), (CX + 26, FLOOR - 14)], V['dark'], 3)
    plank = G.move(rounded_rect(-118, -9, 118, 9, 8), piv[0], piv[1] - 9, tilt)
    ink(doc, plank, doc.linear(0, piv[1] - 20, 0, piv[1], [(0, WOOD['light']), (1, WOOD['base'])]))
    for d in (-80, -40, 40, 80):
        p = G.rot((d, 0), tilt)
        doc.circle(piv[0] + p[0], piv[1] - 9 + p[1], 2.2, fill=WOOD['dark'])
    for d in (-112, 112):
        p = G.rot((d, -14), tilt)
        ink(doc, G.move(rounded_rect(-5, -10, 5, 5, 4), piv[0] + p[0], piv[1] - 9 + p[1], tilt), V['acc'], 3)
    doc.circle(piv[0], piv[1] - 4, 8, fill=V['acc'], stroke=INK, sw=3)


KINDS = [wheel, tunnel, chew, hut, ball, sand, seed_dish, seesaw]


def sheet(doc, index):
    for k in range(4 * index, 4 * index + 4):
        for v in range(3):
            for st in range(4):
                cell = (v * 4 + st) + 12 * (k % 4)
                ox, oy = (cell % 8) * CELL, (cell // 8) * CELL
                doc.group('translate(%d %d)' % (ox, oy))
                KINDS[k](doc, v, st)
                doc.end()
