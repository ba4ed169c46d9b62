"""The interface images the game loads as SVG: the palette discs, the
icons in three styles, the eight wallpapers and the roof."""
import math

import geom as G
import gerbil as GB
from coats import COATS
from svg import shade, rgbhex, path_d, fmt

# The interface palette: entry i is the colour of disc i.
PALETTE = [
    (1.0, 0.9647, 0.8863), (1.0, 1.0, 1.0), (0.2314, 0.1647, 0.149), (0.4863, 0.4, 0.3529), (0.949, 0.3333, 0.3529),
    (1.0, 0.7882, 0.2353), (0.2314, 0.5608, 0.8784), (0.2471, 0.6824, 0.3529), (0.5412, 0.3725, 0.8392),
    (1.0, 0.8627, 0.7373), (0.9255, 0.8627, 0.7529), (0.7882, 0.5529, 0.3333), (0.4941, 0.3176, 0.1882),
    (1.0, 0.5608, 0.6706), (1.0, 0.3098, 0.4275), (0.1686, 0.1333, 0.2), (1.0, 0.9451, 0.7608),
    (0.8353, 0.9451, 0.8471), (0.8471, 0.7804, 0.651), (0.7882, 0.6549, 0.4863)]


def palette_hex(i):
    r, g, b = PALETTE[i]
    return rgbhex(r * 255, g * 255, b * 255)


def discs(doc):
    for i in range(20):
        doc.circle((i % 10) * 128 + 64, (i // 10) * 128 + 64, 64, fill=palette_hex(i))


# ------------------------------------------------------------------ icons

INK = '#3b2a26'
CREAM = '#fff6e2'


class Pen:
    """Draws one icon in one of the three styles: 0 a dark glyph (on light
    buttons), 1 a white glyph (on coloured discs), 2 in full colour with an
    outline (on bubbles and cards)."""

    def __init__(self, doc, style, colours):
        self.doc, self.style, self.c = doc, style, colours
        self.layers = []

    def _fg(self, role):
        if self.style == 0:
            return INK
        if self.style == 1:
            return '#ffffff'
        return self.c.get(role, self.c['main'])

    def body(self, pts, role='main'):
        self.layers.append(('body', pts, role))

    def ring(self, pts, w, role='main', closed=False):
        self.layers.append(('stroke', (pts, w, closed), role))

    def cut(self, pts):
        self.layers.append(('cut', pts, None))

    def shine(self, pts, op=0.55):
        self.layers.append(('shine', pts, op))

    def whisker(self, pts):
        self.layers.append(('whisker', pts, None))

    def render(self):
        d = self.doc
        # soft drop shadow under white and coloured glyphs
        if self.style in (1, 2):
            d.group('translate(0 3.5)', op=0.22)
            for kind, data, role in self.layers:
                if kind == 'body':
                    d.poly(data, fill=INK, stroke=INK if self.style == 2 else None, sw=7)
                elif kind == 'stroke':
                    pts, w, closed = data
                    d.poly(pts, 'none', INK, w + (7 if self.style == 2 else 0), closed=closed)
            d.end()
        if self.style == 2:  # outline pass first, so touching shapes join
            for kind, data, role in self.layers:
                if kind == 'body':
                    d.poly(data, fill=INK, stroke=INK, sw=7)
                elif kind == 'stroke':
                    pts, w, closed = data
                    d.poly(pts, 'none', INK, w + 7, closed=closed)
        for kind, data, role in self.layers:
            if kind == 'body':
                d.poly(data, fill=self._fg(role))
            elif kind == 'stroke':
                pts, w, closed = data
                d.poly(pts, 'none', self._fg(role), w, closed=closed)
            elif kind == 'cut':
                d.poly(data, fill=CREAM if self.style == 0 else (INK if self.style == 1 else self.c.get('cut', INK)),
                       op=1.0 if self.style != 1 else 0.55)
            elif kind == 'whisker':
                d.line(data, CREAM if self.style == 0 else INK, 2.2, op=0.8 if self.style != 1 else 0.45)
            elif kind == 'shine' and self.style == 2:
                d.poly(data, fill='#ffffff', op=role)


def heart_pts(cx, cy, s):
    pts = []
    for i in range(80):
        t = 2 * math.pi * i / 80
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * s, cy + y * s))
    return pts


def arc(cx, cy, r, a0, a1, n=40):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def arrow_head(tip, ang, size):
    a = math.radians(ang)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    return [(tip[0] + ux * size * 0.9, tip[1] + uy * size * 0.9),
            (tip[0] - ux * size * 0.5 + px * size, tip[1] - uy * size * 0.5 + py * size),
            (tip[0] - ux * size * 0.5 - px * size, tip[1] - uy * size * 0.5 - py * size)]


def i_heart(p):
    p.body(heart_pts(64, 68, 3.0))
    p.shine(G.ellipse(42, 46, 10, 6, -40))


def i_refill(p):
    p.ring(arc(64, 64, 34, 200, 330), 14)
    p.body(arrow_head((64 + 34 * math.cos(math.radians(330)), 64 + 34 * math.sin(math.radians(330))), 60, 16))
    p.ring(arc(64, 64, 34, 20, 150), 14)
    p.body(arrow_head((64 + 34 * math.cos(math.radians(150)), 64 + 34 * math.sin(math.radians(150))), 240, 16))


def i_close(p):
    for a in (45, -45):
        p.body(G.move(G.limb(-38, 9, 38, 9), 64, 64, a))


def i_lock(p):
    p.ring(arc(64, 52, 22, 180, 360) + [(86, 62)], 12, 'metal')
    p.ring([(42, 62), (42, 52)], 12, 'metal')
    from toys import rounded_rect
    p.body(rounded_rect(30, 56, 98, 108, 12))
    p.cut(G.circle(64, 77, 8))
    p.cut([(60, 80), (68, 80), (70, 96), (58, 96)])
    p.shine(G.ellipse(44, 66, 8, 4))


def i_check(p):
    p.ring([(30, 66), (54, 90), (98, 40)], 18)


def i_speed(p):
    p.body(G.catmull_closed([(22, 34), (64, 64), (22, 94)], 2) and [(24, 32), (62, 64), (24, 96)])
    p.body([(62, 32), (100, 64), (62, 96)])


def i_play(p):
    p.body([(40, 28), (96, 64), (40, 100)])


def i_help(p):
    p.ring(G.catmull_open([(42, 48), (48, 32), (64, 26), (80, 32), (86, 46), (78, 60), (64, 68), (64, 80)], 8), 15)
    p.body(G.circle(64, 100, 9.5))


def i_star(p):
    pts = []
    for k in range(10):
        r = 44 if k % 2 == 0 else 19
        a = math.radians(-90 + k * 36)
        pts.append((64 + r * math.cos(a), 68 + r * math.sin(a)))
    p.body(pts)
    p.shine(G.ellipse(52, 50, 6, 3.5, -30))


def i_note(p):
    p.body(G.ellipse(44, 92, 15, 11, -20))
    p.body(G.ellipse(90, 82, 15, 11, -20))
    p.ring([(56, 90), (56, 30), (102, 20), (102, 80)], 9)


def i_goal(p):
    # a trophy cup
    cup = G.catmull_closed([(34, 26), (64, 24), (94, 26), (92, 52), (80, 70), (64, 76), (48, 70), (36, 52)], 6)
    p.ring(G.catmull_open([(36, 34), (20, 36), (22, 54), (40, 60)], 8), 8)
    p.ring(G.catmull_open([(92, 34), (108, 36), (106, 54), (88, 60)], 8), 8)
    p.body(cup)
    p.body([(58, 72), (70, 72), (72, 92), (56, 92)])
    from toys import rounded_rect
    p.body(rounded_rect(38, 90, 90, 106, 5), 'dark')
    p.shine(G.ellipse(50, 40, 6, 11, 10))
    pts = []
    for k in range(10):
        r = 11 if k % 2 == 0 else 5
        a = math.radians(-90 + k * 36)
        pts.append((64 + r * math.cos(a), 46 + r * math.sin(a)))
    p.cut(pts)


def i_adopt(p):
    # a gerbil face seen from the front: upright oval ears, big eyes, a
    # small pink nose at the end of a tapering muzzle, whiskers
    p.body(G.ellipse(34, 34, 12, 18, -24), 'main')
    p.body(G.ellipse(94, 34, 12, 18, 24), 'main')
    p.cut(G.ellipse(35, 37, 5.5, 10, -24) if p.style == 2 else [])
    p.cut(G.ellipse(93, 37, 5.5, 10, 24) if p.style == 2 else [])
    p.body(G.catmull_closed([(24, 62), (30, 40), (48, 30), (64, 28), (80, 30), (98, 40), (104, 62), (92, 86),
                             (74, 104), (64, 107), (54, 104), (36, 86)], 8))
    if p.style == 2:
        p.body(G.clip_convex(G.catmull_closed([(24, 62), (30, 40), (48, 30), (64, 28), (80, 30), (98, 40),
                                               (104, 62), (92, 86), (74, 104), (64, 107), (54, 104), (36, 86)], 8),
                             G.ellipse(64, 100, 26, 24)), 'light')
    p.cut(G.ellipse(46, 60, 9, 10.5))
    p.cut(G.ellipse(82, 60, 9, 10.5))
    p.cut(G.ellipse(64, 92, 6.5, 5))
    for s in (-1, 1):
        for dy in (-5, 3):
            p.whisker([(64 + s * 14, 95), (64 + s * 40, 92 + dy * 1.6)])
    p.shine(G.ellipse(50, 40, 10, 4, -20), 0.35)


def i_swap(p):
    p.ring([(26, 46), (90, 46)], 13)
    p.body(arrow_head((94, 46), 0, 17))
    p.ring([(102, 84), (38, 84)], 13, 'alt')
    p.body(arrow_head((34, 84), 180, 17), 'alt')


def i_floor(p):
    from toys import rounded_rect
    p.body([(18, 52), (64, 16), (110, 52)], 'roof')
    p.body(rounded_rect(28, 48, 100, 112, 6))
    p.cut(rounded_rect(38, 58, 56, 74, 3))
    p.cut(rounded_rect(72, 58, 90, 74, 3))
    p.cut(rounded_rect(38, 88, 56, 104, 3))
    p.cut(rounded_rect(72, 88, 90, 104, 3))
    if p.style == 2:
        p.ring([(28, 81), (100, 81)], 3, 'dark')


def i_paw(p):
    p.body(G.ellipse(64, 80, 24, 20))
    for x, y, r in ((34, 50, 10), (54, 34, 10), (76, 34, 10), (96, 50, 10)):
        p.body(G.circle(x, y, r))


def i_build(p):
    # a hammer
    p.body(G.move(G.limb(0, 8, 66, 7), 30, 100, -45), 'wood')
    p.body(G.move([(-30, -13), (20, -13), (28, -6), (28, 6), (20, 13), (-30, 13)], 70, 52, 45), 'metal')
    p.shine(G.move([(-22, -9), (16, -9), (16, -4), (-22, -4)], 70, 52, 45), 0.45)


ICONS = [
    (i_heart, dict(main='#ff4f6d')),
    (i_refill, dict(main='#3fae5a')),
    (i_close, dict(main='#f2555a')),
    (i_lock, dict(main='#ffc93c', metal='#b9b3ad', cut=INK)),
    (i_check, dict(main='#3fae5a')),
    (i_speed, dict(main='#ff9b3c')),
    (i_play, dict(main='#3b8fe0')),
    (i_help, dict(main='#3b8fe0')),
    (i_star, dict(main='#ffc93c')),
    (i_note, dict(main='#8a5fd6')),
    (i_goal, dict(main='#ffc93c', dark='#c98d55', cut='#fff6e2')),
    (i_adopt, dict(main='#c98b4f', light='#f7ecda', cut='#2a1b18')),
    (i_swap, dict(main='#3b8fe0', alt='#ff8fab')),
    (i_floor, dict(main='#f6dcb8', roof='#f2555a', dark=INK, cut='#5ba6e8')),
    (i_paw, dict(main='#ff8fab')),
    (i_build, dict(main='#c98d55', wood='#c98d55', metal='#9aa3ad')),
]


def icons(doc):
    for style in range(3):
        for i, (fn, colours) in enumerate(ICONS):
            cell = i + 16 * style
            doc.group('translate(%d %d)' % ((cell % 8) * 128, (cell // 8) * 128))
            pen = Pen(doc, style, colours)
            fn(pen)
            pen.render()
            doc.end()


# ------------------------------------------------------------------ walls

CELL_RECT = [(0, 0), (256, 0), (256, 256), (0, 256)]


def _tile(d, motif, period_x, period_y, fill, op=1.0):
    """Repeats a motif (a function (x, y) -> list of polygons) over one
    256 x 256 cell, cutting the copies that cross the cell's edges, so that
    the cell tiles both ways without spilling into its neighbours."""
    for y in range(-period_y, 256 + period_y, period_y):
        for x in range(-period_x, 256 + period_x, period_x):
            for poly in motif(x, y):
                part = G.clip_convex(poly, CELL_RECT)
                if len(part) > 2:
                    d.poly(part, fill=fill, op=op)


def walls(doc):
    designs = [_w_stripes, _w_dots, _w_stars, _w_hearts, _w_gingham, _w_chevron, _w_leaves, _w_diamonds]
    for i, fn in enumerate(designs):
        doc.group('translate(%d 0)' % (i * 256))
        fn(doc)
        doc.end()


def _w_stripes(d):
    d.rect(0, 0, 256, 256, fill='#fdf0dc')
    for x in range(0, 256, 64):
        d.rect(x + 4, 0, 24, 256, fill='#f9dcc0')
        d.rect(x + 40, 0, 3, 256, fill='#f6cfae')
    _tile(d, lambda x, y: [G.circle(x + 52, y + 32, 3, 16)], 64, 64, '#f3c39b')


def _w_dots(d):
    d.rect(0, 0, 256, 256, fill='#e3f4e6')
    _tile(d, lambda x, y: [G.circle(x + 16, y + 16, 7, 24), G.circle(x + 48, y + 48, 7, 24)], 64, 64, '#ffffff', 0.9)
    _tile(d, lambda x, y: [G.circle(x + 48, y + 16, 3, 16), G.circle(x + 16, y + 48, 3, 16)], 64, 64, '#c5e6cb')


def _star(cx, cy, r1, r2, n=5, rot=-90):
    return [(cx + (r1 if k % 2 == 0 else r2) * math.cos(math.radians(rot + k * 180 / n)),
             cy + (r1 if k % 2 == 0 else r2) * math.sin(math.radians(rot + k * 180 / n))) for k in range(2 * n)]


def _w_stars(d):
    d.rect(0, 0, 256, 256, fill='#e4f0fb')
    _tile(d, lambda x, y: [_star(x + 20, y + 24, 10, 4.5), _star(x + 52, y + 100, 9, 4),
                           G.circle(x + 100, y + 14, 2.5, 12), G.circle(x + 14, y + 80, 2.5, 12)], 128, 128, '#ffffff')
    _tile(d, lambda x, y: [_star(x + 84, y + 56, 7, 3.2), _star(x + 112, y + 112, 6, 2.8)], 128, 128, '#cfe2f5')


def _w_hearts(d):
    d.rect(0, 0, 256, 256, fill='#f1e8f8')
    _tile(d, lambda x, y: [heart_pts(x + 32, y + 34, 0.55)], 64, 64, '#e2cff0')
    _tile(d, lambda x, y: [G.circle(x, y, 3, 16)], 64, 64, '#ffffff')


def _w_gingham(d):
    d.rect(0, 0, 256, 256, fill='#fff8e0')
    for k in range(0, 256, 32):
        d.rect(k, 0, 16, 256, fill='#f9e3a0', op=0.55)
        d.rect(0, k, 256, 16, fill='#f9e3a0', op=0.55)


def _zigzag_band(y, amp, half):
    top, bot = [], []
    for x in range(-64, 330, 32):
        yy = y + (amp if (x // 32) % 2 == 0 else -amp)
        top.append((x, yy - half))
        bot.append((x, yy + half))
    return top + bot[::-1]


def _w_chevron(d):
    d.rect(0, 0, 256, 256, fill='#fde7ea')
    for y in range(-32, 300, 32):
        band = _zigzag_band(y, 10, 3.5)
        # cut into convex pieces (one per zigzag leg) before clipping
        n = len(band) // 2
        for i in range(n - 1):
            piece = [band[i], band[i + 1], band[-(i + 2)], band[-(i + 1)]]
            part = G.clip_convex(piece, CELL_RECT)
            if len(part) > 2:
                d.poly(part, fill='#f8ccd4')


def _leaf(x, y, a):
    return G.move(G.catmull_closed([(-11, 0), (0, -5), (11, 0), (0, 5)], 6), x, y, a)


def _w_leaves(d):
    d.rect(0, 0, 256, 256, fill='#eef6e0')
    for bx, by in ((32, 40), (96, 104)):
        _tile(d, lambda x, y: [G.move(G.limb(0, 1.2, 32, 1.0), x + bx + 1, y + by + 26, -82)], 128, 128, '#c3dca5')
        _tile(d, lambda x, y: [_leaf(x + bx - 6, y + by + 12, -40), _leaf(x + bx + 10, y + by + 4, 30)], 128, 128,
              '#cfe4b3')
        _tile(d, lambda x, y: [_leaf(x + bx - 2, y + by - 8, -70)], 128, 128, '#c3dca5')


def _w_diamonds(d):
    d.rect(0, 0, 256, 256, fill='#fdeedd')
    _tile(d, lambda x, y: [[(x + 32, y + 10), (x + 50, y + 32), (x + 32, y + 54), (x + 14, y + 32)]], 64, 64,
          '#f8dcc0')
    _tile(d, lambda x, y: [G.circle(x, y, 3.5, 16)], 64, 64, '#f3c9a0')


# ------------------------------------------------------------------ roof

def roof(doc):
    W, H = 1024, 256
    peak = (512, 34)
    left, right = (-6, 238), (1030, 238)
    tri = [left, peak, right]
    # chimney behind the roof, with a puff of smoke
    doc.poly([(744, 140), (744, 58), (800, 58), (800, 140)], fill='#b5523f', stroke='#3a2a22', sw=5)
    for y in (74, 94, 114):
        doc.line([(744, y), (800, y)], '#8f3d2f', 2.5)
    doc.rect(736, 46, 72, 16, fill='#c9644f', stroke='#3a2a22', sw=5, rx=3)
    for cx, cy, r in ((784, 34, 10), (804, 22, 9), (826, 14, 7), (848, 10, 5)):
        doc.circle(cx, cy, r, fill='#ffffff', op=0.85)
    # roof body and scalloped tiles, row by row
    doc.poly(tri, fill='#d9614f')
    colours = ['#e0705c', '#d35f4d']
    row = 0
    for y in range(50, 240, 22):
        col = colours[row % 2]
        off = 0 if row % 2 == 0 else 22
        for x in range(-44 + off, W + 44, 44):
            tile = [(x - 22, y - 14)] + arc(x, y, 22, 180, 0, 14)[::-1][::-1] + [(x + 22, y - 14)]
            tile = [(x - 22, y - 16), (x + 22, y - 16)] + [(x + 22 * math.cos(math.radians(a)),
                                                            y + 14 * math.sin(math.radians(a)))
                                                           for a in range(0, 181, 12)]
            part = G.clip_convex(tile, tri)
            if len(part) > 2:
                doc.poly(part, fill=col)
                edge = [(x + 22 * math.cos(math.radians(a)), y + 14 * math.sin(math.radians(a)))
                        for a in range(0, 181, 12)]
                edge = [q for q in edge if G.inside(tri, q)]
                if len(edge) > 1:
                    doc.line(edge, '#a8443a', 2.4, op=0.8)
        row += 1
    # barge boards along both slopes and the eaves
    doc.line([left, peak, right], '#3a2a22', 22)
    doc.line([left, peak, right], '#f6e2c0', 13)
    doc.line([(left[0] + 10, left[1] - 2), (peak[0], peak[1] + 6), (right[0] - 10, right[1] - 2)], '#e0c49a', 3,
             op=0.8)
    doc.rect(-4, 232, 1032, 24, fill='#f6e2c0', stroke='#3a2a22', sw=5)
    doc.rect(-4, 244, 1032, 12, fill='#e0c49a')
    # round attic window with a gerbil looking out
    wx, wy, wr = 512, 152, 48
    doc.circle(wx, wy, wr + 10, fill='#f6e2c0', stroke='#3a2a22', sw=5)
    doc.circle(wx, wy, wr, fill='#bfe3f5', stroke='#3a2a22', sw=4)
    coat = COATS[0]
    part = GB.build(15, 0)
    ears = GB.build(17, 0)
    doc.group('translate(%s %s) scale(0.8)' % (fmt(wx), fmt(wy + 44)))
    for painter in (GB.draw_outline, GB.draw_fill):
        for ex, m in ((-17.6, -1), (17.6, 1)):
            doc.group('translate(%s -39) rotate(%d) scale(%d 1)' % (fmt(ex), 16 * m, m))
            painter(doc, ears, coat)
            doc.end()
    for painter in (GB.draw_outline, GB.draw_fill):
        painter(doc, part, coat)
    doc.end()
    # paws on the sill
    doc.rect(wx - 50, wy + 30, 100, 20, fill='#f6e2c0', stroke='#3a2a22', sw=4, rx=6)
    for px in (wx - 14, wx + 14):
        doc.ellipse(px, wy + 30, 7, 5, fill=coat['paw'], stroke='#3a2a22', sw=2.5)
    doc.ellipse(wx - 18, wy - 26, 14, 7, fill='#ffffff', op=0.5, a=-35)
    # a pennant on the peak
    doc.line([(512, 30), (512, 2)], '#3a2a22', 4)
    doc.poly([(513, 3), (546, 10), (513, 18)], fill='#ffc93c', stroke='#3a2a22', sw=3)
