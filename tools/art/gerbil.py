"""The eighteen gerbil body parts of one coat. Every part is described in
its own frame: the pivot (the joint the rig turns it about) at the origin,
the bone running along +x, y pointing down, the gerbil facing right. Part
p's fill goes into cell p of a part sheet and its outline (the same shape
grown by OUTLINE pixels, in the coat's line colour) into cell p + 18."""
import geom as G
from coats import BODY_LENGTH, TAIL_LENGTH, PX

OUTLINE = 3.6  # outline thickness in cell pixels
CELL = 192
COLUMNS = 10


def pivot_of(p):
    """Pivot of part p in its 192 x 192 cell."""
    if p == 0:
        return (48, 96)
    if p >= 13:
        return (96, 150)
    return (96, 96)


class Part:
    """Silhouette polygons (for the outline) plus the fill drawing."""

    def __init__(self):
        self.sil = []
        self.fills = []  # callables (doc, coat)

    def shape(self, pts):
        self.sil.append(pts)
        return pts


# ---------------------------------------------------------------- helpers

def _grad_v(doc, y0, y1, c0, c1):
    return doc.linear(0, y0, 0, y1, [(0, c0), (1, c1)])


def _grad_x(doc, x0, x1, c0, c1):
    return doc.linear(x0, 0, x1, 0, [(0, c0), (1, c1)])


def _eye(doc, c, x, y, rx, ry, ring=True):
    if ring:
        doc.ellipse(x, y, rx + 2.6, ry + 2.4, fill=c['ring'], op=0.75)
    doc.ellipse(x, y, rx, ry, fill=c['eye'])
    doc.ellipse(x + rx * 0.05, y + ry * 0.35, rx * 0.62, ry * 0.45, fill=c['hi'], op=0.10)
    doc.circle(x + rx * 0.32, y - ry * 0.38, rx * 0.36, fill=c['hi'])
    doc.circle(x - rx * 0.32, y + ry * 0.32, rx * 0.15, fill=c['hi'], op=0.85)


def _closed_eye(doc, c, x, y, w):
    pts = G.catmull_open([(x - w, y - 1.5), (x - w * 0.5, y + 1.4), (x, y + 2.2), (x + w * 0.5, y + 1.4),
                          (x + w, y - 1.5)], 6)
    doc.ellipse(x, y, w + 2.6, w * 0.9 + 2.4, fill=c['ring'], op=0.75)
    doc.line(pts, c['line'], 2.6)


# ---------------------------------------------------------------- side view

def trunk(look):
    L = BODY_LENGTH[look] * PX
    P = Part()
    body = P.shape(G.catmull_closed([
        (-31, 6), (-31.5, -8), (-23, -24), (-7, -32.5), (L * 0.28, -33.5), (L * 0.58, -29.5), (L * 0.84, -23),
        (L + 4, -16), (L + 12, -7.5), (L + 15.5, 2), (L + 12.5, 11), (L + 3, 18), (L * 0.62, 23), (L * 0.3, 25),
        (5, 26.5), (-12, 24.5), (-25, 17.5)], 12))

    def fill(doc, c):
        doc.poly(body, fill=doc.linear(0, -34, 0, 6, [(0, c['dark']), (0.55, c['back']), (1, c['back'])]))
        if c['pied']:
            doc.poly(G.clip_convex(body, G.ellipse(L + 4, -2, 15, 40, 14)), fill=c['white'])
            patch = G.catmull_closed([(-30, -4), (-26, -13), (-17, -15), (-9, -10), (-2, -13), (6, -7), (5, 4),
                                      (-4, 10), (-18, 12), (-28, 8)], 8)
            doc.poly(G.clip_convex(body, G.ellipse(-8, 0, 40, 40)) and patch, fill=c['white'])
        doc.poly(G.clip_convex(body, G.ellipse(L * 0.48, 31, L * 0.9, 17.5)), fill=c['belly'])
        doc.poly(G.clip_convex(body, G.ellipse(L + 8, 12, 11, 11)), fill=c['belly'])
        # back highlight and the haunch and shoulder creases
        doc.ellipse(L * 0.3, -24, L * 0.42, 5, fill=c['hi'], op=0.18, a=4)
        doc.line(G.catmull_open([(-16, 15), (-16, 3), (-8, -6), (4, -7), (13, -1)], 6), c['line'], 2.2, op=0.32)
        doc.line(G.catmull_open([(L - 13, 15), (L - 11, 5), (L - 4, 0)], 6), c['line'], 2.0, op=0.22)
        # two soft fur ticks on the back
        for i, x in enumerate((L * 0.2, L * 0.5)):
            doc.line([(x, -26 + i * 2), (x + 3, -24 + i * 2)], c['tick'], 1.4, op=0.35)
    P.fills.append(fill)
    return P


def _head_outline(kind):
    if kind == 'chew':
        return [(-17, -3), (-15, -19), (-5, -30), (10, -32), (25, -27), (36, -17), (44, -8), (48.5, -2.5),
                (47, 5), (40, 12), (28, 17.5), (12, 19.5), (-4, 17.5), (-14, 10)]
    return [(-17, -3), (-15, -19), (-5, -30), (10, -32), (25, -27), (36, -17), (44, -8), (48.5, -2.5), (47, 4.5),
            (39, 10), (27, 15), (12, 18), (-4, 17), (-14, 10)]


def head(look, kind):
    P = Part()
    hd = P.shape(G.catmull_closed(_head_outline(kind), 12))
    cheek = None
    if kind == 'chew':
        cheek = P.shape(G.ellipse(21, 9, 14, 11, -10))

    def fill(doc, c):
        paint = doc.linear(0, -32, 0, 12, [(0, c['dark']), (0.5, c['back']), (1, c['back'])])
        doc.poly(hd, fill=paint)
        if cheek:
            doc.poly(cheek, fill=paint)
        if c['pied']:
            doc.poly(G.clip_convex(hd, G.ellipse(27, -16, 24, 6, 26)), fill=c['white'])
        # lighter jaw and muzzle
        doc.poly(G.clip_convex(hd, G.ellipse(24, 19, 29, 11)), fill=c['belly'])
        doc.poly(G.clip_convex(hd, G.ellipse(39, 7, 12.5, 9)), fill=c['belly'])
        if cheek:
            doc.poly(G.clip_convex(cheek, G.ellipse(21, 14, 15, 8)), fill=c['belly'])
            doc.line(G.catmull_open([(10, 12), (19, 17), (30, 15)], 5), c['line'], 1.6, op=0.35)
        doc.ellipse(10, -24, 12, 3.8, fill=c['hi'], op=0.16, a=-8)
        # eye
        if kind == 'closed':
            _closed_eye(doc, c, 21, -12, 7.4)
        elif kind == 'chew':
            _eye(doc, c, 21, -12, 7.6, 7.0)
        else:
            _eye(doc, c, 21, -12, 7.6, 8.4)
        # nose, mouth, teeth
        doc.ellipse(46.8, -2.2, 3.3, 2.6, fill=c['nose'])
        doc.circle(47.6, -3.1, 0.9, fill=c['hi'], op=0.7)
        if kind == 'chew':
            doc.ellipse(42.5, 7.5, 3.8, 3.2, fill=c['mouth'])
            doc.rect(42.2, 3.8, 2.7, 3.6, fill=c['tooth'], rx=0.8)
        else:
            doc.line(G.catmull_open([(45.8, 2.4), (44, 5.8), (40.2, 6.8)], 5), c['line'], 1.6, op=0.8)
        # whiskers
        for end in ((60, -7), (62, 1), (59, 9)):
            doc.line([(41, 1.5), ((41 + end[0]) / 2, (1.5 + end[1]) / 2 - 0.8), end], c['whisker'], 1.1, op=0.75)
    P.fills.append(fill)
    return P


def ear(look):
    P = Part()
    e = P.shape(G.move(G.catmull_closed([(-7.5, 8), (-9.5, -3), (-8.5, -13), (-3.5, -20), (3.5, -20), (8, -13),
                                        (9, -3), (7.5, 8)], 10), a=-10))

    def fill(doc, c):
        doc.poly(e, fill=c['ear'])
        doc.poly(G.clip_convex(e, G.ellipse(-0.8, -7, 4.6, 9.6, -10)), fill=c['inner'])
        doc.ellipse(-3, -11, 1.4, 3.6, fill=c['hi'], op=0.35, a=-10)
    P.fills.append(fill)
    return P


def _tail_colour(doc, P, shape, c, x0, x1):
    doc.poly(shape, fill=c['back'])
    doc.poly(G.clip_halfplane(shape, (x1 + 50, 1.2), (x0 - 50, 1.2)), fill=c['dark'])  # dorsal side (+y)
    doc.poly(G.clip_halfplane(shape, (x0 - 50, -2.0), (x1 + 50, -2.0)), fill=c['leg'], op=0.85)


def tail(look, seg):
    Lt = TAIL_LENGTH[look] * PX
    P = Part()
    radii = [(5.6, 4.7), (4.7, 3.9), (3.9, 3.3)][seg]
    if seg < 2:
        t = P.shape(G.limb(0, radii[0], Lt, radii[1]))

        def fill(doc, c):
            _tail_colour(doc, P, t, c, 0, Lt)
            for i in range(3):
                x = Lt * (0.2 + 0.3 * i)
                doc.line([(x, radii[0] - 1.5), (x + 3.5, radii[0] + 0.2)], c['tick'], 1.3, op=0.6)
        P.fills.append(fill)
        return P
    stem = P.shape(G.limb(0, radii[0], Lt * 0.5, radii[1]))
    tuft = P.shape(G.catmull_closed([
        (Lt * 0.22, -3.6), (Lt * 0.6, -5.4), (Lt * 0.95, -6.4), (Lt + 8, -5.2), (Lt + 14, -2.8), (Lt + 19, -0.6),
        (Lt + 15, 1.6), (Lt + 18, 3.6), (Lt + 11, 5.2), (Lt * 0.95, 6.6), (Lt * 0.6, 5.6), (Lt * 0.22, 3.6)], 10))

    def fill(doc, c):
        _tail_colour(doc, P, stem, c, 0, Lt * 0.5)
        doc.poly(tuft, fill=doc.linear(Lt * 0.25, 0, Lt + 12, 0, [(0, c['back']), (0.45, c['tuft']), (1, c['tuft'])]))
        for dy in (-3, 0, 3):
            doc.line([(Lt * 0.75, dy * 1.2), (Lt + 10, dy * 1.0)], c['line'], 1.0, op=0.22)
    P.fills.append(fill)
    return P


def thigh(look):
    P = Part()
    t = P.shape(G.limb(0, 12, 16, 7))

    def fill(doc, c):
        doc.poly(t, fill=doc.linear(-4, 0, 22, 0, [(0, c['back']), (0.55, c['back']), (1, c['leg'])]))
        if c['pied']:
            doc.poly(G.clip_convex(t, G.ellipse(16, 0, 9, 12)), fill=c['white'])
        doc.ellipse(-2, -5, 6, 3.5, fill=c['hi'], op=0.15)
    P.fills.append(fill)
    return P


def shin(look):
    P = Part()
    s = P.shape(G.limb(0, 7, 15, 4.8))

    def fill(doc, c):
        doc.poly(s, fill=doc.linear(-4, 0, 18, 0, [(0, c['leg']), (1, c['paw'])]))
        doc.line([(2, -4.5), (13, -3.2)], c['hi'], 1.4, op=0.25)
    P.fills.append(fill)
    return P


def foot(look):
    P = Part()
    f = P.shape(G.catmull_closed([(-5.2, -0.5), (-3.4, -5), (3, -5.6), (12, -3.8), (19, -1.6), (23.5, 0.6),
                                  (25, 3.6), (22, 5.8), (10, 6), (0.5, 6), (-4.4, 4)], 10))

    def fill(doc, c):
        doc.poly(f, fill=doc.linear(-4, 0, 24, 0, [(0, c['leg']), (0.35, c['paw']), (1, c['paw'])]))
        doc.poly(G.clip_halfplane(f, (-20, 3.6), (40, 3.6)), fill=c['inner'], op=0.35)  # sole
        for x in (17.5, 21):
            doc.line([(x, 2.5), (x + 0.6, 5.6)], c['line'], 1.1, op=0.45)
    P.fills.append(fill)
    return P


def upper_fore(look):
    P = Part()
    u = P.shape(G.limb(0, 7.6, 14, 5.2))

    def fill(doc, c):
        doc.poly(u, fill=doc.linear(-4, 0, 18, 0, [(0, c['back']), (0.5, c['back']), (1, c['leg'])]))
        if c['pied']:
            doc.poly(u, fill=c['white'])
    P.fills.append(fill)
    return P


def forearm(look):
    P = Part()
    a = P.shape(G.limb(0, 5.2, 13, 4.0))
    paw = P.shape(G.catmull_closed([(12, -3.6), (16, -5.6), (20.5, -5.2), (23, -2.4), (23, 1.2), (20, 3.8),
                                    (15, 4.2), (12, 3.2)], 8))

    def fill(doc, c):
        doc.poly(a, fill=doc.linear(-3, 0, 15, 0, [(0, c['leg']), (1, c['paw'])]))
        doc.poly(paw, fill=c['paw'])
        for y in (-2.6, 0.2):
            doc.line([(19.5, y), (22.6, y - 0.4)], c['line'], 1.0, op=0.45)
    P.fills.append(fill)
    return P


# ---------------------------------------------------------------- front view

def front_body(look, reared):
    P = Part()
    if reared:
        ctrl = [(-23, 1), (-29, -13), (-30, -31), (-26, -50), (-17, -65), (0, -71), (17, -65), (26, -50), (30, -31),
                (29, -13), (23, 1), (0, 3)]
        belly = G.ellipse(0, -34, 17, 33)
        feet = [(-15, 0, 12, 5.2), (15, 0, 12, 5.2)]
        paws = [(-7, -51), (7, -51)]
    else:
        ctrl = [(-31, 1), (-35, -16), (-30, -35), (-18, -48), (0, -52), (18, -48), (30, -35), (35, -16), (31, 1),
                (0, 4)]
        belly = G.ellipse(0, -19, 19, 23)
        feet = [(-19, 0, 11, 5), (19, 0, 11, 5)]
        paws = [(-9, -29), (9, -29)]
    tail_path = G.catmull_open([(14, -2), (30, 0), (42, -5), (47, -13)], 6)
    tail_sil = []
    for i in range(len(tail_path) - 1):
        (x0, y0), (x1, y1) = tail_path[i], tail_path[i + 1]
        import math
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        d = math.hypot(x1 - x0, y1 - y0)
        r0 = 4.8 - 1.4 * i / len(tail_path)
        tail_sil.append(G.move(G.limb(0, r0, d, r0 - 0.1, 12), x0, y0, ang))
    tuft = G.ellipse(48.5, -18, 5.2, 8, 18)
    for t in tail_sil:
        P.shape(t)
    P.shape(tuft)
    body = P.shape(G.catmull_closed(ctrl, 12))
    foot_polys = [P.shape(G.ellipse(x, y, rx, ry)) for x, y, rx, ry in feet]

    def fill(doc, c):
        for t in tail_sil:
            doc.poly(t, fill=c['back'])
        doc.poly(tuft, fill=c['tuft'])
        top = -72 if reared else -53
        doc.poly(body, fill=doc.linear(0, top, 0, 0, [(0, c['dark']), (0.45, c['back']), (1, c['back'])]))
        if c['pied']:
            doc.poly(G.clip_convex(body, G.ellipse(0, top + 6, 40, 14)), fill=c['white'])
        doc.poly(G.clip_convex(body, belly), fill=c['belly'])
        # haunches
        hy = -14 if not reared else -16
        for sx in (-1, 1):
            doc.line(G.catmull_open([(sx * 27, hy + 12), (sx * 24, hy - 2), (sx * 15, hy - 8)], 6), c['line'], 2.0,
                     op=0.28)
        for fp in foot_polys:
            doc.poly(fp, fill=c['paw'])
        for x, y, rx, ry in feet:
            for dx in (-4, 0, 4):
                doc.line([(x + dx, y + 1.5), (x + dx, y + 4.6)], c['line'], 1.0, op=0.4)
        for x, y in paws:
            doc.ellipse(x, y, 5.4, 4.4, fill=c['paw'], stroke=c['line'], sw=1.4)
    P.fills.append(fill)
    return P


def front_head(look, closed):
    P = Part()
    hd = P.shape(G.catmull_closed([(-29, -20), (-28, -37), (-17, -50), (0, -54), (17, -50), (28, -37), (29, -20),
                                   (24, -7), (12, 1), (0, 3), (-12, 1), (-24, -7)], 12))

    def fill(doc, c):
        doc.poly(hd, fill=doc.linear(0, -55, 0, 0, [(0, c['dark']), (0.45, c['back']), (1, c['back'])]))
        if c['pied']:
            doc.poly(G.clip_convex(hd, G.ellipse(0, -30, 7.5, 26)), fill=c['white'])
        doc.poly(G.clip_convex(hd, G.ellipse(0, -6, 17, 12)), fill=c['belly'])
        doc.ellipse(-8, -44, 9, 3.2, fill=c['hi'], op=0.16, a=-12)
        for sx in (-1, 1):
            doc.ellipse(sx * 20, -12, 5, 3, fill=c['nose'], op=0.3)
            if closed:
                _closed_eye(doc, c, sx * 13, -27, 6.2)
            else:
                _eye(doc, c, sx * 13, -27, 6.4, 7.4)
            for end in ((31, -19), (33, -12), (30, -5)):
                doc.line([(sx * 9, -11), (sx * (9 + end[0]) / 2, (-11 + end[1]) / 2 - 0.8), (sx * end[0], end[1])],
                         c['whisker'], 1.1, op=0.75)
        doc.ellipse(0, -15, 3.6, 2.7, fill=c['nose'])
        doc.circle(-1, -16, 1, fill=c['hi'], op=0.7)
        # a small rodent mouth with its two front teeth
        doc.rect(-2.6, -8.6, 2.4, 3.6, fill=c['tooth'], rx=0.7)
        doc.rect(0.2, -8.6, 2.4, 3.6, fill=c['tooth'], rx=0.7)
        doc.line(G.catmull_open([(-5, -10.2), (-2.5, -8.8), (0, -10.4), (2.5, -8.8), (5, -10.2)], 4), c['line'], 1.4)
        doc.line([(0, -12.3), (0, -10.4)], c['line'], 1.4)
    P.fills.append(fill)
    return P


def front_ear(look):
    P = Part()
    e = P.shape(G.catmull_closed([(-7, 8), (-9.5, -4), (-8.5, -14), (-3.5, -20), (3.5, -20), (8.5, -14), (9.5, -4),
                                  (7, 8)], 10))

    def fill(doc, c):
        doc.poly(e, fill=c['ear'])
        doc.poly(G.clip_convex(e, G.ellipse(0, -6, 5, 10)), fill=c['inner'])
    P.fills.append(fill)
    return P


def build(p, look):
    if p == 0:
        return trunk(look)
    if p in (1, 2, 3):
        return head(look, {1: 'open', 2: 'closed', 3: 'chew'}[p])
    if p == 4:
        return ear(look)
    if p in (5, 6, 7):
        return tail(look, p - 5)
    return {8: thigh, 9: shin, 10: foot, 11: upper_fore, 12: forearm,
            13: lambda lk: front_body(lk, False), 14: lambda lk: front_body(lk, True),
            15: lambda lk: front_head(lk, False), 16: lambda lk: front_head(lk, True), 17: front_ear}[p](look)


def draw_outline(doc, part, coat):
    for s in part.sil:
        doc.poly(s, fill=coat['line'], stroke=coat['line'], sw=OUTLINE * 2)


def draw_fill(doc, part, coat):
    for f in part.fills:
        f(doc, coat)


def sheet(doc, look, coat):
    """All 36 cells of one part sheet (cells 36..39 stay empty)."""
    for p in range(18):
        part = build(p, look)
        px, py = pivot_of(p)
        for cell, painter in ((p, draw_fill), (p + 18, draw_outline)):
            ox = (cell % COLUMNS) * CELL + px
            oy = (cell // COLUMNS) * CELL + py
            doc.group('translate(%d %d)' % (ox, oy))
            painter(doc, part, coat)
            doc.end()
