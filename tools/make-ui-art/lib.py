import math, os

# The content folder of the checkout this generator belongs to.
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content')

# light, base, dark, outline
PAL = {
    'pink':   ('#FFC2DB', '#FF6FA8', '#E0457F', '#9A2356'),
    'green':  ('#C4F59A', '#5FD34B', '#2E9E38', '#1C6A2A'),
    'blue':   ('#A8E2FF', '#45AAF7', '#2271D6', '#173F8C'),
    'orange': ('#FFE08F', '#FFA12E', '#E3660F', '#99400A'),
    'gold':   ('#FFF4A8', '#FFD23A', '#F29D00', '#A35A00'),
    'red':    ('#FFA3A3', '#FF4D5A', '#D21F3A', '#8A1128'),
    'purple': ('#E4C2FF', '#AE6BF2', '#7838C9', '#4A1E85'),
    'grey':   ('#F0F0F4', '#C3C3CE', '#9696A6', '#5E5E6E'),
    'greyd':  ('#D8D8E2', '#A2A2B3', '#7C7C8F', '#4C4C5E'),
    'cream':  ('#FFFDF7', '#FFF3DC', '#F0D6AE', '#B8895C'),
    'wood':   ('#F0B57A', '#CC7B3A', '#99521F', '#5B2C10'),
    'skin':   ('#FFF0E0', '#FFD9BD', '#F2B08C', '#9A5638'),
    'navy':   ('#7A8BC9', '#3D4C8F', '#232E63', '#141A3D'),
    'cash':   ('#D8F7C0', '#8ED86A', '#4FA83C', '#22602A'),
}
PLUM = '#5A2140'   # shared dark outline for characters and the logo


class Doc:
    def __init__(self):
        self.defs = []
        self.n = 0

    def lg(self, x1, y1, x2, y2, stops):
        self.n += 1
        gid = 'g%d' % self.n
        s = ''.join('<stop offset="%s" stop-color="%s"%s/>' % (
            o, c, '' if len(st) < 3 else ' stop-opacity="%s"' % st[2])
            for st in stops for (o, c) in [st[:2]])
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, s))
        return 'url(#%s)' % gid

    def rg(self, cx, cy, r, stops, fx=None, fy=None):
        self.n += 1
        gid = 'g%d' % self.n
        s = ''.join('<stop offset="%s" stop-color="%s"%s/>' % (
            st[0], st[1], '' if len(st) < 3 else ' stop-opacity="%s"' % st[2]) for st in stops)
        f = '' if fx is None else ' fx="%g" fy="%g"' % (fx, fy)
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%g" cy="%g" r="%g"%s>%s</radialGradient>'
                         % (gid, cx, cy, r, f, s))
        return 'url(#%s)' % gid

    def vg(self, y1, y2, c1, c2):
        return self.lg(0, y1, 0, y2, [(0, c1), (1, c2)])


def write(path, w, h, body, doc):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    defs = '<defs>%s</defs>\n' % '\n'.join(doc.defs) if doc.defs else ''
    with open(full, 'w') as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">\n%s%s\n</svg>\n'
                % (w, h, w, h, defs, body))


def A(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip('_').replace('_', '-'), v))
    return ' '.join(out)


def rect(x, y, w, h, rx=0, **kw):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>' % (x, y, w, h, rx, A(**kw))


def circle(cx, cy, r, **kw):
    return '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, A(**kw))


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, rx, ry, A(**kw))


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, A(**kw))


def g(content, **kw):
    return '<g %s>%s</g>' % (A(**kw), content)


def poly(pts):
    return 'M' + ' L'.join('%.1f,%.1f' % p for p in pts) + ' Z'


def star_pts(cx, cy, R, r, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        rr = R if i % 2 == 0 else r
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def outlined(shapes, fill, outline, ow):
    """Shapes given as functions of (fill, stroke, sw): one merged outline underneath, then the fills."""
    under = ''.join(s(outline, outline, ow) for s in shapes)
    over = ''.join(s(fill, 'none', 0) for s in shapes)
    return under + over


def gloss(cx, cy, rx, ry, op=0.5):
    return ellipse(cx, cy, rx, ry, fill='#FFFFFF', opacity=op)


def sparkle(cx, cy, s, color='#FFFFFF', op=1):
    d = 'M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z' % (
        cx, cy - s, cx, cy, cx + s, cy, cx, cy, cx, cy + s, cx, cy, cx - s, cy, cx, cy, cx, cy - s)
    return path(d, fill=color, opacity=op)


def glow(doc, cx=64, cy=64, r=64, color='#FFE36B', rays=True):
    out = ''
    if rays:
        for i in range(12):
            a = math.radians(i * 30)
            b = math.radians(i * 30 + 11)
            p = [(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a)), (cx + r * math.cos(b), cy + r * math.sin(b))]
            out += path(poly(p), fill=doc.rg(cx, cy, r, [(0, '#FFFFFF', 0.9), (1, color, 0)]))
    out += circle(cx, cy, r, fill=doc.rg(cx, cy, r, [(0, '#FFFFFF', 1), (0.5, color, 0.85), (1, color, 0)]))
    return out


def scaled(content, s, cx=64, cy=64):
    return g(content, transform='translate(%g,%g) scale(%g) translate(%g,%g)' % (cx, cy, s, -cx, -cy))
