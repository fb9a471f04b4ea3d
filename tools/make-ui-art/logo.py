from lib import *

# Centre lines of each letter, baseline at y = 0, drawn as thick round strokes.
GLYPHS = [
    ('B', 50, ['M0,-108 V0', 'M0,-108 H18 C50,-108 50,-56 18,-56 H0', 'M0,-56 H22 C58,-56 58,0 22,0 H0'], []),
    ('r', 36, ['M0,-68 V0', 'M0,-38 C4,-62 20,-70 36,-66'], []),
    ('i', 0, ['M0,-66 V0'], [(0, -100)]),
    ('g', 46, ['M46,-35 C46,-12 36,0 23,0 C10,0 0,-12 0,-35 C0,-58 10,-70 23,-70 C36,-70 46,-58 46,-35 Z', 'M46,-68 V4 C46,28 14,34 0,22'], []),
    ('h', 44, ['M0,-110 V0', 'M0,-40 C0,-60 12,-70 24,-70 C38,-70 44,-60 44,-44 V0'], []),
    ('t', 34, ['M12,-100 V-16 C12,-2 22,2 34,-2', 'M-2,-66 H32'], []),
    ('v', 44, ['M0,-68 L22,0 L44,-68'], []),
    ('a', 46, ['M44,-35 C44,-12 34,0 22,0 C9,0 0,-12 0,-35 C0,-58 9,-70 22,-70 C34,-70 44,-58 44,-35 Z', 'M46,-68 V0'], []),
    ('l', 0, ['M0,-110 V0'], []),
    ('e', 46, ['M0,-34 H45 C45,-58 36,-70 23,-70 C9,-70 0,-56 0,-35 C0,-12 10,0 25,0 C35,0 41,-4 46,-12'], []),
]
COLORS = ['pink', 'orange', 'gold', 'green', 'blue', 'purple', 'pink', 'orange', 'gold', 'green']
FILL_W = 30
OUT_W = FILL_W + 13
RIM_W = OUT_W + 12


def run():
    d = Doc()
    gap = 28
    total = sum(w for _, w, _, _ in GLYPHS) + gap * (len(GLYPHS) - 1)
    x = (600 - total) / 2.0
    places = []
    for i, (ch, w, strokes, dots) in enumerate(GLYPHS):
        dy = -4 if i % 2 == 0 else 4
        rot = -4 if i % 2 == 0 else 3
        places.append((x, 140 + dy, rot, strokes, dots, w, COLORS[i]))
        x += w + gap
    def tf(px, py, rot, w):
        return 'translate(%g,%g) rotate(%g,%g,-40)' % (px, py, rot, w / 2.0)
    def layer(width, color_fn, extra=None, dot_extra=0, op=None):
        out = ''
        for (px, py, rot, strokes, dots, w, mat) in places:
            c = color_fn(mat)
            inner = ''.join(path(s, fill='none', stroke=c, stroke_width=width, stroke_linecap='round', stroke_linejoin='round') for s in strokes)
            inner += ''.join(circle(dx, dy2, width / 2.0 + dot_extra, fill=c) for dx, dy2 in dots)
            out += g(inner, transform=tf(px, py, rot, w), opacity=op)
        return out
    b = ''
    # drop shadow, white rim, dark outline, colour fill, gloss
    b += g(layer(RIM_W, lambda m: '#7A2E55', dot_extra=2), transform='translate(0,7)', opacity=0.35)
    b += layer(RIM_W, lambda m: '#FFFFFF', dot_extra=2)
    b += layer(OUT_W, lambda m: PLUM, dot_extra=2)
    grads = {}
    def fill(m):
        if m not in grads:
            L, B, D, O = PAL[m]
            grads[m] = d.lg(0, -112, 0, 30, [(0, L), (0.45, B), (1, D)])
        return grads[m]
    b += layer(FILL_W, fill, dot_extra=2)
    # gloss: the same centre lines, thin and nudged up-left
    gl = ''
    for (px, py, rot, strokes, dots, w, mat) in places:
        inner = ''.join(path(s, fill='none', stroke='#FFFFFF', stroke_width=6, stroke_linecap='round', stroke_linejoin='round') for s in strokes[:1])
        inner += ''.join(circle(dx - 3, dy2 - 4, 4, fill='#FFFFFF') for dx, dy2 in dots)
        gl += g(g(inner, transform='translate(-4,-5)'), transform=tf(px, py, rot, w), opacity=0.45)
    b += gl
    b = g(b, transform='translate(300,104) scale(0.88) translate(-300,-102)')
    # a few sparkles
    b += sparkle(28, 40, 14, '#FFFFFF') + sparkle(572, 36, 12, '#FFF4A8') + sparkle(560, 176, 8, '#FFFFFF')
    write('Sprites/UI/Logo.svg', 600, 200, b, d)
