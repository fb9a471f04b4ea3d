from lib import *
import ui

SW = 6  # outline width of icons in the 128 box


def coin_body(d, cx=64, cy=64, r=56, small=False):
    L, B, D, O = PAL['gold']
    b = circle(cx, cy + 2, r + 2, fill=O)
    b += circle(cx, cy + 4, r - 3, fill=D)
    b += circle(cx, cy, r - 3, fill=d.rg(cx - r * 0.35, cy - r * 0.4, r * 1.6, [(0, L), (0.55, B), (1, '#F5B400')]))
    if small:
        b += circle(cx, cy, r * 0.62, fill='none', stroke=D, stroke_width=r * 0.12)
    else:
        b += circle(cx, cy, r * 0.72, fill='none', stroke=D, stroke_width=r * 0.07, opacity=0.7)
        pts = star_pts(cx, cy + 1, r * 0.5, r * 0.24)
        b += path(poly(pts), fill=D, stroke=D, stroke_width=r * 0.08, stroke_linejoin='round', transform='translate(0,%g)' % (r * 0.05))
        b += path(poly(pts), fill='#FFE56B', stroke='#FFE56B', stroke_width=r * 0.08, stroke_linejoin='round')
    b += ellipse(cx - r * 0.3, cy - r * 0.5, r * 0.32, r * 0.16, fill='#FFFFFF', opacity=0.65, transform='rotate(-30,%g,%g)' % (cx - r * 0.3, cy - r * 0.5))
    return b


def star_body(d, mat='gold', cx=64, cy=68, R=62, inner=0.5):
    L, B, D, O = PAL[mat]
    pts = star_pts(cx, cy, R * 0.86, R * 0.86 * inner)
    b = path(poly(pts), fill=O, stroke=O, stroke_width=R * 0.3, stroke_linejoin='round')
    b += path(poly(pts), fill=D, stroke=D, stroke_width=R * 0.16, stroke_linejoin='round', transform='translate(0,%g)' % (R * 0.04))
    gr = d.lg(0, cy - R, 0, cy + R * 0.8, [(0, L), (0.5, B), (1, D)])
    b += path(poly(star_pts(cx, cy - R * 0.03, R * 0.8, R * 0.8 * inner)), fill=gr, stroke=gr, stroke_width=R * 0.14, stroke_linejoin='round')
    # bevel: lighter upper-left facets
    b += path(poly([(cx, cy - R * 0.72), (cx - R * 0.2, cy - R * 0.22), (cx - R * 0.7, cy - R * 0.22), (cx, cy)]), fill='#FFFFFF', opacity=0.35, stroke='#FFFFFF', stroke_width=0)
    b += ellipse(cx - R * 0.16, cy - R * 0.42, R * 0.09, R * 0.2, fill='#FFFFFF', opacity=0.8, transform='rotate(25,%g,%g)' % (cx - R * 0.16, cy - R * 0.42))
    return b


def heart_body(d, cx=64, cy=66, s=1.0):
    L, B, D, O = PAL['red']
    dd = 'M64,112 C30,88 8,68 8,42 C8,22 24,10 40,10 C52,10 60,18 64,26 C68,18 76,10 88,10 C104,10 120,22 120,42 C120,68 98,88 64,112 Z'
    b = path(dd, fill=O, stroke=O, stroke_width=10, stroke_linejoin='round')
    b += path(dd, fill=d.rg(44, 36, 90, [(0, L), (0.5, B), (1, D)]))
    b += ellipse(36, 36, 14, 9, fill='#FFFFFF', opacity=0.7, transform='rotate(-35,36,36)')
    b += circle(52, 26, 4, fill='#FFFFFF', opacity=0.7)
    return g(b, transform='translate(%g,%g) scale(%g) translate(-64,-62)' % (cx, cy, s))


def dollar(cx, cy, s, color, w):
    dd = 'M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g' % (
        cx + 12 * s, cy - 12 * s,
        cx + 8 * s, cy - 20 * s, cx - 14 * s, cy - 20 * s, cx - 13 * s, cy - 9 * s,
        cx - 12 * s, cy, cx + 13 * s, cy - 1 * s, cx + 13 * s, cy + 9 * s,
        cx + 13 * s, cy + 20 * s, cx - 9 * s, cy + 21 * s, cx - 13 * s, cy + 12 * s)
    return (path(dd, fill='none', stroke=color, stroke_width=w, stroke_linecap='round', stroke_linejoin='round')
            + path('M%g,%g V%g' % (cx, cy - 27 * s, cy + 27 * s), stroke=color, stroke_width=w * 0.8, stroke_linecap='round', fill='none'))


def note_body(d, x=10, y=28, w=108, h=70, rot=0):
    L, B, D, O = PAL['cash']
    b = rect(x - 3, y - 3, w + 6, h + 6, 12, fill=O)
    b += rect(x, y + 4, w, h - 4, 9, fill=D)
    b += rect(x, y, w, h - 4, 9, fill=d.vg(y, y + h, L, B))
    b += rect(x + 7, y + 7, w - 14, h - 18, 6, fill='none', stroke=D, stroke_width=3, opacity=0.7)
    b += ellipse(x + w / 2, y + h / 2 - 2, h * 0.28, h * 0.3, fill='#E9FFD9', stroke=D, stroke_width=3)
    b += dollar(x + w / 2, y + h / 2 - 2, h * 0.011, D, h * 0.08)
    b += circle(x + 16, y + h / 2 - 2, 4, fill=D, opacity=0.6) + circle(x + w - 16, y + h / 2 - 2, 4, fill=D, opacity=0.6)
    return g(b, transform='rotate(%g,64,64)' % rot)


def cash_body(d):
    return note_body(d, 10, 28, 108, 72, -8)


def cash_stack(d, n=3, big=False):
    b = ''
    for i in range(n):
        b += note_body(d, 12, 24 + (n - 1 - i) * 10 if not big else 18 + (n - 1 - i) * 9, 104, 64, -6 + i * 4)
    return b


def money_body(d):
    # banknotes fanned behind a coin
    b = note_body(d, 14, 20, 100, 62, -14) + note_body(d, 16, 30, 100, 62, 4)
    b += coin_body(d, 86, 88, 30)
    return b


def bag_body(d, dollar_sign=True, mat='wood'):
    sack = ('#FFE3A6', '#F4B860', '#D58A32', '#7A4614')
    L, B, D, O = sack
    shapes = [
        lambda f, s, w: path('M64,40 C24,44 10,80 16,100 C20,116 40,122 64,122 C88,122 108,116 112,100 C118,80 104,44 64,40 Z', fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: path('M44,12 C52,18 76,18 84,12 C90,20 84,32 76,40 H52 C44,32 38,20 44,12 Z', fill=f, stroke=s, stroke_width=w, stroke_linejoin='round'),
    ]
    b = ''.join(sh(O, O, 10) for sh in shapes)
    b += shapes[0](d.rg(48, 66, 80, [(0, L), (0.6, B), (1, D)]), 'none', 0)
    b += shapes[1](d.vg(12, 40, L, B), 'none', 0)
    b += rect(44, 36, 40, 10, 5, fill=PAL['red'][1], stroke=PAL['red'][3], stroke_width=3)
    b += ellipse(40, 70, 10, 16, fill='#FFFFFF', opacity=0.35, transform='rotate(30,40,70)')
    if dollar_sign:
        b += dollar(66, 86, 1.0, O, 9)
        b += dollar(64, 84, 1.0, PAL['gold'][1], 6)
    return b


def gift_body(d, mat='pink', rib='gold', x=14, y=44, w=100, h=76):
    L, B, D, O = PAL[mat]
    rL, rB, rD, rO = PAL[rib]
    cx = x + w / 2
    b = ''
    # bow
    for s in (-1, 1):
        dd = 'M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z' % (
            cx, y + 2, cx + s * 8, y - 34, cx + s * 44, y - 28, cx + s * 34, y - 4, cx + s * 28, y + 6, cx + s * 12, y + 4, cx, y + 2)
        b += path(dd, fill=rB, stroke=rO, stroke_width=SW, stroke_linejoin='round')
        b += path('M%g,%g C%g,%g %g,%g %g,%g' % (cx + s * 6, y - 4, cx + s * 10, y - 22, cx + s * 28, y - 22, cx + s * 28, y - 10), fill='none', stroke=rD, stroke_width=4, stroke_linecap='round')
    # box
    b += rect(x + 6, y + 18, w - 12, h - 18, 8, fill=d.vg(y + 18, y + h, B, D), stroke=O, stroke_width=SW)
    b += rect(x, y, w, 26, 8, fill=d.vg(y, y + 26, L, B), stroke=O, stroke_width=SW)
    b += rect(cx - 10, y + 26, 20, h - 26 - 3, 0, fill=d.vg(y, y + h, rB, rD))
    b += rect(cx - 11, y, 22, 26, 0, fill=d.vg(y, y + 26, rL, rB))
    b += path('M%g,%g V%g M%g,%g V%g' % (cx - 11, y + 26, y + h - 3, cx + 11, y + 26, y + h - 3), stroke=rO, stroke_width=3)
    b += path('M%g,%g V%g M%g,%g V%g' % (cx - 11, y + 3, y + 23, cx + 11, y + 3, y + 23), stroke=rO, stroke_width=3)
    b += circle(cx, y + 1, 9, fill=rB, stroke=rO, stroke_width=SW)
    b += rect(x + 8, y + 5, 22, 6, 3, fill='#FFFFFF', opacity=0.55)
    b += rect(x + 12, y + 32, 6, h - 44, 3, fill='#FFFFFF', opacity=0.3)
    return b


def chest_body(d, open_=False):
    wL, wB, wD, wO = PAL['wood']
    gL, gB, gD, gO = PAL['gold']
    b = ''
    if open_:
        # lid tipped back, inner glow and coins
        b += path('M14,54 L24,14 H104 L114,54 Z', fill=d.vg(14, 54, wD, wB), stroke=wO, stroke_width=SW, stroke_linejoin='round')
        b += path('M24,48 L30,22 H98 L104,48 Z', fill='#6B3414')
        b += path('M14,54 L24,14 M114,54 L104,14', stroke=gB, stroke_width=8, stroke_linecap='round')
        b += ellipse(64, 58, 52, 22, fill=d.rg(64, 58, 56, [(0, '#FFFFFF'), (0.4, '#FFF3A0'), (1, '#FFD23A', 0)]))
        for cx, cy in ((40, 58), (62, 52), (86, 58), (52, 64), (76, 64)):
            b += coin_body(d, cx, cy, 14, small=True)
        b += sparkle(30, 30, 10) + sparkle(100, 36, 8)
    else:
        b += path('M12,62 C12,30 28,18 64,18 C100,18 116,30 116,62 Z', fill=d.vg(18, 62, wL, wB), stroke=wO, stroke_width=SW, stroke_linejoin='round')
        b += path('M30,60 C30,36 36,24 44,21 M98,60 C98,36 92,24 84,21', stroke=gB, stroke_width=9, fill='none')
        b += path('M24,38 C34,26 54,24 60,24', stroke='#FFFFFF', stroke_width=5, stroke_linecap='round', opacity=0.45, fill='none')
    b += rect(12, 60, 104, 54, 8, fill=d.vg(60, 114, wB, wD), stroke=wO, stroke_width=SW)
    b += path('M14,74 H114', stroke=wO, stroke_width=3, opacity=0.5)
    b += path('M14,96 H114', stroke=wO, stroke_width=3, opacity=0.5)
    b += rect(26, 60, 10, 52, 2, fill=d.vg(60, 112, gL, gD)) + rect(92, 60, 10, 52, 2, fill=d.vg(60, 112, gL, gD))
    b += rect(10, 56, 108, 10, 5, fill=d.vg(56, 66, gL, gD), stroke=gO, stroke_width=3)
    # lock plate
    b += rect(50, 60, 28, 30, 7, fill=d.vg(60, 90, gL, gB), stroke=gO, stroke_width=4)
    b += circle(64, 72, 4.5, fill=gO) + path('M64,74 V83', stroke=gO, stroke_width=4, stroke_linecap='round')
    return b


def hammer_body(d, head='pink', handle='wood', big=False):
    hL, hB, hD, hO = PAL[head]
    wL, wB, wD, wO = PAL[handle]
    b = ''
    # handle from lower left to the head
    b += path('M24,108 L74,52', stroke=wO, stroke_width=22 if big else 18, stroke_linecap='round')
    b += path('M24,108 L74,52', stroke=d.lg(20, 100, 30, 110, [(0, wL), (1, wB)]), stroke_width=11 if big else 8, stroke_linecap='round')
    b += circle(24, 108, 9 if big else 7, fill=PAL['red'][1], stroke=wO, stroke_width=4)
    # head: a rounded barrel across the handle
    if big:
        hx = [(50, 34), (96, 80)]
        w = 48
    else:
        hx = [(56, 38), (92, 74)]
        w = 38
    (x1, y1), (x2, y2) = hx
    b += path('M%g,%g L%g,%g' % (x1, y1, x2, y2), stroke=hO, stroke_width=w + 12, stroke_linecap='round')
    b += path('M%g,%g L%g,%g' % (x1, y1, x2, y2), stroke=d.lg(x1 - 10, y1 + 10, x1 + 10, y1 - 10, [(0, hD), (0.5, hB), (1, hL)]), stroke_width=w, stroke_linecap='round')
    # end caps and gloss
    for (ex, ey) in hx:
        b += circle(ex, ey, w / 2 - 2, fill='none', stroke=hD, stroke_width=3, opacity=0.5)
    mx, my = (x1 + x2) / 2.0, (y1 + y2) / 2.0
    ux, uy = (x2 - x1), (y2 - y1)
    n = math.hypot(ux, uy); ux /= n; uy /= n
    hw = w / 2.0 + 2
    gL, gB, gD, gO = PAL['grey']
    band = poly([(mx - 7 * ux - hw * uy, my - 7 * uy + hw * ux), (mx + 7 * ux - hw * uy, my + 7 * uy + hw * ux),
                 (mx + 7 * ux + hw * uy, my + 7 * uy - hw * ux), (mx - 7 * ux + hw * uy, my - 7 * uy - hw * ux)])
    b += path(band, fill=d.lg(mx - 20, my + 20, mx + 20, my - 20, [(0, gD), (1, gL)]), stroke=gO, stroke_width=4, stroke_linejoin='round')
    off = w * 0.22
    b += path('M%g,%g L%g,%g' % (x1 + off * uy * -1 + 4 * ux, y1 + off * ux + 4 * uy, mx - 12 * ux - off * uy, my - 12 * uy + off * ux), stroke='#FFFFFF', stroke_width=6, stroke_linecap='round', opacity=0.6)
    if big:
        b += sparkle(104, 24, 14, '#FFF4A8') + sparkle(20, 30, 9)
    return b


def bomb_body(d):
    nL, nB, nD, nO = PAL['navy']
    b = ''
    b += path('M84,34 C92,18 104,16 110,20', stroke='#7A4614', stroke_width=8, stroke_linecap='round', fill='none')
    b += path('M84,34 C92,18 104,16 110,20', stroke='#E3B06A', stroke_width=4, stroke_linecap='round', fill='none')
    b += rect(68, 28, 26, 20, 5, fill=d.vg(28, 48, '#9AA6D6', nB), stroke=nO, stroke_width=SW, transform='rotate(40,81,38)')
    b += circle(58, 74, 44, fill=nO)
    b += circle(58, 74, 38, fill=d.rg(44, 58, 60, [(0, '#8C9AE0'), (0.5, nB), (1, nD)]))
    b += ellipse(42, 58, 14, 9, fill='#FFFFFF', opacity=0.6, transform='rotate(-35,42,58)')
    b += circle(30, 78, 4, fill='#FFFFFF', opacity=0.4)
    # spark
    b += path(poly(star_pts(112, 18, 15, 6, 6)), fill='#FFE36B', stroke='#FF8A1F', stroke_width=3, stroke_linejoin='round')
    b += circle(112, 18, 4, fill='#FFFFFF')
    return b


def swap_body(d):
    b = ''
    for mat, top in (('purple', True), ('blue', False)):
        L, B, D, O = PAL[mat]
        if top:
            arc = 'M22,60 C22,34 42,20 66,20 C80,20 90,24 96,30'
            head = [(84, 14), (112, 24), (98, 46)]
        else:
            arc = 'M106,68 C106,94 86,108 62,108 C48,108 38,104 32,98'
            head = [(44, 114), (16, 104), (30, 82)]
        b += path(arc, stroke=O, stroke_width=26, stroke_linecap='round', fill='none')
        b += path(poly(head), fill=O, stroke=O, stroke_width=14, stroke_linejoin='round')
        b += path(arc, stroke=B, stroke_width=14, stroke_linecap='round', fill='none')
        b += path(poly(head), fill=B, stroke=B, stroke_width=2, stroke_linejoin='round')
        b += path(arc, stroke='#FFFFFF', stroke_width=4, stroke_linecap='round', fill='none', opacity=0.5, transform='translate(-2,-3)')
    # two candies in the middle being swapped
    b += circle(48, 64, 15, fill=PAL['orange'][1], stroke=PAL['orange'][3], stroke_width=5) + circle(44, 59, 4, fill='#FFFFFF', opacity=0.7)
    b += circle(80, 64, 15, fill=PAL['green'][1], stroke=PAL['green'][3], stroke_width=5) + circle(76, 59, 4, fill='#FFFFFF', opacity=0.7)
    return b


def cross_body(d):
    """The row-and-column booster: a green plus of two beams with arrow tips on all four ends and
    a white flash where they cross (no handle, no barrel: it must not read as the hammer)."""
    L, B, D, O = PAL['green']
    c, r, w = 64, 42, 19      # centre, beam half-length to the arrow base, beam width
    tip, head = 56, 19        # arrow tip distance from the centre, arrow half-width
    arms = ''
    for ang in (0, 90, 180, 270):
        arms += g(rect(c - w / 2, c - r, w, r, 3) + path(poly([(c - head, c - r + 4), (c, c - tip), (c + head, c - r + 4)])),
                  transform='rotate(%d,%g,%g)' % (ang, c, c))
    b = ''
    # one merged outline under the fills
    b += g(arms, fill=O, stroke=O, stroke_width=12, stroke_linejoin='round')
    b += g(arms, fill=d.rg(56, 54, 70, [(0, L), (0.55, B), (1, D)]), stroke=B, stroke_width=2, stroke_linejoin='round')
    # light running along the beams
    b += path('M%g,%g H%g M%g,%g V%g' % (c - r + 6, c - 3, c + r - 6, c - 3, c - r + 6, c + r - 6),
              stroke='#FFFFFF', stroke_width=4, stroke_linecap='round', opacity=0.55)
    # the flash at the crossing
    b += circle(c, c, 22, fill=d.rg(c, c, 22, [(0, '#FFFFFF', 1), (0.55, '#FFF4A8', 0.95), (1, '#FFD23A', 0)]))
    b += path(poly(star_pts(c, c, 17, 6, 4, rot=-45)), fill='#FFFFFF', stroke='#FFFFFF', stroke_width=2, stroke_linejoin='round')
    return b


def digit5(x, y, s):
    return 'M%g,%g L%g,%g L%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g' % (
        x + 22 * s, y, x, y, x - 2 * s, y + 22 * s,
        x + 10 * s, y + 16 * s, x + 28 * s, y + 20 * s, x + 28 * s, y + 34 * s,
        x + 28 * s, y + 50 * s, x + 6 * s, y + 54 * s, x - 4 * s, y + 44 * s)


def add_moves_body(d):
    b = ui.round_button(d, 'green', 64, 64, 58)
    sh = [ui.S_path('M22,66 H50 M36,52 V80', 12), ui.S_path(digit5(62, 40, 1.0), 12)]
    b += ui.glyph(sh, 'green')
    return b


def flower_body(d):
    b = ''
    cols = ['red', 'orange', 'gold', 'green', 'blue', 'purple']
    for i, m in enumerate(cols):
        L, B, D, O = PAL[m]
        a = math.radians(-90 + i * 60)
        cx, cy = 64 + 34 * math.cos(a), 64 + 34 * math.sin(a)
        b += circle(cx, cy, 25, fill=O)
    for i, m in enumerate(cols):
        L, B, D, O = PAL[m]
        a = math.radians(-90 + i * 60)
        cx, cy = 64 + 34 * math.cos(a), 64 + 34 * math.sin(a)
        b += circle(cx, cy, 20, fill=d.rg(cx - 6, cy - 8, 26, [(0, L), (1, B)]))
        b += circle(cx - 6, cy - 7, 5, fill='#FFFFFF', opacity=0.6)
    b += circle(64, 64, 22, fill=PAL['gold'][3])
    b += circle(64, 64, 17, fill=d.rg(58, 58, 22, [(0, '#FFFBD0'), (1, '#FFC629')]))
    b += circle(58, 57, 5, fill='#FFFFFF', opacity=0.7)
    return b


def mix_body(d):
    b = ui.round_button(d, 'purple', 64, 64, 58)
    sh = [ui.S_path('M28,46 H44 C62,46 66,82 84,82 H94', 11), ui.S_path('M28,82 H44 C62,82 66,46 84,46 H94', 11),
          ui.S_path(poly([(90, 34), (104, 46), (90, 58)]), 6, fillmode=True), ui.S_path(poly([(90, 70), (104, 82), (90, 94)]), 6, fillmode=True)]
    b += ui.glyph(sh, 'purple')
    return b


def rocket_body(d):
    rL, rB, rD, rO = PAL['red']
    b = ''
    b += g(
        path('M64,10 C84,24 92,48 88,74 L40,74 C36,48 44,24 64,10 Z', fill=d.lg(40, 0, 88, 0, [(0, '#FFFFFF'), (0.6, '#E8E6F2'), (1, '#B9B5CE')]), stroke=PLUM, stroke_width=SW, stroke_linejoin='round')
        + path('M64,10 C76,18 82,28 85,38 H43 C46,28 52,18 64,10 Z', fill=rB, stroke=PLUM, stroke_width=SW, stroke_linejoin='round')
        + path('M40,60 L22,84 L40,82 Z M88,60 L106,84 L88,82 Z', fill=rB, stroke=PLUM, stroke_width=SW, stroke_linejoin='round')
        + rect(44, 72, 40, 12, 5, fill=PAL['grey'][2], stroke=PLUM, stroke_width=SW)
        + path('M52,84 C52,100 64,112 64,112 C64,112 76,100 76,84 Z', fill='#FFA12E', stroke='#E3660F', stroke_width=3, stroke_linejoin='round')
        + circle(64, 54, 10, fill=PAL['blue'][1], stroke=PLUM, stroke_width=5)
        + circle(61, 51, 3.5, fill='#FFFFFF')
        + path('M50,30 C52,24 56,20 60,18', stroke='#FFFFFF', stroke_width=4, stroke_linecap='round', fill='none', opacity=0.7),
        transform='translate(64,64) scale(1.12) rotate(40) translate(-64,-60)')
    return b


def coins_pile_body(d):
    b = ''
    for cx, cy, r in ((40, 82, 28), (90, 84, 28), (64, 92, 30), (64, 54, 32)):
        b += coin_body(d, cx, cy, r)
    return b


def hand_item_body(d):
    b = scaled(g(ui.hand_body(d), transform='rotate(-12,64,64)'), 0.82, 60, 66)
    L, B, D, O = PAL['blue']
    arc = 'M84,18 C102,22 112,36 112,52'
    b += path(arc, stroke=O, stroke_width=14, stroke_linecap='round', fill='none')
    b += path(poly([(102, 50), (122, 50), (112, 66)]), fill=O, stroke=O, stroke_width=8, stroke_linejoin='round')
    b += path(arc, stroke=B, stroke_width=7, stroke_linecap='round', fill='none')
    b += path(poly([(102, 50), (122, 50), (112, 66)]), fill=B)
    return b


def steps_body(d):
    # a running shoe with a green "+"
    L, B, D, O = PAL['blue']
    b = path('M14,76 C14,60 24,40 40,36 L56,34 C60,48 74,52 88,56 C106,60 116,68 116,82 C116,92 108,96 96,96 H24 C18,96 14,90 14,84 Z',
             fill=d.vg(34, 96, L, B), stroke=O, stroke_width=SW, stroke_linejoin='round')
    b += path('M14,84 H116 V88 C116,94 110,100 102,100 H24 C18,100 14,96 14,90 Z', fill='#FFFFFF', stroke=O, stroke_width=SW, stroke_linejoin='round')
    b += path('M50,48 L60,44 M56,56 L68,52 M64,62 L76,60', stroke='#FFFFFF', stroke_width=5, stroke_linecap='round')
    b += path('M22,60 C26,50 32,44 40,42', stroke='#FFFFFF', stroke_width=5, stroke_linecap='round', fill='none', opacity=0.6)
    gL, gB, gD, gO = PAL['green']
    b += circle(96, 30, 22, fill=gO) + circle(96, 30, 17, fill=gB)
    b += path('M96,20 V40 M86,30 H106', stroke='#FFFFFF', stroke_width=7, stroke_linecap='round')
    return b


def double_gift_body(d):
    return (g(gift_body(d, 'blue', 'gold'), transform='translate(38,52) scale(0.62) translate(-64,-64)')
            + g(gift_body(d, 'pink', 'gold'), transform='translate(88,74) scale(0.66) translate(-64,-64)'))


def bigcash_body(d):
    b = ''
    for i in range(4):
        b += note_body(d, 12, 18 + (3 - i) * 9, 104, 62, -4 + i * 2)
    band = g(rect(30, 16, 26, 88, 4, fill='#FFF3DC', stroke='#B8895C', stroke_width=4)
             + rect(39, 18, 8, 84, 0, fill=PAL['red'][1]), transform='rotate(2,64,64)')
    b += band
    b += coin_body(d, 100, 100, 22) + coin_body(d, 78, 108, 16)
    return b


def box_star_gift_body(d):
    # the star-reward gift: a purple box with a gold star badge
    b = gift_body(d, 'purple', 'gold', 14, 44, 100, 76)
    b += scaled(star_body(d), 0.34, 92, 100)
    return b


def card(d, w, h, kind):
    themes = {
        'normal': ('#EAF1FF', '#C9DAFB', '#8EA6D9', '#4F67A8'),
        'today': ('#FFF6C2', '#FFD96A', '#F2A81C', '#A35A00'),
        'sel': ('#FFE3EF', '#FFB3D1', '#E86FA0', '#9A2356'),
        'cash': ('#E6FAD6', '#A8E38A', '#5DB347', '#22602A'),
    }
    L, B, D, O = themes[kind]
    b = rect(3, 3, w - 6, h - 4, 22, fill=O)
    b += rect(6, 9, w - 12, h - 14, 19, fill=D)
    b += rect(6, 6, w - 12, h - 16, 19, fill=d.vg(6, h - 10, L, B))
    b += rect(14, 14, w - 28, h - 34, 13, fill='#FFFFFF', opacity=0.5)
    b += rect(22, 10, w - 44, 5, 2.5, fill='#FFFFFF', opacity=0.7)
    b += rect(16, 16, w - 32, 28, 14, fill=D, opacity=0.35)
    return b


def card_today_rim(d, w, h):
    return rect(1.5, 1.5, w - 3, h - 1, 24, fill='none', stroke='#FFFFFF', stroke_width=3)


def video_body(d):
    # The mark of a rewarded video on its buttons: a screen with a play arrow.
    L, B, D, O = PAL['purple']
    b = rect(10, 22, 108, 86, 22, fill=O)
    b += rect(14, 24, 100, 78, 19, fill=d.lg(0, 24, 0, 102, [(0, L), (0.55, B), (1, D)]))
    b += rect(24, 32, 80, 36, 14, fill='#FFFFFF', opacity=0.25)
    tri = [(52, 44), (52, 84), (86, 64)]
    b += path(poly(tri), fill=O, stroke=O, stroke_width=10, stroke_linejoin='round', transform='translate(0,3)')
    b += path(poly(tri), fill='#FFFFFF', stroke='#FFFFFF', stroke_width=8, stroke_linejoin='round')
    return b


def with_glow(d, body, s=0.84, color='#FFD23A'):
    return glow(d, color=color) + scaled(body, s) + sparkle(22, 24, 9) + sparkle(108, 100, 7)


def icon(path_, body_fn, glowy=False, greyed=False):
    d = Doc()
    body = body_fn(d)
    if glowy:
        body = with_glow(d, body)
    write(path_, 128, 128, body, d)


def run():
    C = 'UI/Atlas/Common/'
    icon(C + 'icon_booster_small_hammer.svg', lambda d: hammer_body(d, 'pink'))
    icon(C + 'icon_booster_big_hammer.svg', cross_body)
    icon(C + 'BoosterBomb.svg', bomb_body)
    icon(C + 'icon_booster_swap.svg', swap_body)
    icon(C + 'tool_add_moves.svg', add_moves_body)
    icon(C + 'tool_color_flower.svg', flower_body)
    icon(C + 'tool_mix.svg', mix_body)
    icon(C + 'life.svg', lambda d: heart_body(d, 64, 66, 1.0))
    icon(C + 'coin.svg', lambda d: coin_body(d))
    icon(C + 'coin_small.svg', lambda d: coin_body(d, small=True))
    icon(C + 'cash.svg', cash_body)
    icon(C + 'star.svg', lambda d: star_body(d))
    icon(C + 'chest.svg', lambda d: chest_body(d))
    icon(C + 'chest_open.svg', lambda d: chest_body(d, True))
    icon(C + 'gift_box.svg', lambda d: gift_body(d))
    icon(C + 'moneybag.svg', lambda d: bag_body(d))
    icon(C + 'icon_video.svg', video_body)

    D = 'UI/Atlas/Dialog/'
    icon(D + 'StarYellow.svg', lambda d: star_body(d, 'gold', 64, 68, 64, 0.52))
    icon(D + 'StarGrey.svg', lambda d: star_body(d, 'greyd', 64, 68, 64, 0.52))

    S = 'UI/Atlas/StarReward/'
    icon(S + 'icon_bagmoney.svg', bag_body)
    icon(S + 'img_xingji_lihe2.svg', box_star_gift_body)
    icon(S + 'img_xingji_xiaoxing.svg', lambda d: star_body(d, 'gold', 64, 68, 64, 0.55))
    items = {
        'img_item_chui_2': cross_body,
        'img_item_shou': hand_item_body,
        'img_item_chui': lambda d: hammer_body(d, 'pink'),
        'img_item_huojian': rocket_body,
        'img_item_hua': flower_body,
        'img_item_bushu2': steps_body,
        'img_item_jinbi': coins_pile_body,
        'img_item_qian': money_body,
    }
    for name, fn in items.items():
        icon(S + name + '.svg', fn)
        icon(S + name + 'G.svg', fn, glowy=True)

    R = 'UI/Atlas/Reward/'
    # A claimed day's card has no mark of its own: the calendar lays its big tick over the reward.
    for name, w, kind, rim in (
            ('daily_reward_bg_normal', 140, 'normal', False),
            ('daily_reward_bg_today', 140, 'today', True),
            ('daily_reward_bg_sel', 140, 'sel', False),
            ('daily_reward_big_normal', 300, 'normal', False),
            ('daily_reward_big_today', 300, 'today', True),
            ('daily_reward_big_sel', 300, 'sel', False),
            ('daily_reward_big_cash', 300, 'cash', False),
            ('daily_reward_big_cash_today', 300, 'cash', True)):
        d = Doc()
        h = 170
        b = card(d, w, h, kind)
        if kind == 'cash' and rim:
            b = rect(0, 0, w, h, 26, fill='#FFD23A') + g(card(d, w, h, kind), transform='translate(%g,%g) scale(%g,%g)' % (4, 4, (w - 8) / w, (h - 8) / h))
        if rim:
            b += card_today_rim(d, w, h)
        write(R + name + '.svg', w, h, b, d)
    plain = {
        'icon_cashbag': bag_body,
        'icon_bigcash': bigcash_body,
        'icon_biggift': lambda d: gift_body(d, 'purple', 'gold', 8, 40, 112, 82),
        'icon_money_5': lambda d: cash_stack(d, 2),
        'icon_gift': lambda d: gift_body(d, 'pink', 'gold'),
        'icon_gift_double': double_gift_body,
    }
    for name, fn in plain.items():
        icon(R + name + '.svg', fn)
    icon(R + 'icon_cashbag_sel.svg', bag_body, glowy=True)
    icon(R + 'icon_bigcash_sel.svg', bigcash_body, glowy=True)
    icon(R + 'icon_biggift_ing.svg', lambda d: gift_body(d, 'purple', 'gold', 8, 40, 112, 82), glowy=True)
    icon(R + 'icon_money_5_ing.svg', lambda d: cash_stack(d, 2), glowy=True)
    icon(R + 'icon_gift_double_ing.svg', double_gift_body, glowy=True)
    icon(R + 'icon_gift_today.svg', lambda d: gift_body(d, 'orange', 'red'), glowy=True)
    icon(R + 'gift.svg', lambda d: gift_body(d, 'pink', 'gold'))
    icon(R + 'money.svg', money_body)
