#!/usr/bin/env python3
"""Writes the level map: the scenery strips under the road (content/Sprites/Map/Segment*.svg),
the avatar's pin, and the map scene's template (content/Scenes/LevelScene.json) with the 96 level
buttons placed on the road.

The road and the buttons come from the same list of points, so the art and the layout can never
drift apart: change the layout here and rerun. Only python3's standard library; the output is
committed and nothing runs at build time.

    python3 tools/make-map-art.py
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content')

W, SEG_H = 720, 1280          # one scenery strip: the canvas width, one screen high
LEVELS = 96
SEGMENTS = 13                 # 16640 canvas units of map
FIRST_Y, STEP_Y = 250, 168    # level 1's height above the map's foot, and the climb per level
MAP_H = SEG_H * SEGMENTS

# Scenery bands from the foot of the map to the top: the ground's colour, its lighter patches and
# what grows there. A band spans whole strips; the strip where two bands meet blends their grounds.
THEMES = [
    ('meadow', '#8ED66A', '#A9E685', 2),
    ('candy', '#F6B3D0', '#FFD0E3', 2),
    ('lake', '#FFE2A6', '#FFF0C8', 2),
    ('desert', '#F4C07A', '#F9D69E', 2),
    ('snow', '#E6F4FF', '#FFFFFF', 2),
    ('sky', '#BDAEF7', '#D6CCFF', 3),
]


def level_point(i):
    """Centre of level i (1-based) in map units: x from the left, y up from the map's foot."""
    t = (i - 1)
    amp = 185 + 35 * math.sin(t * 0.23)
    x = 360 + amp * math.sin(t * 0.62)
    return (round(x, 1), FIRST_Y + STEP_Y * t)


def road_points():
    """Dense points along a Catmull-Rom curve through every level, from the foot to the castle."""
    pts = [(360 - 120, -80)] + [level_point(i) for i in range(1, LEVELS + 1)] + [(360, MAP_H - 260)]
    out = []
    for k in range(len(pts) - 1):
        p0 = pts[max(0, k - 1)]
        p1, p2 = pts[k], pts[k + 1]
        p3 = pts[min(len(pts) - 1, k + 2)]
        for s in range(12):
            t = s / 12
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 +
                       (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 +
                       (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    out.append(pts[-1])
    return out


ROAD = road_points()


class Doc:
    def __init__(self):
        self.defs, self.body, self.n = [], [], 0

    def grad(self, x1, y1, x2, y2, stops):
        self.n += 1
        s = ''.join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, '' if a is None else ' stop-opacity="%g"' % a)
                    for o, c, a in stops)
        self.defs.append('<linearGradient id="g%d" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">%s'
                         '</linearGradient>' % (self.n, x1, y1, x2, y2, s))
        return 'url(#g%d)' % self.n

    def radial(self, cx, cy, r, stops):
        self.n += 1
        s = ''.join('<stop offset="%g" stop-color="%s"%s/>' % (o, c, '' if a is None else ' stop-opacity="%g"' % a)
                    for o, c, a in stops)
        self.defs.append('<radialGradient id="g%d" gradientUnits="userSpaceOnUse" cx="%g" cy="%g" r="%g">%s'
                         '</radialGradient>' % (self.n, cx, cy, r, s))
        return 'url(#g%d)' % self.n

    def add(self, text):
        self.body.append(text)

    def write(self, path, w, h):
        full = os.path.join(ROOT, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        defs = '<defs>%s</defs>\n' % '\n'.join(self.defs) if self.defs else ''
        with open(full, 'w') as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s%s\n</svg>\n'
                    % (w, h, w, h, defs, '\n'.join(self.body)))


def blob(cx, cy, rx, ry, rnd, n=10):
    """A soft irregular patch as a closed quadratic path."""
    pts = []
    for k in range(n):
        a = 2 * math.pi * k / n
        r = 0.8 + 0.35 * rnd.random()
        pts.append((cx + math.cos(a) * rx * r, cy + math.sin(a) * ry * r))
    d = 'M%.1f %.1f' % ((pts[0][0] + pts[-1][0]) / 2, (pts[0][1] + pts[-1][1]) / 2)
    for k in range(n):
        p, q = pts[k], pts[(k + 1) % n]
        d += 'Q%.1f %.1f %.1f %.1f' % (p[0], p[1], (p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
    return d + 'Z'


def shadow(x, y, rx):
    return '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#2A1A3A" opacity="0.16"/>' % (x, y, rx, rx * 0.32)


# Decorations, drawn standing on (x, y) (their foot), size s about 1 for a 60-unit object.
def tree(d, x, y, s, rnd):
    g = d.radial(x - 10 * s, y - 70 * s, 50 * s, [(0, '#9BE36B', None), (1, '#3FA33A', None)])
    return (shadow(x, y, 30 * s) +
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#8A5428" stroke="#5B2C10" stroke-width="%.1f"/>'
            % (x - 7 * s, y - 34 * s, 14 * s, 34 * s, 5 * s, 3 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#2E7D32" stroke="#1C5A22" stroke-width="%.1f"/>'
            % (x, y - 62 * s, 38 * s, 4 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x, y - 64 * s, 33 * s, g) +
            '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#FFFFFF" opacity="0.35"/>'
            % (x - 12 * s, y - 80 * s, 12 * s, 7 * s))


def flowers(d, x, y, s, rnd):
    out = ''
    for k in range(5):
        fx, fy = x + rnd.uniform(-30, 30) * s, y + rnd.uniform(-14, 14) * s
        c = rnd.choice(['#FF7FB2', '#FFFFFF', '#FFE066', '#C69CFF'])
        for a in range(5):
            an = a * 2 * math.pi / 5
            out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (fx + math.cos(an) * 5 * s, fy + math.sin(an) * 5 * s,
                                                                         4.2 * s, c)
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#F29D00"/>' % (fx, fy, 3 * s)
    return out


def bush(d, x, y, s, rnd):
    out = shadow(x, y, 34 * s)
    for dx, r in ((-18, 18), (18, 18), (0, 24)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#3E9B3A" stroke="#1C5A22" stroke-width="%.1f"/>' % (
            x + dx * s, y - r * s, r * s, 3 * s)
    for dx, r in ((-18, 14), (18, 14), (0, 19)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#6CCB4F"/>' % (x + dx * s, y - (r + 5) * s, r * s)
    return out


def cottage(d, x, y, s, rnd):
    roof = rnd.choice([('#FF6FA8', '#9A2356'), ('#45AAF7', '#173F8C'), ('#FFA12E', '#99400A')])
    return (shadow(x, y, 44 * s) +
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#FFF3DC" stroke="#B8895C" stroke-width="%.1f"/>'
            % (x - 32 * s, y - 50 * s, 64 * s, 50 * s, 6 * s, 3 * s) +
            '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="%s" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
            % (x - 42 * s, y - 46 * s, x, y - 88 * s, x + 42 * s, y - 46 * s, roof[0], roof[1], 4 * s) +
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#CC7B3A" stroke="#5B2C10" stroke-width="%.1f"/>'
            % (x - 9 * s, y - 28 * s, 18 * s, 28 * s, 8 * s, 2 * s) +
            '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#A8E2FF" stroke="#B8895C" stroke-width="%.1f"/>'
            % (x + 13 * s, y - 40 * s, 13 * s, 12 * s, 2 * s, 2 * s))


def lollipop(d, x, y, s, rnd):
    c = rnd.choice([('#FF6FA8', '#FFFFFF'), ('#AE6BF2', '#FFE4FF'), ('#45AAF7', '#FFFFFF'), ('#FFA12E', '#FFF4A8')])
    out = shadow(x, y, 22 * s)
    out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#FFFFFF" stroke="#C9B6C9" stroke-width="%.1f"/>' % (
        x - 4 * s, y - 70 * s, 8 * s, 70 * s, 4 * s, 2 * s)
    cy = y - 92 * s
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="#5A2140" stroke-width="%.1f"/>' % (x, cy, 30 * s, c[0], 3 * s)
    # the swirl as a spiral of short segments
    d_ = ''
    for k in range(60):
        a = k * 0.32
        r = 26 * s * k / 60
        d_ += ('M' if k == 0 else 'L') + '%.1f %.1f' % (x + math.cos(a) * r, cy + math.sin(a) * r)
    out += '<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (d_, c[1], 5 * s)
    out += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#FFFFFF" opacity="0.45"/>' % (x - 10 * s, cy - 14 * s, 9 * s, 5 * s)
    return out


def gumdrop(d, x, y, s, rnd):
    c = rnd.choice(['#FF4D5A', '#5FD34B', '#FFD23A', '#AE6BF2', '#45AAF7'])
    return (shadow(x, y, 22 * s) +
            '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="%s" stroke="#5A2140" stroke-width="%.1f"/>'
            % (x - 24 * s, y - 2 * s, x - 24 * s, y - 46 * s, x, y - 46 * s, x + 24 * s, y - 46 * s, x + 24 * s, y - 2 * s,
               c, 3 * s) +
            '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#FFFFFF" opacity="0.5"/>' % (x - 8 * s, y - 32 * s, 7 * s, 4 * s))


def candycane(d, x, y, s, rnd):
    pts = 'M%.1f %.1fL%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1f' % (
        x, y, x, y - 70 * s, x, y - 96 * s, x + 18 * s, y - 96 * s, x + 36 * s, y - 96 * s, x + 36 * s, y - 74 * s)
    return (shadow(x + 4 * s, y, 18 * s) +
            '<path d="%s" fill="none" stroke="#8A1128" stroke-width="%.1f" stroke-linecap="round"/>' % (pts, 17 * s) +
            '<path d="%s" fill="none" stroke="#FFFFFF" stroke-width="%.1f" stroke-linecap="round"/>' % (pts, 12 * s) +
            '<path d="%s" fill="none" stroke="#FF4D5A" stroke-width="%.1f" stroke-dasharray="%.1f %.1f"/>' % (
                pts, 12 * s, 9 * s, 9 * s))


def pond(d, x, y, s, rnd):
    g = d.radial(x, y - 10 * s, 120 * s, [(0, '#A8E2FF', None), (0.7, '#59B7F2', None), (1, '#3D95DB', None)])
    out = '<path d="%s" fill="#E3C27F"/>' % blob(x, y, 118 * s, 62 * s, rnd)
    out += '<path d="%s" fill="%s"/>' % (blob(x, y, 100 * s, 50 * s, rnd), g)
    for k in range(3):
        lx, ly = x + rnd.uniform(-60, 60) * s, y + rnd.uniform(-25, 25) * s
        out += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#5FD34B" stroke="#2E9E38" stroke-width="%.1f"/>' % (
            lx, ly, 13 * s, 8 * s, 2 * s)
    out += '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1f" stroke="#FFFFFF" stroke-width="%.1f" fill="none" opacity="0.7" stroke-linecap="round"/>' % (
        x - 50 * s, y - 18 * s, x - 30 * s, y - 26 * s, x - 8 * s, y - 20 * s, 4 * s)
    return out


def reeds(d, x, y, s, rnd):
    out = ''
    for k in range(4):
        dx = (k - 1.5) * 8 * s
        h = rnd.uniform(40, 60) * s
        out += '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1f" stroke="#2E9E38" stroke-width="%.1f" fill="none" stroke-linecap="round"/>' % (
            x + dx, y, x + dx - 4 * s, y - h / 2, x + dx + 3 * s, y - h, 4 * s)
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#99521F"/>' % (
            x + dx, y - h - 4 * s, 7 * s, 16 * s, 3.5 * s)
    return out


def rock(d, x, y, s, rnd, fill='#B9A6C9', edge='#6E5A85'):
    return (shadow(x, y, 26 * s) +
            '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="%s" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
            % (x - 26 * s, y, x - 28 * s, y - 30 * s, x - 4 * s, y - 34 * s, x + 18 * s, y - 40 * s, x + 26 * s, y - 14 * s,
               x + 30 * s, y, x + 10 * s, y, fill, edge, 3 * s) +
            '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#FFFFFF" opacity="0.35"/>' % (x - 8 * s, y - 24 * s, 8 * s, 4 * s))


def cactus(d, x, y, s, rnd):
    arm = 'M%.1f %.1fQ%.1f %.1f %.1f %.1fL%.1f %.1f' % (x, y - 40 * s, x - 24 * s, y - 40 * s, x - 24 * s, y - 58 * s,
                                                     x - 24 * s, y - 70 * s)
    arm2 = 'M%.1f %.1fQ%.1f %.1f %.1f %.1fL%.1f %.1f' % (x, y - 50 * s, x + 22 * s, y - 50 * s, x + 22 * s, y - 66 * s,
                                                      x + 22 * s, y - 78 * s)
    trunk = 'M%.1f %.1fL%.1f %.1f' % (x, y - 6 * s, x, y - 90 * s)
    out = shadow(x, y, 22 * s)
    for p in (arm, arm2, trunk):
        out += '<path d="%s" stroke="#1C6A2A" stroke-width="%.1f" fill="none" stroke-linecap="round"/>' % (p, 24 * s)
    for p in (arm, arm2, trunk):
        out += '<path d="%s" stroke="#5FD34B" stroke-width="%.1f" fill="none" stroke-linecap="round"/>' % (p, 17 * s)
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FF6FA8"/>' % (x, y - 96 * s, 7 * s)
    return out


def dune(d, x, y, s, rnd):
    return ('<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="#E6A35A" opacity="0.8"/>' % (
        x - 90 * s, y, x, y - 60 * s, x + 90 * s, y) +
            '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1f" stroke="#FBE2B4" stroke-width="%.1f" fill="none" stroke-linecap="round" opacity="0.8"/>' % (
                x - 60 * s, y - 12 * s, x - 10 * s, y - 44 * s, x + 30 * s, y - 30 * s, 4 * s))


def pine(d, x, y, s, rnd):
    out = shadow(x, y, 26 * s)
    out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#8A5428"/>' % (x - 6 * s, y - 20 * s, 12 * s, 20 * s)
    for k, (w, top) in enumerate(((36, 60), (29, 85), (21, 106))):
        base = y - 16 * s - k * 24 * s
        out += '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="#2E7D5A" stroke="#1C4A3A" stroke-width="%.1f" stroke-linejoin="round"/>' % (
            x - w * s, base, x, y - top * s, x + w * s, base, 3 * s)
        out += '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="#FFFFFF"/>' % (
            x - w * 0.45 * s, y - top * s + (base - (y - top * s)) * 0.45, x, y - top * s,
            x + w * 0.45 * s, y - top * s + (base - (y - top * s)) * 0.45, x, y - top * s + (base - (y - top * s)) * 0.6,
            x - w * 0.45 * s, y - top * s + (base - (y - top * s)) * 0.45)
    return out


def snowman(d, x, y, s, rnd):
    return (shadow(x, y, 24 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF" stroke="#8FB8D9" stroke-width="%.1f"/>' % (x, y - 22 * s, 22 * s, 3 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF" stroke="#8FB8D9" stroke-width="%.1f"/>' % (x, y - 56 * s, 15 * s, 3 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#5A2140"/>' % (x - 5 * s, y - 60 * s, 2.2 * s) +
            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#5A2140"/>' % (x + 5 * s, y - 60 * s, 2.2 * s) +
            '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="#FFA12E"/>' % (x, y - 56 * s, x + 14 * s, y - 53 * s, x, y - 52 * s) +
            '<path d="M%.1f %.1fL%.1f %.1f" stroke="#FF4D5A" stroke-width="%.1f" stroke-linecap="round"/>' % (
                x - 13 * s, y - 44 * s, x + 13 * s, y - 44 * s, 6 * s))


def icecream_hill(d, x, y, s, rnd):
    c = rnd.choice(['#FFC2DB', '#C4F59A', '#FFF4A8', '#E4C2FF'])
    return ('<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="#CFE6F7"/>' % (
        x - 110 * s, y, x - 60 * s, y - 120 * s, x, y - 130 * s, x + 60 * s, y - 120 * s, x + 110 * s, y) +
            '<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="%s"/>' % (
                x - 62 * s, y - 96 * s, x - 40 * s, y - 136 * s, x, y - 132 * s, x + 40 * s, y - 136 * s, x + 62 * s, y - 96 * s,
                x + 46 * s, y - 80 * s, x + 30 * s, y - 92 * s, x + 10 * s, y - 76 * s, x - 10 * s, y - 90 * s, x - 40 * s, y - 78 * s,
                x - 62 * s, y - 96 * s, c))


def cloud(d, x, y, s, rnd):
    out = ''
    for dx, dy, r in ((-34, 0, 22), (0, -14, 30), (34, 0, 22), (0, 6, 24)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#9C89E8"/>' % (x + dx * s, y + dy * s + 6 * s, r * s)
    for dx, dy, r in ((-34, 0, 22), (0, -14, 30), (34, 0, 22), (0, 6, 24)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF"/>' % (x + dx * s, y + dy * s, r * s)
    return out


def sparkle(d, x, y, s, rnd):
    r = 12 * s
    return ('<path d="M%.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fQ%.1f %.1f %.1f %.1fZ" fill="#FFF4A8"/>' % (
        x, y - r, x, y, x + r, y, x, y, x, y + r, x, y, x - r, y, x, y, x, y - r))


def castle(d, x, y, s):
    out = shadow(x, y, 150 * s)
    body = d.grad(0, y - 200 * s, 0, y, [(0, '#FFE4F0', None), (1, '#FFB3D1', None)])
    for tx in (-120, 120):
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="#9A2356" stroke-width="%.1f"/>' % (
            x + tx * s - 34 * s, y - 210 * s, 68 * s, 210 * s, body, 5 * s)
        out += '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="#AE6BF2" stroke="#4A1E85" stroke-width="%.1f" stroke-linejoin="round"/>' % (
            x + tx * s - 46 * s, y - 208 * s, x + tx * s, y - 290 * s, x + tx * s + 46 * s, y - 208 * s, 5 * s)
    out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="#9A2356" stroke-width="%.1f"/>' % (
        x - 90 * s, y - 160 * s, 180 * s, 160 * s, body, 5 * s)
    out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="#9A2356" stroke-width="%.1f"/>' % (
        x - 44 * s, y - 270 * s, 88 * s, 120 * s, body, 5 * s)
    out += '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="#FF6FA8" stroke="#9A2356" stroke-width="%.1f" stroke-linejoin="round"/>' % (
        x - 58 * s, y - 268 * s, x, y - 370 * s, x + 58 * s, y - 268 * s, 5 * s)
    out += '<path d="M%.1f %.1fL%.1f %.1fL%.1f %.1fZ" fill="#FFD23A" stroke="#A35A00" stroke-width="%.1f"/>' % (
        x, y - 370 * s, x, y - 410 * s, x + 34 * s, y - 396 * s, 3 * s)
    out += '<path d="M%.1f %.1fL%.1f %.1fQ%.1f %.1f %.1f %.1fL%.1f %.1fZ" fill="#CC7B3A" stroke="#5B2C10" stroke-width="%.1f"/>' % (
        x - 30 * s, y, x - 30 * s, y - 60 * s, x, y - 96 * s, x + 30 * s, y - 60 * s, x + 30 * s, y, 4 * s)
    for wx, wy in ((-120, 150), (120, 150), (0, 210)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#A8E2FF" stroke="#9A2356" stroke-width="%.1f"/>' % (
            x + wx * s, y - wy * s, 14 * s, 4 * s)
    return out


DECOR = {
    'meadow': [(tree, 4), (bush, 3), (flowers, 4), (cottage, 1)],
    'candy': [(lollipop, 4), (gumdrop, 4), (candycane, 2), (flowers, 1)],
    'lake': [(pond, 1), (reeds, 3), (rock, 2), (tree, 2), (flowers, 1)],
    'desert': [(cactus, 3), (dune, 2), (rock, 2), (gumdrop, 1)],
    'snow': [(pine, 4), (snowman, 1), (icecream_hill, 1), (rock, 1)],
    'sky': [(cloud, 4), (sparkle, 4), (lollipop, 1)],
}
WIDE = {pond: 120, dune: 95, icecream_hill: 115, cottage: 50, cloud: 60}


def theme_of_segment():
    out = []
    for i, t in enumerate(THEMES):
        out += [i] * t[3]
    return out[:SEGMENTS]


def road_distance(x, y):
    return min(math.hypot(x - px, y - py) for px, py in ROAD if abs(py - y) < 260) if any(
        abs(py - y) < 260 for _, py in ROAD) else 1e9


def place_decor(rnd, seg, theme):
    """(x, y_map, fn, scale) for the decorations of one strip, kept off the road and inside the strip."""
    kinds = [fn for fn, w in DECOR[theme] for _ in range(w)]
    placed = []
    tries = 0
    while len(placed) < 26 and tries < 900:
        tries += 1
        fn = rnd.choice(kinds)
        s = rnd.uniform(0.85, 1.25)
        half = WIDE.get(fn, 40) * s
        x = rnd.uniform(half * 0.6, W - half * 0.6)
        # The foot low enough that the whole object (up to about 130 units tall) stays on its strip.
        y = seg * SEG_H + rnd.uniform(70, SEG_H - 170)
        if seg == SEGMENTS - 1 and y > MAP_H - 700:
            continue  # the castle's yard
        if road_distance(x, y) < 70 + half or road_distance(x, y + 60 * s) < 60 + half:
            continue
        if any(math.hypot(x - px, y - py) < (half + ph) * 0.9 + 20 for px, py, _, ph in placed):
            continue
        placed.append((x, y, fn, half))
    placed.sort(key=lambda p: -p[1])  # far (higher) first, so nearer ones overlap them
    return placed


def write_segment(k, theme_idx, next_theme_idx, rnd):
    name, ground, patch, _ = THEMES[theme_idx]
    top_ground = THEMES[next_theme_idx][1]
    d = Doc()
    base = SEG_H * (k + 1)  # map y of the strip's top edge

    def sy(y):
        return base - y
    # Ground: the band's colour, blending into the next band's over the upper part of a boundary strip.
    if top_ground != ground:
        fill = d.grad(0, SEG_H, 0, 0, [(0, ground, None), (0.45, ground, None), (1, top_ground, None)])
    else:
        fill = ground
    d.add('<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (W, SEG_H, fill))
    for _ in range(9):
        px, py = rnd.uniform(0, W), rnd.uniform(0, SEG_H)
        if top_ground != ground and py < SEG_H * 0.5:
            continue
        d.add('<path d="%s" fill="%s" opacity="0.55"/>' % (blob(px, py, rnd.uniform(70, 150), rnd.uniform(40, 80), rnd), patch))
    if top_ground != ground:
        next_patch = THEMES[next_theme_idx][2]
        for _ in range(4):
            px, py = rnd.uniform(0, W), rnd.uniform(0, SEG_H * 0.35)
            d.add('<path d="%s" fill="%s" opacity="0.5"/>' % (blob(px, py, rnd.uniform(70, 150), rnd.uniform(40, 70), rnd),
                                                              next_patch))
    decor = place_decor(rnd, k, name)
    # Decorations behind the road first (those above it on screen are drawn before the road anyway).
    seg_road = [(x, sy(y)) for x, y in ROAD if -120 < sy(y) < SEG_H + 120]
    if len(seg_road) > 1:
        path = 'M' + 'L'.join('%.1f %.1f' % p for p in seg_road)
        d.add('<path d="%s" fill="none" stroke="#2A1A3A" stroke-opacity="0.14" stroke-width="84" stroke-linecap="round" '
              'stroke-linejoin="round" transform="translate(0 8)"/>' % path)
        d.add('<path d="%s" fill="none" stroke="#B8895C" stroke-width="78" stroke-linecap="round" stroke-linejoin="round"/>'
              % path)
        d.add('<path d="%s" fill="none" stroke="#FFF3DC" stroke-width="64" stroke-linecap="round" stroke-linejoin="round"/>'
              % path)
        d.add('<path d="%s" fill="none" stroke="#FFFDF7" stroke-width="26" stroke-linecap="round" stroke-linejoin="round" '
              'opacity="0.8"/>' % path)
        # Candy dots down the middle of the road, one every 34 units of its length.
        acc, colours, n = 0.0, ['#FF6FA8', '#45AAF7', '#FFD23A', '#5FD34B', '#AE6BF2'], 0
        for (x1, y1), (x2, y2) in zip(ROAD, ROAD[1:]):
            seg_len = math.hypot(x2 - x1, y2 - y1)
            while acc < seg_len:
                t = acc / seg_len
                x, y = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
                if -10 < sy(y) < SEG_H + 10:
                    d.add('<circle cx="%.1f" cy="%.1f" r="6" fill="%s" opacity="0.75"/>' % (x, sy(y), colours[n % 5]))
                n += 1
                acc += 34
            acc -= seg_len
    for x, y, fn, _ in decor:
        d.add(fn(d, x, sy(y), 1.0 if fn in (pond, dune, icecream_hill) else rnd.uniform(0.85, 1.2), rnd))
    if k == SEGMENTS - 1:
        d.add(castle(d, 360, sy(MAP_H - 330), 1.0))
    d.write('Sprites/Map/Segment%02d.svg' % k, W, SEG_H)


def write_pin():
    d = Doc()
    g = d.grad(0, 6, 0, 150, [(0, '#FFC2DB', None), (1, '#FF6FA8', None)])
    d.add('<ellipse cx="70" cy="166" rx="26" ry="8" fill="#2A1A3A" opacity="0.25"/>')
    pin = 'M70 164C58 140 12 112 12 66C12 30 38 6 70 6C102 6 128 30 128 66C128 112 82 140 70 164Z'
    d.add('<path d="%s" fill="#9A2356" stroke="#9A2356" stroke-width="8" stroke-linejoin="round"/>' % pin)
    d.add('<path d="%s" fill="%s"/>' % (pin, g))
    d.add('<circle cx="70" cy="66" r="50" fill="#FFFFFF"/>')
    d.add('<ellipse cx="44" cy="28" rx="16" ry="8" fill="#FFFFFF" opacity="0.55" transform="rotate(-30 44 28)"/>')
    d.write('Sprites/Map/AvatarPin.svg', 140, 176)


def rect(anchor, size, pos, pivot=None):
    r = {'type': 'RectTransform', 'anchorMin': anchor, 'anchorMax': anchor, 'sizeDelta': size, 'anchoredPosition': pos}
    if pivot:
        r['pivot'] = pivot
    return r


def write_scene():
    # The scenery strips come first and the level buttons after all of them: a button near the top
    # of its strip reaches into the next strip, whose picture would otherwise be drawn over it.
    segments, stops = [], []
    themes = theme_of_segment()
    for k in range(SEGMENTS):
        children = []
        for i in range(1, LEVELS + 1):
            x, y = level_point(i)
            if k * SEG_H <= y < (k + 1) * SEG_H:
                children.append({'template': 'UI/Map/LevelButton', 'name': 'Level%d' % i,
                                 'components': [rect([0, 0], [150, 150], [x, y - k * SEG_H]),
                                                {'type': 'LevelButton', 'numLevel': i}]})
        segments.append({
            'name': 'Segment%02d' % k,
            'comment': 'scenery: %s' % THEMES[themes[k]][0],
            'components': [rect([0, 0], [W, SEG_H], [0, k * SEG_H], [0, 0]),
                           {'type': 'Image', 'sprite': 'Sprites/Map/Segment%02d' % k, 'raycastTarget': True}]})
        stops.append({
            'name': 'Stops%02d' % k,
            'comment': 'the level buttons standing on Segment%02d' % k,
            'components': [rect([0, 0], [W, SEG_H], [0, k * SEG_H], [0, 0])],
            'children': children})
    scene = {
        'name': 'LevelScene',
        'comment': 'Written by tools/make-map-art.py: the map scrolls "Map/Viewport/Content" (one scenery strip per '
                   'screen, level buttons on the road), the top bar sits over it and the settings button in a corner.',
        'components': [{'type': 'Canvas', 'sortingOrder': 0},
                       {'type': 'LevelScene', 'avatarTemplate': 'UI/Map/LevelAvatar', 'scrollRect': 'Map/Viewport',
                        'scrollView': 'Map/Viewport/Content'}],
        'children': [
            {'name': 'Map', 'components': [{'type': 'RectTransform', 'stretch': True}], 'children': [
                {'name': 'Viewport', 'components': [
                    {'type': 'RectTransform', 'stretch': True},
                    {'type': 'Image', 'sprite': 'Sprites/UI/Mask', 'color': THEMES[0][1]},
                    {'type': 'Mask', 'showMaskGraphic': False},
                    {'type': 'MapScrollRect', 'content': 'Content', 'vertical': False, 'decelerationRate': 0.135, 'wheelStep': 220}
                ], 'children': [
                    {'name': 'Content', 'components': [rect([0.5, 0.5], [W, MAP_H], [0, -SEG_H / 2], [0.5, 0])],
                     'children': segments + stops}
                ]}
            ]},
            {'name': 'TopBar', 'comment': 'The home top bar is attached here; until then a soft strip keeps its place.',
             'components': [{'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1], 'pivot': [0.5, 1],
                             'sizeDelta': [0, 130], 'anchoredPosition': [0, 0]},
                            {'type': 'Image', 'sprite': 'Sprites/UI/Mask', 'color': '#5A214000', 'raycastTarget': False}]},
            {'template': 'Common/UI/RoundButton', 'name': 'btn_settings',
             'components': [rect([0, 0], [104, 104], [78, 78]),
                            {'type': 'Image', 'sprite': 'Sprites/UI/Settings'}]},
        ]}
    full = os.path.join(ROOT, 'Scenes', 'LevelScene.json')
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w') as f:
        json.dump(scene, f, indent=1)
        f.write('\n')


def main():
    rnd = random.Random(20261225)
    themes = theme_of_segment()
    for k in range(SEGMENTS):
        write_segment(k, themes[k], themes[min(k + 1, SEGMENTS - 1)], rnd)
    write_pin()
    write_scene()


if __name__ == '__main__':
    main()
