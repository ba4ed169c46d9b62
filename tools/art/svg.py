"""A small SVG writer limited to what the game's vector rasteriser reads:
paths, circles, ellipses, rectangles, groups with transforms, linear and
radial gradients in user space, fill/stroke opacity. No filters, no text,
no clip paths, no <use>."""
from geom import catmull_closed


def hexrgb(c):
    c = c.lstrip('#')
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgbhex(r, g, b):
    cl = lambda v: max(0, min(255, int(round(v))))
    return '#%02x%02x%02x' % (cl(r), cl(g), cl(b))


def mix(a, b, t):
    ra, rb = hexrgb(a), hexrgb(b)
    return rgbhex(*[ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    return mix(c, '#000000', -f) if f < 0 else mix(c, '#ffffff', f)


def fmt(v):
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def path_d(points, closed=True):
    if not points:
        return ''
    parts = ['M%s %s' % (fmt(points[0][0]), fmt(points[0][1]))]
    for x, y in points[1:]:
        parts.append('L%s %s' % (fmt(x), fmt(y)))
    if closed:
        parts.append('Z')
    return ''.join(parts)


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.ids = 0

    def _id(self, prefix):
        self.ids += 1
        return '%s%d' % (prefix, self.ids)

    # paints -------------------------------------------------------------
    def linear(self, x1, y1, x2, y2, stops):
        gid = self._id('l')
        s = ''.join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), c, '' if op >= 1 else ' stop-opacity="%s"' % fmt(op)) for o, c, op in _stops(stops))
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s'
                         '</linearGradient>' % (gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), s))
        return 'url(#%s)' % gid

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self._id('r')
        s = ''.join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), c, '' if op >= 1 else ' stop-opacity="%s"' % fmt(op)) for o, c, op in _stops(stops))
        fxy = '' if fx is None else ' fx="%s" fy="%s"' % (fmt(fx), fmt(fy))
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s"%s>%s'
                         '</radialGradient>' % (gid, fmt(cx), fmt(cy), fmt(r), fxy, s))
        return 'url(#%s)' % gid

    # shapes -------------------------------------------------------------
    def raw(self, text):
        self.body.append(text)

    def poly(self, points, fill='none', stroke=None, sw=0, op=1.0, closed=True, cap='round'):
        if len(points) < 2:
            return
        self.body.append('<path d="%s"%s/>' % (path_d(points, closed), _paint(fill, stroke, sw, op, cap)))

    def smooth(self, ctrl, fill='none', stroke=None, sw=0, op=1.0, per=10):
        self.poly(catmull_closed(ctrl, per), fill, stroke, sw, op)

    def line(self, points, stroke, sw, op=1.0, cap='round'):
        self.poly(points, 'none', stroke, sw, op, closed=False, cap=cap)

    def circle(self, cx, cy, r, fill='none', stroke=None, sw=0, op=1.0):
        self.body.append('<circle cx="%s" cy="%s" r="%s"%s/>' % (fmt(cx), fmt(cy), fmt(r),
                                                                  _paint(fill, stroke, sw, op)))

    def ellipse(self, cx, cy, rx, ry, fill='none', stroke=None, sw=0, op=1.0, a=0.0):
        tr = '' if a == 0 else ' transform="rotate(%s %s %s)"' % (fmt(a), fmt(cx), fmt(cy))
        self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s%s/>' % (
            fmt(cx), fmt(cy), fmt(rx), fmt(ry), tr, _paint(fill, stroke, sw, op)))

    def rect(self, x, y, w, h, fill='none', rx=0, stroke=None, sw=0, op=1.0):
        r = '' if rx == 0 else ' rx="%s" ry="%s"' % (fmt(rx), fmt(rx))
        self.body.append('<rect x="%s" y="%s" width="%s" height="%s"%s%s/>' % (
            fmt(x), fmt(y), fmt(w), fmt(h), r, _paint(fill, stroke, sw, op)))

    def group(self, transform=None, op=1.0):
        attrs = ''
        if transform:
            attrs += ' transform="%s"' % transform
        if op < 1:
            attrs += ' opacity="%s"' % fmt(op)
        self.body.append('<g%s>' % attrs)

    def end(self):
        self.body.append('</g>')

    def text(self):
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' %
               (self.w, self.h, self.w, self.h)]
        if self.defs:
            out.append('<defs>')
            out.extend(self.defs)
            out.append('</defs>')
        out.extend(self.body)
        out.append('</svg>')
        return '\n'.join(out) + '\n'


def _stops(stops):
    out = []
    for s in stops:
        if len(s) == 2:
            out.append((s[0], s[1], 1.0))
        else:
            out.append(s)
    return out


def _paint(fill, stroke, sw, op, cap='round'):
    a = ' fill="%s"' % fill
    if stroke:
        a += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="%s"' % (stroke, fmt(sw), cap)
    if op < 1:
        a += ' opacity="%s"' % fmt(op)
    return a
