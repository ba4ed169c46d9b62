"""A quick look at the parts on the rig, drawn straight from the vector
parts (not from the baked sheets): every coat standing, walking, sitting up,
rearing, gnawing, climbing and bounding, at both facings, plus the front
view. Writes an SVG that kelvra_art_bake rasterises."""
import math
import sys

import gerbil as GB
from coats import COATS, BODY_LENGTH, TAIL_LENGTH, GREY_TINT, tinted
from svg import Doc

S = 1.5  # app.cfg.scale
F = S / 2  # world units per cell pixel

CFG = dict(thigh=(-70, 172), knee=(15, 165), shoulder=(20, 195), elbow=(-165, -5), foot_rest=-150, foot_limit=55)

# bone: parent, rest angle
BONES = [(-1, 0), (0, 0), (1, 0), (2, 0), (2, 0), (0, -172), (5, 9), (6, 9), (0, 60), (8, 110), (9, 0), (0, 60),
         (11, 110), (12, 0), (1, 140), (14, -100), (1, 140), (16, -100)]


def wrap(a):
    while a > 180:
        a -= 360
    while a <= -180:
        a += 360
    return a


class Rig:
    def __init__(self):
        self.local = [[0.0, 0.0, a] for _, a in BONES]
        self.world = [[0.0, 0.0, 0.0] for _ in BONES]

    def solve(self, rx, ry, ra):
        for j, (par, _) in enumerate(BONES):
            if par < 0:
                bx, by, a = rx, ry, wrap(ra)
            else:
                bx, by, a = self.world[par]
            c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
            lx, ly, la = self.local[j]
            self.world[j] = [bx + lx * c - s * ly, by + s * lx + ly * c, wrap(a + la)]

    def leg(self, r, k, A, B, tx, ty, bend, lim1, lim2):
        wx, wy, wa = self.world[r]
        dx, dy = tx - wx, ty - wy
        Fd = min(max(math.hypot(dx, dy), abs(A - B) + 0.5), A + B - 0.01)
        Gd = math.degrees(math.atan2(dy, dx))
        x = max(-1, min(1, (A * A + Fd * Fd - B * B) / (A * 2 * Fd)))
        I = math.degrees(math.atan2(math.sqrt(1 - x * x), x))
        P = wa - self.local[r][2]

        def clamp_angle(v, lo, hi):
            m = (lo + hi) * 0.5
            return min(max(m + wrap(v - m), lo), hi)
        L = clamp_angle((Gd + I if bend < 0 else Gd - I) - P, *lim1)
        M = P + L
        kx, ky = wx + A * math.cos(math.radians(M)), wy + A * math.sin(math.radians(M))
        px, py = wx + Fd * math.cos(math.radians(Gd)), wy + Fd * math.sin(math.radians(Gd))
        U = math.degrees(math.atan2(py - ky, px - kx))
        V = clamp_angle(U - M, *lim2)
        self.local[r][2] = L
        self.local[k][2] = V

    def point(self, bone, u, v):
        x, y, a = self.world[bone]
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        return (x + u * c - v * s, y + u * s + v * c)


def pose(look, gx, hip_y, pitch, head_a=0.0, ear_a=0.0, tail=(0, 0, 0), feet=None, hold=0, override=0,
         climb_t=None, lifts=(0, 0)):
    """Poses the rig as the game does for one gerbil; feet are four (x, y)
    ground points (frame x), hold = 1 holds the fore paws up."""
    s = S
    L = BODY_LENGTH[look] * s
    Lt = TAIL_LENGTH[look] * s
    r = Rig()
    loc = r.local
    loc[1] = [L, 0, 0]
    loc[2] = [3 * s, -3 * s, head_a]
    loc[3] = [0.5 * s, -11.6 * s, 0.7 * ear_a - 8]
    loc[4] = [4 * s, -11.2 * s, ear_a]
    loc[5] = [-9 * s, 2 * s, -min(pitch, 0) * 0.85 - 172 + tail[0]]
    loc[6] = [Lt, 0, 9 + tail[1]]
    loc[7] = [Lt, 0, 9 + tail[2]]
    for b, (x, y) in {8: (2 * s, 7 * s), 9: (8 * s, 0), 10: (7.5 * s, 0), 11: (2 * s, 7 * s), 12: (8 * s, 0),
                      13: (7.5 * s, 0), 14: (-3 * s, 6 * s), 15: (7 * s, 0), 16: (-3 * s, 6 * s),
                      17: (7 * s, 0)}.items():
        loc[b][0], loc[b][1] = x, y
    r.solve(gx, hip_y, pitch)
    if climb_t is not None:
        t = climb_t
        sn = lambda d: math.sin(math.radians(d))
        loc[8][2] = 55 + 25 * sn(t)
        loc[11][2] = 55 + 25 * sn(t + 180)
        loc[9][2] = loc[12][2] = 120
        loc[10][2] = loc[13][2] = -150
        loc[14][2] = 120 + 30 * sn(t + 90)
        loc[16][2] = 120 + 30 * sn(t + 270)
        loc[15][2] = loc[17][2] = -70
    else:
        heel, paw = 2.5 * s, 3.0 * s
        r.leg(11, 12, 8 * s, 7.5 * s, feet[1][0], feet[1][1] - heel, 1, CFG['thigh'], CFG['knee'])
        r.leg(8, 9, 8 * s, 7.5 * s, feet[0][0], feet[0][1] - heel, 1, CFG['thigh'], CFG['knee'])
        if hold:
            if override == 4:
                p0, p1 = r.point(1, 2 * s, 9 * s), r.point(1, 4 * s, 9 * s)
            else:
                p0, p1 = r.point(2, 11 * s, 7 * s), r.point(2, 13 * s, 7 * s)
            t3, t2 = p0, p1
        else:
            t3, t2 = (feet[3][0], feet[3][1] - paw), (feet[2][0], feet[2][1] - paw)
        r.leg(16, 17, 7 * s, 7.5 * s, t3[0], t3[1], -1, CFG['shoulder'], CFG['elbow'])
        r.leg(14, 15, 7 * s, 7.5 * s, t2[0], t2[1], -1, CFG['shoulder'], CFG['elbow'])
        r.solve(gx, hip_y, pitch)
        for f, b in ((0, 10), (1, 13)):
            P = r.world[b][2] - r.local[b][2]
            lim = CFG['foot_limit']
            r.local[b][2] = CFG['foot_rest'] + max(-lim, min(lim, wrap(0 + lifts[f] - P - CFG['foot_rest'])))
    r.solve(gx, hip_y, pitch)
    return r


GROUPS = [([(11, 8), (12, 9), (13, 10)], 'grey'), ([(16, 11), (17, 12)], 'grey'), ([(7, 7), (6, 6), (5, 5)], None),
          ([(8, 8), (9, 9), (10, 10)], None), ('fore0', None), ([(0, 0)], None), ('fore1', None),
          ([(3, 4)], 'grey'), ([(4, 4)], None), ('head', None)]


def draw_side(doc, look, rig, facing, cx, Z, ox, oy, head_part=1, hold=0):
    coat = COATS[look]
    parts = {}
    for grp, tint in GROUPS:
        if grp == 'fore0':
            grp = [(14, 11), (15, 12)] if not hold else []
        elif grp == 'fore1':
            grp = [(14, 11), (15, 12)] if hold else []
        elif grp == 'head':
            grp = [(2, head_part)]
        c = tinted(coat, GREY_TINT if tint else None)
        for pass_ in ('outline', 'fill'):
            for bone, p in grp:
                part = parts.setdefault(p, GB.build(p, look))
                wx, wy, wa = rig.world[bone]
                X = cx + (facing * wx - cx)
                rot = wa if facing > 0 else -wa
                doc.group('translate(%.2f %.2f) rotate(%.2f) scale(%.4f %.4f)' % (
                    ox + X * Z, oy + wy * Z, rot, Z * F * facing, Z * F))
                if pass_ == 'outline':
                    GB.draw_outline(doc, part, coat)
                else:
                    GB.draw_fill(doc, part, c)
                doc.end()


def draw_front(doc, look, X, Y, Z, facing, reared=False, closed=False, u=0.0, ear_a=0.0):
    coat = COATS[look]
    s = S
    h = 30 if reared else 14
    Hy = Y - h * s * Z
    E1, E2 = 8.8 * s * Z, -19.5 * s * Z
    e = 0.6 * ear_a
    cu, su = math.cos(math.radians(u)), math.sin(math.radians(u))
    items = [(17, X + (E1 * cu - E2 * su), Hy + (E1 * su + cu * E2), e + (u + 16), 1),
             (17, X + (cu * -E1 - E2 * su), Hy + (-E1 * su + cu * E2), 0 - u + 16 - e, -1),
             (14 if reared else 13, X, Y, 0, facing)]
    for pass_ in ('outline', 'fill'):
        for p, x, y, rot, m in items:
            part = GB.build(p, look)
            doc.group('translate(%.2f %.2f) rotate(%.2f) scale(%.4f %.4f)' % (x, y, rot * m, Z * F * m, Z * F))
            (GB.draw_outline if pass_ == 'outline' else GB.draw_fill)(doc, part, coat)
            doc.end()
    part = GB.build(16 if closed else 15, look)
    for painter in (GB.draw_outline, GB.draw_fill):
        doc.group('translate(%.2f %.2f) rotate(%.2f) scale(%.4f %.4f)' % (X, Hy, u, Z * F, Z * F))
        painter(doc, part, coat)
        doc.end()


def stand_feet(look, gx, ground, spread=0.0):
    s = S
    L = BODY_LENGTH[look] * s
    e = 3 * s
    f = gx - s
    b = gx + L - 3 * s
    return [(f + e + spread, ground), (f - e - spread, ground), (b - e - spread, ground), (b + e + spread, ground)]


def poses_for(look, facing, cx):
    """(label, rig, extra) for the side-view poses, frame x = facing * world x."""
    s = S
    L = BODY_LENGTH[look] * s
    g = 0.0
    out = []
    fx = facing * cx
    gx = fx - L * 0.5
    out.append(('stand', pose(look, gx, g - 17.5 * s, 0, head_a=0, feet=stand_feet(look, gx, g)), {}))
    # walking: hind pair apart, fore pair apart, one hind foot swinging
    ft = [(gx + 9 * s, g - 3 * s), (gx - 8 * s, g), (gx + L - 10 * s, g), (gx + L + 5 * s, g - 2 * s)]
    out.append(('walk', pose(look, gx, g - 17 * s, -2, head_a=4, feet=ft, ear_a=-10, tail=(-6, -4, -3),
                             lifts=(18, 0)), {}))
    # bounding: hind feet back, fore feet reaching forward
    ft = [(gx - 12 * s, g - 4 * s), (gx - 15 * s, g - 3 * s), (gx + L + 8 * s, g - 3 * s), (gx + L + 12 * s, g - 1 * s)]
    out.append(('dash', pose(look, gx, g - 19 * s, -6, head_a=6, feet=ft, ear_a=-22, tail=(8, 10, 12),
                             lifts=(10, 14)), {}))
    # sit up with food at the mouth
    sg = fx - L * 0.2
    out.append(('sit up', pose(look, sg, g - 15 * s, -48, head_a=30, feet=stand_feet(look, sg, g), hold=1,
                               override=1, ear_a=6), dict(hold=1, head_part=3)))
    out.append(('rear up', pose(look, sg, g - 14 * s, -56, head_a=35, feet=stand_feet(look, sg, g), hold=1,
                                override=4, ear_a=12), dict(hold=1)))
    out.append(('gnaw', pose(look, gx, g - 17.5 * s, 6, head_a=28, feet=stand_feet(look, gx, g), ear_a=-6),
                dict(head_part=3)))
    out.append(('roll', pose(look, gx, g - 14.5 * s, 12, head_a=-10, feet=stand_feet(look, gx, g + 0), ear_a=-18,
                             tail=(12, 12, 10)), dict(head_part=2)))
    return out


def main(path, looks, Z=1.6, per_row=7):
    CW, CH = int(150 * Z), int(125 * Z)
    items = []
    for look in looks:
        for label, rig, extra in poses_for(look, 1, 0):
            items.append(('side', look, rig, 1, extra))
        for label, rig, extra in poses_for(look, -1, 0):
            if label in ('walk', 'sit up', 'rear up'):
                items.append(('side', look, rig, -1, extra))
        items.append(('front', look, None, 1, {}))
        items.append(('front', look, None, -1, dict(reared=True, u=-8)))
    rows = (len(items) + per_row - 1) // per_row
    W, H = CW * per_row, CH * rows
    doc = Doc(W, H)
    doc.rect(0, 0, W, H, fill='#f3ead8')
    for i, (kind, look, rig, facing, extra) in enumerate(items):
        x0, y0 = (i % per_row) * CW, (i // per_row) * CH
        base = y0 + CH - int(20 * Z)
        doc.rect(x0 + 6, base, CW - 12, 3, fill='#c9a77c')
        if kind == 'side':
            draw_side(doc, look, rig, facing, 0, Z, x0 + CW / 2, base, **extra)
        else:
            draw_front(doc, look, x0 + CW / 2, base, Z, facing, **extra)
    open(path, 'w').write(doc.text())
    return W, H


if __name__ == '__main__':
    looks = [int(a) for a in sys.argv[2:]] or [0, 1, 2, 3, 4, 5]
    print('%d %d' % main(sys.argv[1], looks))
