#!/usr/bin/env python3
"""Writes the board, effect and background SVG sprites under content/Sprites/.

The SVGs are committed; this script is only needed to change the art. The
game's rasteriser (nanosvg inside SDL2_image) has no clipPath, mask, filter or
<use>, so every shape is flattened to a polygon here and stripes, highlights
and bevels are clipped against it in Python before writing plain paths.
Gradients always use gradientUnits="userSpaceOnUse" with absolute coordinates.

usage: tools/make-sprites.py [--out DIR]   (default: content/Sprites next to tools/)
"""

import argparse
import math
import os
import random
import sys

# ---------------------------------------------------------------- geometry


def poly_path(pts, close=True):
    if not pts:
        return ""
    s = "M%.1f %.1f" % pts[0] + "".join("L%.1f %.1f" % p for p in pts[1:])
    return s + ("Z" if close else "")


def chaikin(pts, iters=2, closed=True):
    for _ in range(iters):
        out = []
        n = len(pts)
        rng = range(n) if closed else range(n - 1)
        for i in rng:
            a, b = pts[i], pts[(i + 1) % n]
            out.append((a[0] * .75 + b[0] * .25, a[1] * .75 + b[1] * .25))
            out.append((a[0] * .25 + b[0] * .75, a[1] * .25 + b[1] * .75))
        pts = out
    return pts


def scale(pts, k, cx=50, cy=50, ky=None):
    ky = k if ky is None else ky
    return [(cx + (x - cx) * k, cy + (y - cy) * ky) for x, y in pts]


def move(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def rotate(pts, deg, cx=50, cy=50):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def clip_half(pts, inside, cross):
    out = []
    n = len(pts)
    for i in range(n):
        cur, prev = pts[i], pts[i - 1]
        if inside(cur):
            if not inside(prev):
                out.append(cross(prev, cur))
            out.append(cur)
        elif inside(prev):
            out.append(cross(prev, cur))
    return out


def clip_band(pts, lo, hi, axis=1):
    """Part of the polygon with lo <= coordinate[axis] <= hi (Sutherland-Hodgman)."""
    def cross_at(v):
        def f(p, q):
            t = (v - p[axis]) / (q[axis] - p[axis])
            return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)
        return f
    pts = clip_half(pts, lambda p: p[axis] >= lo, cross_at(lo))
    if pts:
        pts = clip_half(pts, lambda p: p[axis] <= hi, cross_at(hi))
    return pts


def circle(cx, cy, r, n=96, ry=None):
    ry = r if ry is None else ry
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]


def star_pts(cx, cy, ro, ri, points=5, rot=-90):
    out = []
    for i in range(points * 2):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + 180.0 * i / points)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


# ------------------------------------------------------------ candy shapes
# Each shape fills about 88% of the 100 box, centred; the silhouettes differ
# so colour-blind players can tell the colours apart.


def shape_heart():
    pts = []
    for i in range(160):
        t = 2 * math.pi * i / 160
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((x, -y))
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    k = 88.0 / max(max(xs) - min(xs), max(ys) - min(ys))
    my = (max(ys) + min(ys)) / 2
    return chaikin([(50 + x * k, 50 + (y - my) * k) for x, y in pts], 1)


def shape_teardrop():
    # a circle low in the box with tangent lines up to the tip
    cx, cy, r, tip = 50.0, 57.0, 37.0, 5.5
    a = math.asin(r / (cy - tip))
    ang0 = -(math.pi / 2 - a)
    ang1 = math.pi + (math.pi / 2 - a)
    pts = [(50, tip)]
    n = 120
    for i in range(n + 1):
        t = ang0 + (ang1 - ang0) * i / n
        pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return chaikin(pts, 2)


def shape_square():
    pts = []
    n = 4.2
    for i in range(160):
        t = 2 * math.pi * i / 160
        c, s = math.cos(t), math.sin(t)
        x = 43 * math.copysign(abs(c) ** (2 / n), c)
        y = 43 * math.copysign(abs(s) ** (2 / n), s)
        pts.append((50 + x, 50 + y))
    return pts


def shape_hexagon():
    # pointy top: a flat-top hexagon reads like the square at small sizes
    pts = [(50 + 45 * math.cos(math.radians(-90 + 60 * i)), 50 + 45 * math.sin(math.radians(-90 + 60 * i))) for i in range(6)]
    pts = scale(pts, 1.0, ky=0.985)
    return chaikin(chaikin_prepare(pts, 8), 3)


def chaikin_prepare(pts, n):
    """Splits each edge into n parts so Chaikin only rounds the corners."""
    out = []
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        for k in range(n):
            t = k / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def shape_star():
    pts = star_pts(50, 53, 48, 24)
    return chaikin(chaikin_prepare(pts, 4), 3)


def shape_circle():
    return circle(50, 50, 44, 120)


# ------------------------------------------------------------------ colours

COLOURS = {
    # name: (light, base, dark, rim)
    "Red": ("#ff9a9a", "#f0283e", "#a30d24", "#6e0618"),
    "Orange": ("#ffd595", "#ff8c1a", "#c24e06", "#7a2e02"),
    "Yellow": ("#fff8b8", "#ffd21c", "#d99400", "#8a5a00"),
    "Green": ("#c4f7a0", "#3dcb45", "#168a2a", "#0a4d18"),
    "Blue": ("#a8dcff", "#2d8bff", "#1447b8", "#0a2670"),
    "Purple": ("#e8b8ff", "#a34de6", "#6a1fa6", "#3d0d66"),
    "Pearl": ("#ffffff", "#f3eefc", "#b9add6", "#6d5f94"),
}

SHAPES = {
    "Red": shape_heart,
    "Orange": shape_hexagon,
    "Yellow": shape_star,
    "Green": shape_square,
    "Blue": shape_teardrop,
    "Purple": shape_circle,
    "Pearl": shape_circle,
}


# ----------------------------------------------------------------- SVG file


class Svg:
    def __init__(self, w=100, h=100, prefix="g"):
        self.w, self.h = w, h
        self.prefix = prefix
        self.defs = []
        self.body = []
        self.n = 0

    def _id(self):
        self.n += 1
        return "%s%d" % (self.prefix, self.n)

    def linear(self, x1, y1, x2, y2, stops):
        gid = self._id()
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f">%s</linearGradient>'
                         % (gid, x1, y1, x2, y2, self._stops(stops)))
        return "url(#%s)" % gid

    def radial(self, cx, cy, r, stops, fx=None, fy=None):
        gid = self._id()
        f = ""
        if fx is not None:
            f = ' fx="%.1f" fy="%.1f"' % (fx, fy)
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%.1f" cy="%.1f" r="%.1f"%s>%s</radialGradient>'
                         % (gid, cx, cy, r, f, self._stops(stops)))
        return "url(#%s)" % gid

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append('<stop offset="%g" stop-color="%s"%s/>' % (off, col, ' stop-opacity="%g"' % op if op != 1 else ""))
        return "".join(out)

    def path(self, d, fill="none", stroke=None, sw=None, opacity=None, extra=""):
        if not d:
            return
        a = 'd="%s" fill="%s"' % (d, fill)
        if stroke:
            a += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw)
        if opacity is not None:
            a += ' opacity="%g"' % opacity
        self.body.append("<path %s%s/>" % (a, extra))

    def poly(self, pts, fill, **kw):
        self.path(poly_path(pts), fill, **kw)

    def raw(self, s):
        self.body.append(s)

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (self.w, self.h, self.w, self.h)
                + ("<defs>\n" + "\n".join(self.defs) + "\n</defs>\n" if self.defs else "")
                + "\n".join(self.body) + "\n</svg>\n")


# --------------------------------------------------------- candy rendering


def bbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def centroid(pts):
    x0, y0, x1, y1 = bbox(pts)
    return (x0 + x1) / 2, (y0 + y1) / 2


def draw_candy(svg, shape, colour, k=1.0, cx=50, cy=50, stripes=None, stripe_colour="#ffffff", gloss=True):
    """Glossy candy: dark rim, shaded body, optional stripes, reflected light, highlight."""
    light, base, dark, rim = COLOURS[colour]
    outer = scale(shape, k, 50, 50)
    outer = move(outer, cx - 50, cy - 50)
    x0, y0, x1, y1 = bbox(outer)
    w, h = x1 - x0, y1 - y0
    mx, my = centroid(outer)
    inset = max(2.2, 3.4 * k)
    body = scale(outer, (w - 2 * inset) / w, mx, my, (h - 2 * inset) / h)
    # soft contact shadow just under the rim keeps pieces from looking flat
    svg.poly(move(outer, 0, 1.6 * k), "#000000", opacity=0.18)
    svg.poly(outer, svg.linear(0, y0, 0, y1, [(0, dark), (1, rim)]))
    svg.poly(body, svg.radial(x0 + w * 0.38, y0 + h * 0.3, max(w, h) * 0.78,
                              [(0, light), (0.42, base), (1, dark)], ))
    if stripes:
        axis, count = stripes
        bx0, by0, bx1, by1 = bbox(body)
        lo, hi = (by0, by1) if axis == 1 else (bx0, bx1)
        span = hi - lo
        band = span / (count * 2 + 1)
        for i in range(count):
            a = lo + band * (1 + 2 * i)
            seg = clip_band(body, a, a + band, axis)
            svg.poly(seg, stripe_colour, opacity=0.95)
            # a thin shade on the lower/right edge of every stripe gives it a ribbon feel
            edge = clip_band(body, a + band * 0.75, a + band, axis)
            svg.poly(edge, dark, opacity=0.45 if colour == "Yellow" else 0.28)
            edge = clip_band(body, a, a + band * 0.12, axis)
            svg.poly(edge, dark, opacity=0.3 if colour == "Yellow" else 0.15)
        # restore the body's shading over the white so stripes stay curved
        svg.poly(body, svg.radial(x0 + w * 0.5, y0 + h * 0.45, max(w, h) * 0.62,
                                  [(0, "#ffffff", 0), (0.7, "#000000", 0), (1, "#000000", 0.28)]))
    # reflected light along the lower edge
    bx0, by0, bx1, by1 = bbox(body)
    low = clip_band(scale(body, 0.9, mx, my + h * 0.04), by0 + (by1 - by0) * 0.68, by1 + 10)
    svg.poly(low, svg.linear(0, by0 + (by1 - by0) * 0.68, 0, by1, [(0, light, 0), (1, light, 0.55)]))
    if gloss:
        hl = scale(body, 0.82, mx, y0 + h * 0.3, 0.8)
        hx0, hy0, hx1, hy1 = bbox(hl)
        cut = hy0 + (hy1 - hy0) * 0.5
        cap = chaikin(clip_band(hl, hy0 - 1, cut), 2)
        svg.poly(cap, svg.linear(0, hy0, 0, cut, [(0, "#ffffff", 0.95), (0.6, "#ffffff", 0.45), (1, "#ffffff", 0.03)]))
        sx, sy = x0 + w * 0.3, y0 + h * 0.22
        svg.poly(rotate(circle(sx, sy, 4.6 * k, 24, 3.0 * k), -35, sx, sy), "#ffffff", opacity=0.95)
        svg.poly(circle(sx + 7 * k, sy - 2.5 * k, 1.6 * k, 16), "#ffffff", opacity=0.85)


def candy(colour):
    svg = Svg()
    draw_candy(svg, SHAPES[colour](), colour)
    return svg


def striped(colour, axis):
    svg = Svg()
    sc = "#ff4f9a" if colour == "Pearl" else "#ffffff"
    draw_candy(svg, SHAPES[colour](), colour, stripes=(axis, 3), stripe_colour=sc)
    return svg


RAINBOW = ["Red", "Orange", "Yellow", "Green", "Blue", "Purple"]


def balloon_outline(cx=50, top=2, bottom=78, rx=38):
    """A balloon's body: round on top, narrowing to the knot at the bottom."""
    pts = []
    h = bottom - top
    for i in range(120):
        t = 2 * math.pi * i / 120
        x, y = math.cos(t), math.sin(t)
        # below the middle the sides draw in towards the knot
        pull = 1 - 0.34 * max(0.0, y) ** 1.6
        pts.append((cx + rx * x * pull, top + h / 2 + (h / 2) * y))
    return pts


def balloon(colour):
    """The wrapped candy is a party balloon: its colour (rainbow gores for the colour-neutral one),
    a knot and a curly string; a coloured one carries its candy's silhouette as a white emblem, so
    colour-blind players still tell it apart."""
    svg = Svg()
    body = balloon_outline()
    x0, y0, x1, y1 = bbox(body)
    # the string first, curling down to the bottom edge
    string = "M50 82C43 87 57 91 50 95C47 97 47 98 48 99"
    svg.path(string, stroke="#5b4a7a", sw=2.6, opacity=0.9)
    svg.path(string, stroke="#ffffff", sw=0.9, opacity=0.5)
    svg.poly(move(body, 0, 1.8), "#000000", opacity=0.18)
    if colour == "Pearl":
        rim = "#4a2a6e"
        svg.poly(body, rim)
        inner = scale(body, 0.93, 50, 40)
        band = (x1 - x0) / len(RAINBOW)
        for i, c in enumerate(RAINBOW):
            light, base, dark, _ = COLOURS[c]
            seg = clip_band(inner, x0 + band * i - 0.3, x0 + band * (i + 1) + 0.3, axis=0)
            svg.poly(seg, svg.linear(0, y0, 0, y1, [(0, light), (0.45, base), (1, dark)]))
        # the round of the balloon: darker towards the sides
        svg.poly(inner, svg.radial(40, 30, 52, [(0, "#ffffff", 0.25), (0.55, "#ffffff", 0), (1, "#000000", 0.35)]))
        knot = COLOURS["Purple"]
    else:
        light, base, dark, rim = COLOURS[colour]
        svg.poly(body, rim)
        inner = scale(body, 0.93, 50, 40)
        svg.poly(inner, svg.radial(38, 26, 62, [(0, light), (0.45, base), (1, dark)]))
        emblem = move(scale(SHAPES[colour](), 0.4, 50, 50), 0, -10)
        svg.poly(move(emblem, 0, 1.2), dark, opacity=0.5)
        svg.poly(emblem, "#ffffff", opacity=0.92)
        knot = COLOURS[colour]
    # the knot under the body
    svg.poly([(44, 83), (50, 76), (56, 83), (50, 81)], knot[2], stroke=knot[3], sw=1.6)
    # shine: a long curved highlight and a dot, as on a blown-up balloon
    svg.path("M25 21Q32 8 48 6", stroke="#ffffff", sw=4.4, opacity=0.85)
    svg.poly(rotate(circle(25, 30, 3.4, 20, 2.3), -30, 25, 30), "#ffffff", opacity=0.85)
    return svg


def colour_bomb():
    """The colour bomb is a flower: six petals, one of each candy colour, round a golden heart;
    the same picture as the start booster's icon (tool_color_flower)."""
    svg = Svg()
    centres = []
    for i in range(6):
        a = math.radians(-90 + i * 60)
        centres.append((50 + 26.5 * math.cos(a), 50 + 26.5 * math.sin(a)))
    for cx, cy in centres:
        svg.poly(circle(cx, cy + 1.6, 19.5, 48), "#000000", opacity=0.18)
    for (cx, cy), c in zip(centres, RAINBOW):
        svg.poly(circle(cx, cy, 19.5, 48), COLOURS[c][3])
    for (cx, cy), c in zip(centres, RAINBOW):
        light, base, dark, rim = COLOURS[c]
        svg.poly(circle(cx, cy, 15.8, 48), svg.radial(cx - 5, cy - 6, 21, [(0, light), (0.6, base), (1, dark)]))
        svg.poly(rotate(circle(cx - 5, cy - 5.5, 4.2, 20, 2.8), -35, cx - 5, cy - 5.5), "#ffffff", opacity=0.7)
    svg.poly(circle(50, 50, 17.5, 64), COLOURS["Yellow"][3])
    svg.poly(circle(50, 50, 13.6, 64), svg.radial(46, 45, 18, [(0, "#fffbd0"), (1, "#ffc629")]))
    svg.poly(circle(45.5, 44.5, 4, 20), "#ffffff", opacity=0.75)
    return svg


# --------------------------------------------------------- element layers


def rounded_rect(x, y, w, h, r):
    return "M%g %gH%gQ%g %g %g %gV%gQ%g %g %g %gH%gQ%g %g %g %gV%gQ%g %g %g %gZ" % (
        x + r, y, x + w - r, x + w, y, x + w, y + r, y + h - r, x + w, y + h, x + w - r, y + h,
        x + r, x, y + h, x, y + h - r, y + r, x, y, x + r, y)


def honey():
    svg = Svg()
    svg.path(rounded_rect(1, 1, 98, 98, 12), svg.linear(0, 0, 0, 100, [(0, "#ffd65a"), (0.55, "#f7a91b"), (1, "#d98207")]),
             stroke="#b86a04", sw=2)
    # honeycomb cells, faint, so the piece in front stays readable
    r = 11.0
    hw = r * math.sqrt(3)
    row = 0
    y = 4.0
    while y < 104:
        x = 4.0 + (hw / 2 if row % 2 else 0)
        while x < 104:
            hexp = [(x + r * 0.86 * math.cos(math.radians(30 + 60 * i)), y + r * 0.86 * math.sin(math.radians(30 + 60 * i))) for i in range(6)]
            hexp = [(min(97, max(3, px)), min(97, max(3, py))) for px, py in hexp]
            svg.poly(hexp, "#ffe38a", opacity=0.28, stroke="#c47a06", sw=1.2)
            x += hw
        y += r * 1.5
        row += 1
    # glossy drips along the top edge
    svg.path("M8 3H92Q96 3 96 8V14Q92 20 86 14Q80 26 72 14Q64 20 56 13Q48 28 38 14Q30 20 24 14Q16 24 10 14Q4 18 4 10V8Q4 3 8 3Z",
             svg.linear(0, 3, 0, 26, [(0, "#fff0a8"), (1, "#ffc83a")]), opacity=0.9)
    svg.path(rounded_rect(6, 6, 40, 4, 2), "#ffffff", opacity=0.55)
    svg.path(rounded_rect(1, 1, 98, 98, 12), stroke="#fff3b0", sw=1.2, opacity=0.6)
    return svg


def ice():
    """Frozen over: a clear middle so the piece shows, a frosted blue rim and cracks dark enough to
    stay visible on the pale board squares and on a cream dialog panel."""
    svg = Svg()
    svg.path(rounded_rect(2, 2, 96, 96, 10), svg.radial(50, 50, 68, [(0, "#dff2ff", 0.18), (0.55, "#bfe3fb", 0.35), (1, "#7fc3ee", 0.9)]))
    svg.path(rounded_rect(2, 2, 96, 96, 10), stroke="#2f86c8", sw=3.2, opacity=0.95)
    svg.path(rounded_rect(5.5, 5.5, 89, 89, 7), stroke="#ffffff", sw=2.2, opacity=0.9)
    # frost on the corners
    for cx, cy in ((9, 9), (91, 9), (9, 91), (91, 91)):
        svg.poly(circle(cx, cy, 9, 24), "#ffffff", opacity=0.6)
    cracks = ["M18 4L28 22L24 34L36 46", "M28 22L40 20", "M96 30L80 38L74 54L80 66", "M80 38L88 50",
              "M40 96L46 80L60 74L64 62", "M46 80L36 72", "M4 64L16 60L22 70"]
    for c in cracks:
        svg.path(c, stroke="#ffffff", sw=2.6, opacity=0.95)
        svg.path(c, stroke="#2f7fbf", sw=1.1, opacity=0.85)
    # glints
    svg.path("M12 30L12 16Q12 12 16 12L30 12", stroke="#ffffff", sw=3.6, opacity=0.95)
    svg.path("M70 90L84 90Q88 90 88 86L88 76", stroke="#ffffff", sw=2.4, opacity=0.7)
    return svg


def blob(cx, cy, r, bumps, seed, amp):
    rnd = random.Random(seed)
    phases = [rnd.random() * 6.28 for _ in range(3)]
    pts = []
    for i in range(120):
        t = 2 * math.pi * i / 120
        rr = r * (1 + amp * (0.6 * math.sin(bumps * t + phases[0]) + 0.3 * math.sin((bumps + 2) * t + phases[1]) + 0.2 * math.sin(3 * t + phases[2])))
        pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
    return pts


def leaf(tip, base_pt, width, rnd):
    """A pointed leaf from base_pt to tip with a midrib; a little bent so no two look alike."""
    (bx, by), (tx, ty) = base_pt, tip
    L = math.hypot(tx - bx, ty - by)
    ux, uy = (tx - bx) / L, (ty - by) / L
    nx, ny = -uy, ux
    bend = (rnd.random() - 0.5) * 0.3
    pts = []
    n = 24
    for i in range(n + 1):  # one side out, the other back
        t = i / n
        w = width * math.sin(math.pi * t) ** 0.8 * (1 - 0.25 * t)
        off = bend * L * t * (1 - t)
        pts.append((bx + ux * L * t + nx * (w + off), by + uy * L * t + ny * (w + off)))
    for i in range(n, -1, -1):
        t = i / n
        w = width * math.sin(math.pi * t) ** 0.8 * (1 - 0.25 * t)
        off = bend * L * t * (1 - t)
        pts.append((bx + ux * L * t - nx * (w - off), by + uy * L * t - ny * (w - off)))
    rib = [(bx + ux * L * t + nx * bend * L * t * (1 - t), by + uy * L * t + ny * bend * L * t * (1 - t))
           for t in (0.02, 0.3, 0.6, 0.92)]
    return pts, rib


def syrup(level):
    """Fallen leaves lie under the piece, reaching out to the cell's corners (and on the thick
    layer its edges too) so they show round the candy: golden on the thin layer, red-brown and
    heaped on the thick one. A match beside them sweeps one layer away."""
    svg = Svg()
    rnd = random.Random(5 if level == 1 else 9)
    if level == 1:
        palette = [("#ffd76a", "#f5a623", "#b8670a", "#7a4205"), ("#ffe08a", "#f7b733", "#c47a0e", "#7a4a05")]
        tips = [(5, 7), (95, 5), (94, 95), (6, 93)]
        width = 15
    else:
        palette = [("#ff9a6a", "#e2572b", "#9c2c10", "#5e1606"), ("#f7b16a", "#d9702a", "#94400e", "#5a2405"),
                   ("#ffcf6a", "#e89423", "#a5590a", "#633305")]
        tips = [(50, 2), (98, 50), (50, 98), (2, 50), (4, 6), (96, 4), (95, 96), (5, 94)]
        width = 16
    for i, tip in enumerate(tips):
        light, base, dark, rim = palette[i % len(palette)]
        # each leaf starts a little off the centre, so the pile looks strewn rather than drawn
        start = (50 + (rnd.random() - 0.5) * 10, 50 + (rnd.random() - 0.5) * 10)
        pts, rib = leaf(tip, start, width, rnd)
        svg.poly(move(pts, 0, 1.6), "#000000", opacity=0.2)
        svg.poly(pts, svg.linear(start[0], start[1], tip[0], tip[1], [(0, dark), (0.5, base), (1, light)]), stroke=rim, sw=1.6)
        svg.path(poly_path(rib, False), stroke=rim, sw=1.4, opacity=0.8)
        svg.path(poly_path(rib[1:3], False), stroke="#ffffff", sw=0.8, opacity=0.35)
    return svg


def marshmallow(layers):
    svg = Svg()
    # soft pillows stacked from the bottom; each hit takes the top one off
    h, step = {1: (62.0, 0), 2: (44.0, 40.0), 3: (32.0, 29.0)}[layers]
    total = h + step * (layers - 1)
    bottom = 50 + total / 2
    palettes = [("#ffffff", "#fbe9f3", "#d9b3c9", "#b07c98"), ("#fff0f7", "#ffc4de", "#e58fb6", "#b0567f"),
                ("#f2f8ff", "#cfe4ff", "#8fb3e0", "#5a7fb0")]
    for i in range(layers):
        y = bottom - h - step * i
        hi, mid, lo, line = palettes[i % 3]
        x0, x1 = 6, 94
        r = min(16, h / 2.2)
        svg.path(rounded_rect(x0, y + 2.5, x1 - x0, h, r), "#000000", opacity=0.2)
        svg.path(rounded_rect(x0, y, x1 - x0, h, r), svg.linear(0, y, 0, y + h, [(0, hi), (0.5, mid), (1, lo)]), stroke=line, sw=2)
        # the pillow's soft top face and a shine along it
        svg.poly(circle(50, y + h * 0.28, 38, 64, h * 0.2), svg.linear(0, y, 0, y + h * 0.5, [(0, "#ffffff", 0.95), (1, mid, 0.2)]))
        svg.path("M16 %.1fQ28 %.1f 44 %.1f" % (y + h * 0.26, y + h * 0.1, y + h * 0.14), stroke="#ffffff", sw=3.2, opacity=0.95)
        # a pink swirl band on the side, and sugar dusting
        svg.path("M10 %.1fQ50 %.1f 90 %.1f" % (y + h * 0.66, y + h * 0.8, y + h * 0.66), stroke=line, sw=1.4, opacity=0.35)
        rnd = random.Random(i + 3)
        for _ in range(8):
            svg.poly(circle(14 + rnd.random() * 72, y + h * 0.45 + rnd.random() * h * 0.4, 1.2, 8), "#ffffff", opacity=0.85)
    return svg


def chocolate():
    svg = Svg()
    svg.path(rounded_rect(4, 5.5, 92, 92, 9), "#000000", opacity=0.22)
    svg.path(rounded_rect(4, 4, 92, 92, 9), svg.linear(0, 4, 0, 96, [(0, "#7a4322"), (1, "#3d1c0a")]), stroke="#2a1205", sw=2)
    for gx in range(2):
        for gy in range(2):
            x, y = 10 + gx * 41, 10 + gy * 41
            svg.path(rounded_rect(x, y, 39, 39, 5), svg.linear(x, y, x + 39, y + 39, [(0, "#a4643a"), (0.5, "#6e3a1b"), (1, "#4a230e")]))
            # bevel: light top-left, dark bottom-right
            svg.path("M%g %gV%gQ%g %g %g %gH%g" % (x + 1.5, y + 35, y + 5, x + 1.5, y + 1.5, x + 5, y + 1.5, x + 35), stroke="#c8875a", sw=2, opacity=0.9)
            svg.path("M%g %gV%gQ%g %g %g %gH%g" % (x + 37.5, y + 4, y + 34, x + 37.5, y + 37.5, x + 34, y + 37.5, x + 4), stroke="#2a1205", sw=2, opacity=0.8)
            svg.path(rounded_rect(x + 9, y + 9, 21, 21, 3), "#5a2d13", opacity=0.55)
            svg.path("M%g %gL%g %g" % (x + 7, y + 6, x + 20, y + 6), stroke="#ffffff", sw=1.6, opacity=0.35)
    return svg


def unbreakable():
    svg = Svg()
    svg.path(rounded_rect(3, 4.5, 94, 94, 8), "#000000", opacity=0.25)
    svg.path(rounded_rect(3, 3, 94, 94, 8), svg.linear(0, 3, 0, 97, [(0, "#9aa4b2"), (1, "#4b5360")]), stroke="#262b33", sw=2.4)
    svg.path(rounded_rect(11, 11, 78, 78, 5), svg.linear(11, 11, 89, 89, [(0, "#c9d1dc"), (0.5, "#7d8797"), (1, "#596270")]), stroke="#39404b", sw=1.6)
    # cross braces: this block takes any hit and stays
    for d in ("M18 18L82 82", "M82 18L18 82"):
        svg.path(d, stroke="#2c323b", sw=13)
        svg.path(d, stroke="#8a94a3", sw=9)
        svg.path(d, stroke="#b7c0cc", sw=3, opacity=0.7)
    svg.poly(circle(50, 50, 9, 32), svg.radial(47, 47, 10, [(0, "#e6ebf1"), (1, "#5a6370")]), stroke="#2c323b", sw=1.6)
    for cx, cy in ((11, 11), (89, 11), (11, 89), (89, 89)):
        svg.poly(circle(cx, cy, 5.2, 24), svg.radial(cx - 1.5, cy - 1.5, 6, [(0, "#f2f5f8"), (1, "#555d69")]), stroke="#23282f", sw=1.3)
    svg.path("M9 22V13Q9 9 13 9H40", stroke="#ffffff", sw=2, opacity=0.55)
    return svg


def cherry():
    svg = Svg()
    svg.path("M33 60Q38 34 58 12", stroke="#3f6b1c", sw=4.5)
    svg.path("M68 62Q68 36 58 12", stroke="#3f6b1c", sw=4.5)
    svg.path("M58 12Q78 4 88 20Q72 28 58 12Z", svg.linear(58, 10, 88, 24, [(0, "#8ae05a"), (1, "#2f9a2a")]), stroke="#1f6a1c", sw=1.8)
    svg.path("M60 13Q74 14 86 20", stroke="#1f6a1c", sw=1.2)
    for cx, cy, r in ((31, 70, 23), (69, 70, 23)):
        svg.poly(circle(cx, cy + 1.5, r, 64), "#000000", opacity=0.18)
        svg.poly(circle(cx, cy, r, 64), svg.radial(cx - 7, cy - 8, r * 1.5, [(0, "#ff8a8a"), (0.4, "#e0142c"), (1, "#6e0414")]), stroke="#5a0310", sw=2)
        svg.poly(rotate(circle(cx - 8, cy - 9, 5.5, 24, 3.2), -35, cx - 8, cy - 9), "#ffffff", opacity=0.9)
        svg.poly(circle(cx + 9, cy + 10, 3, 16), "#ffffff", opacity=0.25)
    return svg


def watermelon():
    svg = Svg()
    # a half-moon slice, flat side up, tilted a little
    def arc(r, n=60):
        return [(50 + r * math.cos(math.pi * i / n), 24 + r * 1.3 * math.sin(math.pi * i / n)) for i in range(n + 1)]
    def slice_poly(r):
        return arc(r)
    rot = -8
    svg.poly(rotate(move(slice_poly(46), 0, 1.8), rot), "#000000", opacity=0.2)
    svg.poly(rotate(slice_poly(46), rot), svg.linear(0, 24, 0, 84, [(0, "#4fc24a"), (1, "#1c6e20")]), stroke="#0f4a14", sw=2)
    svg.poly(rotate(slice_poly(40.5), rot), "#e8ffd0")
    svg.poly(rotate(slice_poly(37), rot), svg.radial(44, 26, 56, [(0, "#ff9aa2"), (0.5, "#ff3b55"), (1, "#d61a3a")]))
    rnd = random.Random(4)
    for i, (sx, sy) in enumerate(((32, 40), (50, 48), (68, 40), (40, 60), (60, 60), (50, 34), (22, 32), (78, 32), (50, 70))):
        p = rotate([(sx, sy)], rot)[0]
        seed = rotate(circle(p[0], p[1], 1.9, 16, 3.2), rnd.uniform(-20, 20), p[0], p[1])
        svg.poly(seed, "#2a1208")
        svg.poly(circle(p[0] - 0.5, p[1] - 1.2, 0.7, 8), "#ffffff", opacity=0.7)
    # flat cut face highlight
    svg.path(poly_path(rotate([(8, 24), (92, 24)], rot), False), stroke="#ffffff", sw=2.4, opacity=0.6)
    return svg


def bg_square(dark):
    svg = Svg(110, 110)
    if dark:
        top, bottom, edge = "#a9a4e6", "#9b95de", "#8a84d2"
    else:
        top, bottom, edge = "#d3cff6", "#c6c1f0", "#b3aee6"
    svg.raw('<g opacity="0.85">')
    svg.path(rounded_rect(0, 0, 110, 110, 6), svg.linear(0, 0, 0, 110, [(0, top), (1, bottom)]))
    svg.path(rounded_rect(1, 1, 108, 108, 5), stroke=edge, sw=1.2, opacity=0.6)
    svg.raw("</g>")
    return svg


# ------------------------------------------------------------------ effects


def fx_spark():
    svg = Svg()
    svg.poly(circle(50, 50, 40), svg.radial(50, 50, 40, [(0, "#fff6c0", 0.8), (1, "#ffd040", 0)]))
    svg.poly(chaikin(star_pts(50, 50, 48, 7, 4, -90), 1), svg.radial(50, 50, 48, [(0, "#ffffff"), (0.5, "#fff4b0"), (1, "#ffd040", 0.6)]))
    svg.poly(chaikin(star_pts(50, 50, 26, 5, 4, -45), 1), "#ffffff", opacity=0.8)
    svg.poly(circle(50, 50, 7), "#ffffff")
    return svg


def fx_star():
    svg = Svg()
    s = chaikin(chaikin_prepare(star_pts(50, 53, 46, 21), 4), 2)
    svg.poly(s, "#b36b00")
    svg.poly(scale(s, 0.88, 50, 52), svg.radial(40, 34, 60, [(0, "#fff8b0"), (0.5, "#ffd21c"), (1, "#f09000")]))
    svg.poly(clip_band(scale(s, 0.6, 50, 44), 0, 46), "#ffffff", opacity=0.45)
    return svg


def fx_glow():
    svg = Svg()
    svg.poly(circle(50, 50, 50), svg.radial(50, 50, 50, [(0, "#ffffff", 1), (0.25, "#ffffff", 0.7), (0.6, "#ffffff", 0.2), (1, "#ffffff", 0)]))
    return svg


def fx_ring():
    svg = Svg()
    svg.poly(circle(50, 50, 40), stroke="#ffffff", sw=14, fill="none", opacity=0.18)
    svg.poly(circle(50, 50, 40), stroke="#ffffff", sw=8, fill="none", opacity=0.4)
    svg.poly(circle(50, 50, 40), stroke="#ffffff", sw=3.5, fill="none")
    return svg


def fx_beam():
    svg = Svg(400, 40)
    # lens shapes taper to points so the beam has no hard ends when stretched along a row
    svg.path("M0 20C50 1 350 1 400 20C350 39 50 39 0 20Z",
             svg.linear(0, 2, 0, 38, [(0, "#a8e6ff", 0), (0.3, "#c8f0ff", 0.5), (0.5, "#ffffff", 0.9), (0.7, "#c8f0ff", 0.5), (1, "#a8e6ff", 0)]))
    svg.path("M6 20C80 10 320 10 394 20C320 30 80 30 6 20Z",
             svg.linear(0, 0, 400, 0, [(0, "#ffffff", 0), (0.15, "#ffffff", 1), (0.85, "#ffffff", 1), (1, "#ffffff", 0)]))
    svg.path("M40 20H360", stroke="#ffffff", sw=3)
    return svg


def fx_shard():
    svg = Svg()
    pts = [(50, 8), (84, 38), (70, 90), (22, 74), (14, 34)]
    svg.poly(pts, "#ffffff", stroke="#dcdcdc", sw=2)
    svg.poly([(50, 8), (84, 38), (52, 48)], "#f4f4f4")
    svg.poly([(52, 48), (84, 38), (70, 90)], "#d0d0d0")
    svg.poly([(52, 48), (70, 90), (22, 74)], "#e2e2e2")
    svg.poly([(50, 8), (52, 48), (14, 34)], "#ffffff")
    svg.path("M24 36L48 14", stroke="#ffffff", sw=3, opacity=0.9)
    return svg


def fx_bubble():
    svg = Svg()
    svg.poly(circle(50, 50, 44), svg.radial(50, 50, 44, [(0, "#ffffff", 0.05), (0.75, "#d8f4ff", 0.18), (1, "#ffffff", 0.6)]))
    svg.poly(circle(50, 50, 44), stroke="#ffffff", sw=2.4, fill="none", opacity=0.85)
    svg.path("M22 40Q26 24 42 18", stroke="#ffffff", sw=5, opacity=0.9)
    svg.poly(circle(70, 72, 5, 20), "#ffffff", opacity=0.6)
    return svg


# -------------------------------------------------------------- backgrounds


def hills(svg, base_y, amp, waves, phase, fill, w=720, h=1280):
    pts = [(0, h)]
    for i in range(73):
        x = w * i / 72
        y = base_y - amp * (0.6 * math.sin(2 * math.pi * waves * i / 72 + phase) + 0.4 * math.sin(2 * math.pi * (waves * 1.9) * i / 72 + phase * 2.3))
        pts.append((x, y))
    pts.append((w, h))
    svg.poly(pts, fill)


def cloud(svg, x, y, s, op):
    for dx, dy, r in ((0, 0, 34), (38, -14, 42), (80, 0, 32), (40, 12, 36)):
        svg.poly(circle(x + dx * s, y + dy * s, r * s, 40), "#ffffff", opacity=op)


def lollipop(svg, x, y, r, c1, c2, stick=120):
    svg.path("M%g %gV%g" % (x, y, y + stick), stroke="#f6f0f8", sw=r * 0.22)
    svg.path("M%g %gV%g" % (x + r * 0.05, y, y + stick), stroke="#d8cde0", sw=r * 0.07)
    svg.poly(circle(x, y, r, 64), c1, stroke="#ffffff", sw=r * 0.08)
    # spiral swirl
    pts = []
    for i in range(200):
        t = i / 199
        a = t * 6 * math.pi
        rr = r * 0.9 * t
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    svg.path(poly_path(pts, False), stroke=c2, sw=r * 0.16)
    svg.poly(clip_band(circle(x, y - r * 0.25, r * 0.7, 40, r * 0.5), 0, y - r * 0.25), "#ffffff", opacity=0.35)


def sprinkles(svg, rnd, n, x0, y0, x1, y1, op=0.5):
    cols = ["#ff7fb0", "#ffd84a", "#7fd9ff", "#b48cff", "#7fe08a", "#ffffff"]
    for i in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        a = rnd.uniform(0, math.pi)
        L = rnd.uniform(5, 9)
        svg.path("M%.1f %.1fL%.1f %.1f" % (x - L * math.cos(a), y - L * math.sin(a), x + L * math.cos(a), y + L * math.sin(a)),
                 stroke=cols[i % len(cols)], sw=5, opacity=op)


def background_game():
    svg = Svg(720, 1280)
    svg.path("M0 0H720V1280H0Z", svg.linear(0, 0, 0, 1280, [(0, "#9ed8ff"), (0.45, "#d6ccff"), (0.8, "#ffd6ec"), (1, "#ffe6d2")]))
    svg.poly(circle(560, 170, 150), svg.radial(560, 170, 150, [(0, "#fffbe0", 0.9), (0.3, "#fff3c0", 0.5), (1, "#fff3c0", 0)]))
    svg.poly(circle(560, 170, 46), "#fff8d8", opacity=0.9)
    cloud(svg, 60, 150, 1.1, 0.75)
    cloud(svg, 420, 330, 0.8, 0.6)
    cloud(svg, -30, 520, 0.9, 0.45)
    cloud(svg, 520, 640, 1.0, 0.4)
    hills(svg, 1000, 40, 1.2, 0.5, "#c8b8f4")
    hills(svg, 1070, 36, 1.6, 2.0, "#f6b6d6")
    lollipop(svg, 110, 960, 46, "#ff9ac8", "#ffffff", 150)
    lollipop(svg, 620, 990, 38, "#9fe0ff", "#ffffff", 150)
    hills(svg, 1150, 30, 1.1, 4.0, "#a8e6c4")
    hills(svg, 1220, 24, 1.8, 1.0, "#ffd9a8")
    rnd = random.Random(21)
    sprinkles(svg, rnd, 24, 0, 1160, 720, 1280, 0.7)
    sprinkles(svg, rnd, 18, 0, 0, 720, 900, 0.25)
    return svg


def background_title():
    svg = Svg(720, 1280)
    svg.path("M0 0H720V1280H0Z", svg.linear(0, 0, 0, 1280, [(0, "#ff9ccf"), (0.5, "#c9a6ff"), (1, "#8fd0ff")]))
    cx, cy = 360, 470
    for i in range(18):
        a0 = 2 * math.pi * i / 18
        a1 = a0 + math.pi / 18
        R = 1500
        svg.poly([(cx, cy), (cx + R * math.cos(a0), cy + R * math.sin(a0)), (cx + R * math.cos(a1), cy + R * math.sin(a1))], "#ffffff", opacity=0.10)
    svg.poly(circle(cx, cy, 330), svg.radial(cx, cy, 330, [(0, "#ffffff", 0.75), (0.5, "#fff4fb", 0.3), (1, "#ffffff", 0)]))
    cloud(svg, 30, 210, 0.9, 0.6)
    cloud(svg, 520, 120, 0.8, 0.55)
    cloud(svg, 480, 780, 0.9, 0.35)
    hills(svg, 960, 50, 1.0, 1.2, "#b69af0")
    lollipop(svg, 120, 880, 62, "#ffd84a", "#ff5fa0", 200)
    lollipop(svg, 600, 860, 54, "#7fe0a8", "#ffffff", 220)
    hills(svg, 1040, 40, 1.5, 3.1, "#ff9fcb")
    hills(svg, 1130, 34, 1.2, 0.4, "#9fe6d0")
    hills(svg, 1210, 26, 2.0, 2.2, "#ffe0a0")
    rnd = random.Random(5)
    sprinkles(svg, rnd, 30, 0, 1120, 720, 1280, 0.8)
    sprinkles(svg, rnd, 26, 0, 0, 720, 1000, 0.35)
    # a few floating candies from the board set
    for colour, x, y, k, rot in (("Red", 96, 600, 1.2, -12), ("Yellow", 630, 500, 1.1, 10), ("Blue", 600, 700, 0.9, 8),
                                  ("Green", 80, 390, 0.95, -8), ("Purple", 190, 760, 0.75, 0), ("Orange", 560, 300, 0.8, 14)):
        # each candy gets its own gradient ids so the copies do not clash
        inner = Svg(prefix="%s" % colour.lower())
        draw_candy(inner, SHAPES[colour](), colour)
        svg.defs.extend(inner.defs)
        body = "\n".join(inner.body)
        svg.raw('<g transform="translate(%g %g) rotate(%g) scale(%g) translate(-50 -50)">' % (x, y, rot, k) + body + "</g>")
    return svg


# --------------------------------------------------------------------- main


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Write the SVG sprites of the board, effects and backgrounds.")
    ap.add_argument("--out", default=os.path.join(here, "..", "content", "Sprites"), help="Sprites folder to write into")
    args = ap.parse_args()

    files = {}
    for c in ("Blue", "Green", "Orange", "Purple", "Red", "Yellow"):
        files["Game/%sCandy.svg" % c] = candy(c)
        files["Game/%sCandyStripedH.svg" % c] = striped(c, 1)
        files["Game/%sCandyStripedV.svg" % c] = striped(c, 0)
        files["Game/%sCandyWrapped.svg" % c] = balloon(c)
    files["Game/StripedH.svg"] = striped("Pearl", 1)
    files["Game/StripedV.svg"] = striped("Pearl", 0)
    files["Game/Wrapped.svg"] = balloon("Pearl")
    files["Game/ColorBomb.svg"] = colour_bomb()
    files["Game/Honey.svg"] = honey()
    files["Game/Ice.svg"] = ice()
    files["Game/Syrup1.svg"] = syrup(1)
    files["Game/Syrup2.svg"] = syrup(2)
    for n in range(3):
        files["Game/Marshmallow%d.svg" % n] = marshmallow(n + 1)
    files["Game/Marshmallow.svg"] = marshmallow(3)
    files["Game/Chocolate.svg"] = chocolate()
    files["Game/Unbreakable.svg"] = unbreakable()
    files["Game/Cherry.svg"] = cherry()
    files["Game/Watermelon.svg"] = watermelon()
    files["Game/BgLight.svg"] = bg_square(False)
    files["Game/BgDark.svg"] = bg_square(True)
    files["Fx/Spark.svg"] = fx_spark()
    files["Fx/Star.svg"] = fx_star()
    files["Fx/Glow.svg"] = fx_glow()
    files["Fx/Ring.svg"] = fx_ring()
    files["Fx/Beam.svg"] = fx_beam()
    files["Fx/Shard.svg"] = fx_shard()
    files["Fx/Bubble.svg"] = fx_bubble()
    files["Backgrounds/Game.svg"] = background_game()
    files["Backgrounds/Title.svg"] = background_title()

    for rel, svg in sorted(files.items()):
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(svg.text())
    print("wrote %d sprites under %s" % (len(files), os.path.normpath(args.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
