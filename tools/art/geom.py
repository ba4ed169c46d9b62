"""Plane geometry for the art generator: smooth closed outlines, tapered limbs,
transforms and clipping against convex shapes. Points are (x, y) tuples with
y pointing down, angles in degrees (positive turns clockwise on screen)."""
import math


def rot(p, a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def move(points, dx=0.0, dy=0.0, a=0.0, sx=1.0, sy=1.0):
    """Scale, then turn by a, then shift."""
    out = []
    for x, y in points:
        q = rot((x * sx, y * sy), a)
        out.append((q[0] + dx, q[1] + dy))
    return out


def ellipse(cx, cy, rx, ry, a=0.0, n=72):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        pts.append((rx * math.cos(t), ry * math.sin(t)))
    return move(pts, cx, cy, a)


def circle(cx, cy, r, n=72):
    return ellipse(cx, cy, r, r, 0.0, n)


def catmull_closed(ctrl, per=10):
    """A smooth closed curve through the control points (centripetal-free,
    uniform Catmull-Rom), sampled `per` points per span."""
    n = len(ctrl)
    out = []
    for i in range(n):
        p0, p1, p2, p3 = ctrl[(i - 1) % n], ctrl[i], ctrl[(i + 1) % n], ctrl[(i + 2) % n]
        for k in range(per):
            t = k / per
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 +
                       (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 +
                       (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    return out


def catmull_open(ctrl, per=10):
    """A smooth open curve through the control points (ends repeated)."""
    pts = [ctrl[0]] + list(ctrl) + [ctrl[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for k in range(per):
            t = k / per
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 +
                       (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 +
                       (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    out.append(ctrl[-1])
    return out


def limb(x0, r0, x1, r1, n=36):
    """A tapered limb along +x: round ends of radius r0 at x0 and r1 at x1,
    joined by the common tangents. Round ends let neighbouring parts turn
    about a joint without opening a gap."""
    d = x1 - x0
    s = (r0 - r1) / d if d != 0 else 0.0
    s = max(-0.95, min(0.95, s))
    phi = math.asin(s)  # tangent angle offset
    pts = []
    # far end: from the lower tangent point round the front to the upper one
    a_lo = math.pi / 2 + phi
    for i in range(n + 1):
        t = -a_lo + (2 * a_lo) * i / n
        pts.append((x1 + r1 * math.cos(t), r1 * math.sin(t)))
    # near end: from the upper tangent point round the back to the lower one
    b = math.pi - a_lo
    for i in range(n + 1):
        t = a_lo + (2 * b) * i / n
        pts.append((x0 + r0 * math.cos(t), r0 * math.sin(t)))
    return pts


def clip_convex(subject, clipper):
    """Sutherland-Hodgman: the part of `subject` inside the convex polygon
    `clipper` (either winding)."""
    def area(poly):
        return sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                   for i in range(len(poly))) * 0.5
    sign = 1.0 if area(clipper) > 0 else -1.0
    out = list(subject)
    for i in range(len(clipper)):
        a, b = clipper[i], clipper[(i + 1) % len(clipper)]
        def inside(p):
            return sign * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) >= 0
        def cross(p, q):
            dx1, dy1 = q[0] - p[0], q[1] - p[1]
            dx2, dy2 = b[0] - a[0], b[1] - a[1]
            den = dx1 * dy2 - dy1 * dx2
            if abs(den) < 1e-12:
                return p
            t = ((a[0] - p[0]) * dy2 - (a[1] - p[1]) * dx2) / den
            return (p[0] + t * dx1, p[1] + t * dy1)
        src, out = out, []
        if not src:
            break
        for j in range(len(src)):
            p, q = src[j - 1], src[j]
            if inside(q):
                if not inside(p):
                    out.append(cross(p, q))
                out.append(q)
            elif inside(p):
                out.append(cross(p, q))
    return out


def clip_halfplane(subject, a, b):
    """The part of `subject` to the left of the directed line a->b (y down:
    'left' is the side a clockwise-wound clipper keeps)."""
    big = 1e4
    dx, dy = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = uy, -ux
    p0 = (a[0] - ux * big, a[1] - uy * big)
    p1 = (a[0] + ux * big, a[1] + uy * big)
    quad = [p0, p1, (p1[0] + nx * big, p1[1] + ny * big), (p0[0] + nx * big, p0[1] + ny * big)]
    return clip_convex(subject, quad)


def lerp(a, b, t):
    return a + (b - a) * t


def inside(poly, p):
    """Even-odd point test."""
    x, y = p
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xi:
                c = not c
    return c
