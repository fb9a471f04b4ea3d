from lib import *

UI = 'Sprites/UI/'


def dialog_frame():
    d = Doc()
    L, B, D, O = PAL['pink']
    b = ''
    b += rect(4, 4, 192, 194, 42, fill=O)
    b += rect(7, 10, 186, 185, 38, fill=D)
    b += rect(7, 7, 186, 182, 38, fill=d.vg(7, 189, L, B))
    b += rect(22, 11, 156, 7, 3.5, fill='#FFFFFF', opacity=0.55)
    # cream body sits in a slightly darker groove
    b += rect(20, 21, 160, 162, 26, fill=D, opacity=0.55)
    b += rect(22, 23, 156, 158, 24, fill=d.vg(23, 181, '#FFFDF6', '#FFEFD2'))
    # soft inner shade along the top edge of the body
    b += rect(22, 23, 156, 18, 9, fill='#E9C89A', opacity=0.35)
    b += rect(22, 28, 156, 153, 23, fill=d.vg(28, 181, '#FFFCF2', '#FFEFD2'))
    write(UI + 'DialogFrame.svg', 200, 200, b, d)


def plate(d, x, y, w, h, r, mat, lip=8):
    L, B, D, O = PAL[mat]
    b = rect(x - 4, y - 4, w + 8, h + lip + 8, r + 4, fill=O)
    b += rect(x, y + lip, w, h, r, fill=D)
    b += rect(x, y, w, h, r, fill=d.vg(y, y + h, L, B))
    b += rect(x + r * 0.6, y + 5, w - r * 1.2, h * 0.28, h * 0.14, fill='#FFFFFF', opacity=0.45)
    return b


def dialog_header():
    d = Doc()
    b = ''
    # ribbon tails tucked behind the plate
    for s in (1, -1):
        cx = 200
        def X(v):
            return cx + s * (v - cx)
        O = PAL['pink'][3]
        tail = [(X(4), 40), (X(70), 40), (X(70), 100), (X(4), 100), (X(26), 70)]
        b += path(poly(tail), fill=PAL['pink'][2], stroke=O, stroke_width=5, stroke_linejoin='round')
        fold = [(X(50), 92), (X(70), 100), (X(70), 84)]
        b += path(poly(fold), fill=O, stroke=O, stroke_width=3, stroke_linejoin='round')
    b += plate(d, 50, 14, 300, 70, 30, 'pink', lip=10)
    write(UI + 'DialogHeader.svg', 400, 110, b, d)


def ribbon():
    d = Doc()
    L, B, D, O = PAL['red']
    b = ''
    for s in (1, -1):
        def X(v):
            return 200 + s * (v - 200)
        tail = [(X(4), 34), (X(74), 34), (X(74), 104), (X(4), 104), (X(28), 69)]
        b += path(poly(tail), fill=D, stroke=O, stroke_width=5, stroke_linejoin='round')
        b += path(poly([(X(52), 92), (X(74), 104), (X(74), 86)]), fill=O, stroke=O, stroke_width=3, stroke_linejoin='round')
    b += rect(48, 10, 304, 84, 10, fill=O)
    b += rect(52, 14, 296, 76, 7, fill=d.vg(14, 90, L, B))
    b += rect(52, 76, 296, 14, 6, fill=D)
    b += rect(64, 19, 272, 14, 7, fill='#FFFFFF', opacity=0.4)
    # stitched edges
    for y in (22, 82):
        b += path('M62,%d H338' % y, stroke='#FFFFFF', stroke_width=2.5, stroke_linecap='round', opacity=0.35, fill='none')
    write(UI + 'Ribbon.svg', 400, 110, b, d)


def title_plate():
    d = Doc()
    b = plate(d, 8, 8, 304, 76, 32, 'gold', lip=10)
    write(UI + 'TitlePlate.svg', 320, 100, b, d)


def button(name, mat, pressed=False):
    d = Doc()
    L, B, D, O = PAL[mat]
    b = ''
    if not pressed:
        b += rect(2, 2, 236, 100, 48, fill=O)
        b += rect(6, 12, 228, 86, 42, fill=D)
        b += rect(6, 6, 228, 80, 40, fill=d.vg(6, 86, L, B))
        b += rect(26, 12, 188, 24, 12, fill='#FFFFFF', opacity=0.5)
        b += circle(30, 50, 5, fill='#FFFFFF', opacity=0.55)
    else:
        b += rect(2, 8, 236, 94, 46, fill=O)
        b += rect(6, 14, 228, 84, 41, fill=O, opacity=0.6)
        b += rect(6, 12, 228, 82, 41, fill=d.vg(12, 94, B, D))
        b += rect(26, 18, 188, 20, 10, fill='#FFFFFF', opacity=0.25)
    write(UI + name + '.svg', 240, 104, b, d)


def round_button(d, mat, cx=64, cy=64, r=58):
    L, B, D, O = PAL[mat]
    b = circle(cx, cy + 1, r + 3, fill=O)
    b += circle(cx, cy + 4, r - 1, fill=D)
    b += circle(cx, cy - 1, r - 2, fill=d.rg(cx - r * 0.3, cy - r * 0.4, r * 1.5, [(0, L), (0.65, B), (1, B)]))
    b += ellipse(cx, cy - r * 0.52, r * 0.6, r * 0.26, fill='#FFFFFF', opacity=0.45)
    return b


def glyph(shapes, mat, dy=4):
    """White glyph with a soft drop in the button's dark shade."""
    D = PAL[mat][3]
    return g(''.join(s(D, D) for s in shapes), transform='translate(0,%g)' % dy, opacity=0.6) + ''.join(s('#FFFFFF', '#FFFFFF') for s in shapes)


def S_path(dd, w=None, cap='round', fillmode=False):
    if fillmode:
        return lambda f, s: path(dd, fill=f, stroke=s, stroke_width=w or 0, stroke_linejoin='round')
    return lambda f, s: path(dd, fill='none', stroke=s, stroke_width=w, stroke_linecap=cap, stroke_linejoin='round')


def close_button():
    d = Doc()
    b = round_button(d, 'red')
    b += glyph([S_path('M42,42 L86,86 M86,42 L42,86', 17)], 'red')
    write(UI + 'CloseButton.svg', 128, 128, b, d)


def back_button():
    d = Doc()
    b = round_button(d, 'blue')
    b += glyph([S_path('M70,36 L42,63 L70,90 M44,63 H88', 16)], 'blue')
    write(UI + 'BackButton.svg', 128, 128, b, d)


def panel_light():
    d = Doc()
    b = rect(2, 2, 116, 116, 26, fill='#E8CDA4')
    b += rect(4, 4, 112, 112, 24, fill='#F3DEBC')
    b += rect(4, 9, 112, 107, 23, fill=d.vg(9, 116, '#FBEBD0', '#FFF4E0'))
    b += rect(20, 112, 80, 2, 1, fill='#FFFFFF', opacity=0.6)
    write(UI + 'PanelLight.svg', 120, 120, b, d)


def slot():
    d = Doc()
    b = rect(4, 4, 120, 120, 28, fill='#D9B889')
    b += rect(7, 7, 114, 114, 25, fill='#E7CBA0')
    b += rect(7, 14, 114, 107, 24, fill=d.vg(14, 121, '#F2DDBB', '#FBEFD9'))
    b += rect(30, 114, 68, 3, 1.5, fill='#FFFFFF', opacity=0.7)
    write(UI + 'Slot.svg', 128, 128, b, d)


def progress_bg():
    d = Doc()
    b = rect(0, 0, 200, 48, 24, fill='#7A2E55')
    b += rect(4, 4, 192, 40, 20, fill='#4A1C35')
    b += rect(4, 4, 192, 12, 6, fill='#2E0F20', opacity=0.6)
    b += rect(20, 39, 160, 3, 1.5, fill='#FFFFFF', opacity=0.18)
    write(UI + 'ProgressBg.svg', 200, 48, b, d)


def progress_fill():
    d = Doc()
    b = rect(0, 0, 200, 40, 20, fill='#B8326A')
    b += rect(2, 2, 196, 36, 18, fill=d.lg(0, 0, 200, 0, [(0, '#FF5FA2'), (1, '#FF9A3C')]))
    # candy stripes, kept inside the straight middle part so no clipping is needed
    x = 24
    while x + 22 <= 178:
        b += path(poly([(x, 36), (x + 14, 4), (x + 24, 4), (x + 10, 36)]), fill='#FFFFFF', opacity=0.28)
        x += 26
    b += rect(12, 6, 176, 9, 4.5, fill='#FFFFFF', opacity=0.45)
    b += rect(10, 31, 180, 4, 2, fill='#A02558', opacity=0.3)
    write(UI + 'ProgressFill.svg', 200, 40, b, d)


def badge():
    d = Doc()
    L, B, D, O = PAL['red']
    b = circle(32, 32, 30, fill='#FFFFFF')
    b += circle(32, 32, 25, fill=D)
    b += circle(32, 31, 23, fill=d.rg(26, 22, 30, [(0, L), (0.6, B), (1, B)]))
    b += ellipse(32, 20, 13, 6, fill='#FFFFFF', opacity=0.5)
    write(UI + 'Badge.svg', 64, 64, b, d)


def toast_bg():
    d = Doc()
    b = rect(0, 0, 240, 100, 38, fill='#1E1428', opacity=0.72)
    b += rect(3, 3, 234, 94, 35, fill='none', stroke='#FFFFFF', stroke_width=2, opacity=0.12)
    write(UI + 'ToastBg.svg', 240, 100, b, d)


def mask():
    d = Doc()
    write(UI + 'Mask.svg', 4, 4, rect(0, 0, 4, 4, 0, fill='#FFFFFF'), d)
    # A round dim for round icons (a locked start booster), tinted by the image's colour.
    write(UI + 'RoundMask.svg', 128, 128, circle(64, 64, 64, fill='#FFFFFF'), d)


def hand_shapes():
    return [
        lambda f, s, w: rect(36, 4, 28, 74, 14, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: rect(28, 50, 78, 62, 26, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: circle(70, 60, 12, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: circle(88, 64, 11, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: circle(101, 74, 10, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: ellipse(26, 80, 17, 11, fill=f, stroke=s, stroke_width=w, transform='rotate(40,26,80)'),
    ]


def hand_body(d):
    b = outlined(hand_shapes(), '#FFFFFF', PLUM, 9)
    # shading and finger creases
    b += path('M34,96 C44,110 82,114 102,100 L102,108 C86,116 50,116 34,106 Z', fill='#D9D4E8')
    b += path('M62,70 V58 M80,74 V66 M95,80 V74', stroke='#B9B2CF', stroke_width=3.5, stroke_linecap='round', fill='none')
    b += rect(42, 12, 6, 30, 3, fill='#EFEAF6')
    b += path('M46,12 A6,6 0 0 1 54,10', stroke='#E6E2F0', stroke_width=0, fill='none')
    # cuff
    b += rect(40, 104, 58, 22, 9, fill=PAL['pink'][1], stroke=PLUM, stroke_width=5)
    b += rect(46, 108, 46, 5, 2.5, fill='#FFFFFF', opacity=0.55)
    return b


def hand():
    d = Doc()
    b = g(hand_body(d), transform='translate(6,2) rotate(-12,64,64)')
    write(UI + 'Hand.svg', 128, 128, b, d)


def arrow():
    d = Doc()
    L, B, D, O = PAL['orange']
    dd = 'M46,10 H82 V58 H108 L64,116 L20,58 H46 Z'
    b = path(dd, fill=O, stroke=O, stroke_width=12, stroke_linejoin='round')
    b += path(dd, fill=d.lg(0, 10, 0, 116, [(0, '#FFE68A'), (0.5, B), (1, D)]), stroke=d.lg(0, 10, 0, 116, [(0, '#FFE68A'), (0.5, B), (1, D)]), stroke_width=2, stroke_linejoin='round')
    b += path('M54,18 H64 V62 H54 Z', fill='#FFFFFF', opacity=0.5)
    b += path('M34,64 H44 L64,92 L60,98 Z', fill='#FFFFFF', opacity=0.35)
    write(UI + 'Arrow.svg', 128, 128, b, d)


def balloon():
    d = Doc()
    shapes = [
        lambda f, s, w: rect(8, 8, 224, 112, 36, fill=f, stroke=s, stroke_width=w),
        lambda f, s, w: path('M24,110 L20,150 L52,116 Z', fill=f, stroke=s, stroke_width=w, stroke_linejoin='round'),
    ]
    b = outlined(shapes, d.vg(8, 150, '#FFFFFF', '#F1EBF7'), PLUM, 8)
    b += rect(30, 14, 180, 8, 4, fill='#FFFFFF', opacity=0.9)
    write(UI + 'Balloon.svg', 240, 160, b, d)


def avatar(boy=False):
    d = Doc()
    bgm = 'blue' if boy else 'pink'
    L, B, D, O = PAL[bgm]
    b = circle(64, 64, 62, fill=O)
    b += circle(64, 64, 57, fill=d.rg(50, 40, 80, [(0, L), (1, B)]))
    hair = '#8A4A22' if not boy else '#5B3418'
    hairL = '#B86B36' if not boy else '#8A5630'
    skin = PAL['skin']
    if not boy:
        # pigtails behind the head
        for cx in (22, 106):
            b += circle(cx, 60, 17, fill=hair, stroke=PLUM, stroke_width=5)
            b += circle(cx - 3, 54, 6, fill=hairL)
        b += circle(34, 46, 7, fill=PAL['pink'][1], stroke=PLUM, stroke_width=3)
        b += circle(94, 46, 7, fill=PAL['pink'][1], stroke=PLUM, stroke_width=3)
    # head
    b += ellipse(64, 72, 38, 36, fill=skin[1], stroke=PLUM, stroke_width=5)
    # hair cap
    if not boy:
        b += path('M26,70 C24,36 46,24 64,24 C84,24 104,36 102,70 C96,56 84,48 72,46 C66,56 50,60 36,60 C32,62 28,66 26,70 Z',
                  fill=hair, stroke=PLUM, stroke_width=5, stroke_linejoin='round')
        b += path('M44,36 C52,30 66,29 74,31', stroke=hairL, stroke_width=5, stroke_linecap='round', fill='none')
    else:
        b += path('M26,68 C22,42 36,26 54,26 L58,18 L66,26 L74,18 L78,28 C96,30 106,46 102,68 C98,58 92,52 86,50 L80,56 L74,48 L66,54 L58,46 L50,54 L42,48 C34,54 30,60 26,68 Z',
                  fill=hair, stroke=PLUM, stroke_width=5, stroke_linejoin='round')
        b += path('M42,36 C50,31 60,30 68,31', stroke=hairL, stroke_width=5, stroke_linecap='round', fill='none')
    # eyes
    for ex in (50, 78):
        b += ellipse(ex, 76, 6.5, 8.5, fill='#3A1A2C')
        b += circle(ex + 2, 73, 2.6, fill='#FFFFFF')
    if not boy:
        b += path('M44,71 L39,67 M84,71 L89,67', stroke='#3A1A2C', stroke_width=3, stroke_linecap='round')
    # cheeks and smile
    b += ellipse(40, 88, 7, 4.5, fill='#FF7FA8', opacity=0.6)
    b += ellipse(88, 88, 7, 4.5, fill='#FF7FA8', opacity=0.6)
    b += path('M54,90 Q64,102 74,90 Z', fill='#C2345F', stroke='#3A1A2C', stroke_width=3.5, stroke_linejoin='round')
    b += ellipse(64, 96, 4.5, 2.2, fill='#FF8FB0')
    b += ellipse(64, 114, 0.1, 0.1, fill='none')
    write(UI + ('AvatarBoy.svg' if boy else 'Avatar.svg'), 128, 128, b, d)


def lock_body(d, cx=64, top=10, s=1.0):
    L, B, D, O = PAL['gold']
    gL, gB, gD, gO = PAL['grey']
    b = path('M40,58 V40 C40,18 88,18 88,40 V58', fill='none', stroke=gO, stroke_width=24, stroke_linecap='round')
    b += path('M40,58 V40 C40,18 88,18 88,40 V58', fill='none', stroke=d.lg(0, 20, 0, 60, [(0, gL), (1, gB)]), stroke_width=12, stroke_linecap='round')
    b += rect(20, 52, 88, 68, 18, fill=O)
    b += rect(24, 60, 80, 56, 14, fill=D)
    b += rect(24, 56, 80, 56, 14, fill=d.vg(56, 112, L, B))
    b += rect(34, 62, 60, 9, 4.5, fill='#FFFFFF', opacity=0.5)
    b += circle(64, 82, 8, fill=O)
    b += path('M64,84 L64,100', stroke=O, stroke_width=8, stroke_linecap='round')
    return b


def lock_icon():
    d = Doc()
    write(UI + 'LockIcon.svg', 128, 128, lock_body(d), d)


def check_mark():
    d = Doc()
    L, B, D, O = PAL['green']
    dd = 'M18,66 L50,98 L110,30'
    b = path(dd, fill='none', stroke='#FFFFFF', stroke_width=38, stroke_linecap='round', stroke_linejoin='round')
    b += path(dd, fill='none', stroke=O, stroke_width=28, stroke_linecap='round', stroke_linejoin='round')
    b += path(dd, fill='none', stroke=d.lg(0, 30, 0, 100, [(0, L), (1, D)]), stroke_width=18, stroke_linecap='round', stroke_linejoin='round')
    b += path('M22,62 L48,88', stroke='#FFFFFF', stroke_width=5, stroke_linecap='round', opacity=0.6)
    write(UI + 'CheckMark.svg', 128, 128, b, d)


def speaker():
    return S_path('M30,52 H44 L66,34 V94 L44,76 H30 Z', 6, fillmode=True)


def slash(d):
    dd = 'M34,94 L94,34'
    return (path(dd, stroke='#FFFFFF', stroke_width=17, stroke_linecap='round', fill='none')
            + path(dd, stroke=PAL['red'][3], stroke_width=12, stroke_linecap='round', fill='none')
            + path(dd, stroke=PAL['red'][1], stroke_width=6, stroke_linecap='round', fill='none'))


def sound(on):
    d = Doc()
    mat = 'blue' if on else 'greyd'
    b = round_button(d, mat)
    sh = [speaker()]
    if on:
        sh.append(S_path('M78,50 C84,56 84,72 78,78 M88,40 C100,52 100,76 88,88', 8))
    b += glyph(sh, mat)
    if not on:
        b += slash(d)
    write(UI + ('SoundOn.svg' if on else 'SoundOff.svg'), 128, 128, b, d)


def music(on):
    d = Doc()
    mat = 'blue' if on else 'greyd'
    b = round_button(d, mat)
    sh = [S_path('M50,86 V40 L90,32 V78', 9),
          lambda f, s: ellipse(44, 88, 11, 9, fill=f, transform='rotate(-20,44,88)'),
          lambda f, s: ellipse(84, 80, 11, 9, fill=f, transform='rotate(-20,84,80)'),
          S_path('M50,46 L90,38', 12)]
    b += glyph(sh, mat)
    if not on:
        b += slash(d)
    write(UI + ('MusicOn.svg' if on else 'MusicOff.svg'), 128, 128, b, d)


def gear_path(cx, cy, R, r, n=8):
    pts = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        w = math.pi / n * 0.55
        for a, rr in ((a0 - w * 1.25, r), (a0 - w * 0.7, R), (a0 + w * 0.7, R), (a0 + w * 1.25, r)):
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts)


def settings():
    d = Doc()
    b = round_button(d, 'blue')
    gp = gear_path(64, 64, 38, 28)
    b += glyph([S_path(gp, 6, fillmode=True)], 'blue')
    b += circle(64, 64, 11, fill=PAL['blue'][1], stroke=PAL['blue'][3], stroke_width=0)
    write(UI + 'Settings.svg', 128, 128, b, d)


def pause():
    d = Doc()
    b = round_button(d, 'blue')
    b += glyph([lambda f, s: rect(40, 38, 17, 52, 6, fill=f), lambda f, s: rect(71, 38, 17, 52, 6, fill=f)], 'blue')
    write(UI + 'Pause.svg', 128, 128, b, d)


def plus():
    d = Doc()
    b = round_button(d, 'green')
    b += glyph([S_path('M64,36 V92 M36,64 H92', 18)], 'green')
    write(UI + 'Plus.svg', 128, 128, b, d)


def level_button(kind):
    d = Doc()
    mat = {'': 'pink', 'Current': 'gold', 'Locked': 'grey'}[kind]
    L, B, D, O = PAL[mat]
    b = ''
    if kind == 'Current':
        b += circle(64, 66, 62, fill=d.rg(64, 66, 62, [(0.7, '#FFFFFF', 0.9), (1, '#FFF2A0', 0)]))
        r = 50
    else:
        r = 54
    b += ellipse(64, 112, 44, 10, fill='#000000', opacity=0.18)
    b += circle(64, 62, r + 4, fill=O)
    b += circle(64, 67, r, fill=D)
    b += circle(64, 61, r, fill=d.rg(52, 44, r * 1.4, [(0, L), (0.6, B), (1, B)]))
    b += circle(64, 61, r - 8, fill='none', stroke='#FFFFFF', stroke_width=3, opacity=0.45)
    b += ellipse(64, 61 - r * 0.55, r * 0.58, r * 0.24, fill='#FFFFFF', opacity=0.5)
    if kind == 'Locked':
        b += scaled(lock_body(d), 0.55, 64, 68)
    write(UI + 'LevelButton%s.svg' % kind, 128, 128, b, d)


def map_path():
    d = Doc()
    b = circle(16, 17, 14, fill='#B06A3A', opacity=0.55)
    b += circle(16, 15, 13, fill='#FFFFFF')
    b += circle(16, 15, 10, fill=d.rg(13, 11, 14, [(0, '#FFFFFF'), (1, '#FFE3B0')]))
    b += circle(12, 11, 3, fill='#FFFFFF')
    write(UI + 'MapPath.svg', 32, 32, b, d)


def run():
    dialog_frame(); dialog_header(); ribbon(); title_plate()
    for m in ('Green', 'Blue', 'Orange'):
        button('Button' + m, m.lower()); button('Button' + m + 'Pressed', m.lower(), True)
    button('ButtonGrey', 'grey')
    close_button(); back_button(); panel_light(); slot(); progress_bg(); progress_fill()
    badge(); toast_bg(); mask(); hand(); arrow(); balloon(); avatar(); avatar(True)
    lock_icon(); check_mark(); sound(True); sound(False); music(True); music(False)
    settings(); pause(); plus()
    for k in ('', 'Current', 'Locked'):
        level_button(k)
    map_path()
