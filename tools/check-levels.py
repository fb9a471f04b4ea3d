#!/usr/bin/env python3
"""Quick structural check of the packaged level files (content/Levels/N.json).

Checks, per level file:
  * the document shape: every member of a level, its type, tile count = width x height,
    "$type" names of tiles and goals, enumeration names (from the lists below),
  * design rules: 1..9 columns and rows, at least 3 matchable colours, no Purple in
    availableColors, 0 < score1 < score2 < score3, marshmallowStep 0..2, goals that
    can be met with what the board holds, unbreakable blocks that never leave a
    dead cell below them, no match of 3 among the candies placed at start,
  * designer's warnings (printed, the file still passes): a layout where no swap can ever
    make a match, or where chocolate left to spread walls in every possible swap (such a
    board is reshuffled a few times and then ends the attempt as stuck),
  * the tutorial levels: the cells the guide script raises, swaps and double-taps
    (table TUTORIAL) hold the right pieces at every step. The script plays the taught
    moves on a small model of the board (matches, special candies, combos, gravity);
    refilled pieces are unknown and never match in that model, so only the placed
    candies decide. With --trials N it also replays every script N times with random
    refills and reports how often the script runs through untouched.

Exit status 0 when every file passes, 1 otherwise.
"""

import argparse
import json
import os
import random
import sys

NS = "Tilecraft.Game.Common."

CANDY_COLOR = ["Blue", "Green", "Orange", "Purple", "Red", "Yellow"]
CANDY_TYPE = ["BlueCandy", "GreenCandy", "OrangeCandy", "PurpleCandy", "RedCandy",
              "YellowCandy", "RandomCandy"]
SPECIAL_CANDY_TYPE = (
    [c + "CandyHorizontalStriped" for c in CANDY_COLOR]
    + [c + "CandyVerticalStriped" for c in CANDY_COLOR]
    + [c + "CandyWrapped" for c in CANDY_COLOR]
    + ["ColorBomb"])
SPECIAL_BLOCK_TYPE = ["Marshmallow", "Chocolate", "Unbreakable"]
ELEMENT_TYPE = ["None", "Honey", "Ice", "Syrup1", "Syrup2"]
COLLECTABLE_TYPE = ["Cherry", "Watermelon"]
LIMIT_TYPE = ["Moves", "Time"]
AWARDED_TYPE = ["Striped", "Wrapped"]
BOOSTER_TYPE = ["Lollipop", "Bomb", "Switch", "ColorBomb"]

TILE_KINDS = {
    None: {"elementType"},
    NS + "CandyTile": {"elementType", "type"},
    NS + "SpecialCandyTile": {"elementType", "type"},
    NS + "SpecialBlockTile": {"elementType", "type", "marshmallowStep"},
    NS + "CollectableTile": {"elementType", "type"},
    NS + "HoleTile": {"elementType"},
}
GOAL_KINDS = {
    NS + "ReachScoreGoal": {"score"},
    NS + "CollectCandyGoal": {"candyType", "amount"},
    NS + "CollectElementGoal": {"elementType", "amount"},
    NS + "CollectSpecialBlockGoal": {"specialBlockType", "amount"},
    NS + "CollectCollectableGoal": {"collectableType", "amount"},
    NS + "DestroyAllChocolateGoal": {"completed"},
}
LEVEL_MEMBERS = {
    "id": int, "width": int, "height": int, "tiles": list, "limitType": str, "limit": int,
    "goals": list, "availableColors": list, "score1": int, "score2": int, "score3": int,
    "awardSpecialCandies": bool, "awardedSpecialCandyType": str, "collectableChance": int,
    "availableBoosters": dict,
}


def rng(a, b):
    return list(range(a, b + 1))


# The guide script's steps per level: ("swap", from, to, raised cells) - the hand moves
# from the first cell to the second, the player drags the piece of `from` onto `to`;
# ("tap2", cell, raised) - double tap; ("show", raised) - a tap on the guide layer.
# `width` is the board width the cell numbers imply; `syrup1` the syrup-1 layers the
# leaf step raises (children 2..15, so at least 16).
TUTORIAL = {
    1: {"width": 8, "steps": [("swap", 30, 29, [21, 29, 30, 37]),
                              ("swap", 26, 18, [17, 18, 19, 26])]},
    2: {"width": 6, "steps": [("swap", 27, 28, [22, 27, 28, 34, 40]),
                              ("swap", 40, 41, [40, 41]),
                              ("swap", 31, 37, [31, 36, 37, 38, 39]),
                              ("tap2", 37, [37])]},
    3: {"width": 7, "steps": [("swap", 14, 21, [14, 21, 22, 23, 28, 35]),
                              ("swap", 35, 28, [35, 28]),
                              ("swap", 38, 39, [32, 38, 39, 40, 41, 46]),
                              ("tap2", 46, [46])]},
    4: {"width": 6, "steps": [("swap", 32, 38, [32, 36, 37, 38, 39, 40]),
                              ("swap", 38, 44, [38, 44])]},
    6: {"width": 8, "syrup1": 16,
        "steps": [("show", rng(25, 30) + rng(33, 38) + rng(41, 46)),
                  ("swap", 37, 38, [30, 37, 38, 46])]},
    8: {"width": 8, "steps": [("show", rng(18, 21) + rng(26, 29) + rng(34, 37)
                                       + rng(42, 45) + rng(50, 53)),
                              ("swap", 5, 13, [5, 11, 12, 13, 19, 20, 21])]},
    11: {"width": 7, "steps": [("show", [3]), ("show", rng(42, 48))]},
    13: {"width": 7, "steps": [("show", [2, 4]), ("show", rng(56, 62))]},
}

MATCHABLE = ["Blue", "Green", "Orange", "Red", "Yellow"]


class Problems:
    def __init__(self, name):
        self.name = name
        self.errors = []
        self.notes = []
        self.warnings = []

    def err(self, msg):
        self.errors.append(msg)

    def warn(self, msg):
        """A designer's warning: printed, but the file still passes."""
        self.warnings.append(msg)

    def note(self, msg):
        self.notes.append(msg)


# ---------------------------------------------------------------- structure

def check_enum(p, where, value, names):
    if not isinstance(value, str):
        p.err(f"{where}: expected an enumeration name, got {value!r}")
        return False
    if value not in names:
        p.err(f"{where}: {value!r} is not one of {', '.join(names)}")
        return False
    return True


def check_int(p, where, value, lo=None, hi=None):
    if not isinstance(value, int) or isinstance(value, bool):
        p.err(f"{where}: expected an integer, got {value!r}")
        return False
    if lo is not None and value < lo or hi is not None and value > hi:
        p.err(f"{where}: {value} outside {lo}..{hi}")
        return False
    return True


def check_structure(p, lv):
    if not isinstance(lv, dict):
        p.err("top level is not an object")
        return False
    for key in lv:
        if key not in LEVEL_MEMBERS:
            p.err(f"unknown member {key!r}")
    ok = True
    for key, typ in LEVEL_MEMBERS.items():
        if key not in lv:
            p.err(f"missing member {key!r}")
            ok = False
        elif typ is int:
            ok &= check_int(p, key, lv[key])
        elif not isinstance(lv[key], typ) or (typ is int and isinstance(lv[key], bool)):
            p.err(f"{key}: expected {typ.__name__}")
            ok = False
    if not ok:
        return False
    w, h = lv["width"], lv["height"]
    ok &= check_int(p, "width", w, 1, 9)
    ok &= check_int(p, "height", h, 1, 9)
    if len(lv["tiles"]) != w * h:
        p.err(f"tiles: {len(lv['tiles'])} entries, width x height = {w * h}")
        ok = False
    for i, t in enumerate(lv["tiles"]):
        where = f"tiles[{i}] (x={i % w}, y={i // w})" if w > 0 else f"tiles[{i}]"
        if t is None:
            continue
        if not isinstance(t, dict):
            p.err(f"{where}: not an object or null")
            ok = False
            continue
        kind = t.get("$type")
        if kind not in TILE_KINDS:
            p.err(f"{where}: unknown $type {kind!r}")
            ok = False
            continue
        for key in t:
            if key != "$type" and key not in TILE_KINDS[kind]:
                p.err(f"{where}: member {key!r} does not belong to {kind}")
                ok = False
        if "elementType" in t:
            ok &= check_enum(p, where + ".elementType", t["elementType"], ELEMENT_TYPE)
        if kind in (None, NS + "HoleTile"):
            continue
        if "type" not in t:
            p.err(f"{where}: missing type")
            ok = False
            continue
        names = {NS + "CandyTile": CANDY_TYPE, NS + "SpecialCandyTile": SPECIAL_CANDY_TYPE,
                 NS + "SpecialBlockTile": SPECIAL_BLOCK_TYPE,
                 NS + "CollectableTile": COLLECTABLE_TYPE}[kind]
        ok &= check_enum(p, where + ".type", t["type"], names)
        if kind == NS + "SpecialBlockTile":
            step = t.get("marshmallowStep", 0)
            if check_int(p, where + ".marshmallowStep", step, 0, 2):
                if step and t["type"] != "Marshmallow":
                    p.err(f"{where}: marshmallowStep on a {t['type']}")
                    ok = False
            else:
                ok = False
    ok &= check_enum(p, "limitType", lv["limitType"], LIMIT_TYPE)
    ok &= check_enum(p, "awardedSpecialCandyType", lv["awardedSpecialCandyType"], AWARDED_TYPE)
    ok &= check_int(p, "collectableChance", lv["collectableChance"], 0, 100)
    for i, c in enumerate(lv["availableColors"]):
        ok &= check_enum(p, f"availableColors[{i}]", c, CANDY_COLOR)
    for k, v in lv["availableBoosters"].items():
        ok &= check_enum(p, "availableBoosters key", k, BOOSTER_TYPE)
        if not isinstance(v, bool):
            p.err(f"availableBoosters.{k}: expected true or false")
            ok = False
    for i, g in enumerate(lv["goals"]):
        where = f"goals[{i}]"
        if not isinstance(g, dict) or g.get("$type") not in GOAL_KINDS:
            p.err(f"{where}: unknown goal kind {g.get('$type') if isinstance(g, dict) else g!r}")
            ok = False
            continue
        fields = GOAL_KINDS[g["$type"]]
        for key in g:
            if key != "$type" and key not in fields:
                p.err(f"{where}: member {key!r} does not belong to {g['$type']}")
                ok = False
        for key in fields:
            if key not in g:
                p.err(f"{where}: missing {key}")
                ok = False
                continue
            v = g[key]
            if key in ("amount", "score"):
                ok &= check_int(p, f"{where}.{key}", v, 1)
            elif key == "candyType":
                ok &= check_enum(p, f"{where}.{key}", v, CANDY_COLOR)
            elif key == "elementType":
                ok &= check_enum(p, f"{where}.{key}", v, ELEMENT_TYPE)
            elif key == "specialBlockType":
                ok &= check_enum(p, f"{where}.{key}", v, SPECIAL_BLOCK_TYPE)
            elif key == "collectableType":
                ok &= check_enum(p, f"{where}.{key}", v, COLLECTABLE_TYPE)
            elif key == "completed" and v is not False:
                p.err(f"{where}: completed must start false")
                ok = False
    return ok


# ---------------------------------------------------------------- design rules

def kind_of(t):
    if t is None:
        return "empty"
    k = t.get("$type")
    return {None: "empty", NS + "CandyTile": "candy", NS + "SpecialCandyTile": "special",
            NS + "SpecialBlockTile": "block", NS + "CollectableTile": "coll",
            NS + "HoleTile": "hole"}[k]


def fixed_colour(t):
    """Colour of a candy placed with a fixed colour, else None."""
    if kind_of(t) == "candy" and t["type"] != "RandomCandy":
        c = t["type"][:-len("Candy")]
        return None if c == "Purple" else c
    return None


def check_design(p, lv, number):
    w, h, tiles = lv["width"], lv["height"], lv["tiles"]
    if lv["id"] != number:
        p.err(f"id {lv['id']} differs from the file number {number}")
    cols = lv["availableColors"]
    if len(set(cols)) != len(cols):
        p.err("availableColors lists a colour twice")
    if "Purple" in cols:
        p.err("availableColors holds Purple, which never matches")
    if len([c for c in cols if c in MATCHABLE]) < 3:
        p.err("fewer than 3 matchable colours")
    s1, s2, s3 = lv["score1"], lv["score2"], lv["score3"]
    if not 0 < s1 < s2 < s3:
        p.err(f"star scores must rise: {s1}, {s2}, {s3}")
    if lv["limit"] <= 0:
        p.err("limit must be positive")
    if not lv["goals"]:
        p.err("no goals")
    for k in ("Lollipop", "Switch", "ColorBomb"):
        if k not in lv["availableBoosters"]:
            p.err(f"availableBoosters lacks {k}")
    if lv["limitType"] == "Time" and lv["awardSpecialCandies"]:
        p.note("awardSpecialCandies has no effect on a time level")

    kinds = [kind_of(t) for t in tiles]
    elem = [(t or {}).get("elementType", "None") for t in tiles]
    if all(k == "hole" for k in kinds):
        p.err("the board is all holes")
    # Elements only where a piece can stand and be destroyed.
    for i, k in enumerate(kinds):
        if elem[i] != "None" and k in ("hole", "block", "coll"):
            p.err(f"cell {i}: {elem[i]} under a {k}, it could never be cleared")
    # An emptied cell right below a fixed block is refilled only by a slide from beside it
    # (slow, and never under a wall of blocks): keep unbreakable blocks on the bottom row
    # or on a stack of unbreakables / holes down to it.
    for i, t in enumerate(tiles):
        if kinds[i] == "block" and t["type"] == "Unbreakable":
            x, y = i % w, i // w
            for yy in range(y + 1, h):
                j = x + yy * w
                if not (kinds[j] == "hole" or (kinds[j] == "block" and tiles[j]["type"] == "Unbreakable")):
                    p.err(f"cell {i}: unbreakable block above the playable cell {j}")
                    break
    # No match of 3 among the candies placed with a fixed colour.
    for y in range(h):
        for x in range(w):
            c = fixed_colour(tiles[x + y * w])
            if c is None:
                continue
            if x + 2 < w and all(fixed_colour(tiles[x + d + y * w]) == c for d in (1, 2)):
                p.err(f"placed candies match at start: row {y}, x {x}..{x + 2} ({c})")
            if y + 2 < h and all(fixed_colour(tiles[x + (y + d) * w]) == c for d in (1, 2)):
                p.err(f"placed candies match at start: column {x}, y {y}..{y + 2} ({c})")
    # A random candy left of / above two placed candies of one colour is not kept
    # from matching them (the board only looks left and up), so forbid that.
    for y in range(h):
        for x in range(w):
            t = tiles[x + y * w]
            if kind_of(t) != "candy" or t["type"] != "RandomCandy":
                continue
            for dx, dy in ((1, 0), (0, 1)):
                a = (x + dx, y + dy)
                b = (x + 2 * dx, y + 2 * dy)
                if b[0] < w and b[1] < h:
                    ca = fixed_colour(tiles[a[0] + a[1] * w])
                    if ca and ca == fixed_colour(tiles[b[0] + b[1] * w]):
                        p.err(f"random candy at cell {x + y * w} may match the placed pair beside it")
    # Goals that the board can meet.
    count_elem = {e: elem.count(e) for e in ELEMENT_TYPE}
    blocks = {b: sum(1 for i, t in enumerate(tiles) if kinds[i] == "block" and t["type"] == b)
              for b in SPECIAL_BLOCK_TYPE}
    placed_coll = {c: sum(1 for i, t in enumerate(tiles) if kinds[i] == "coll" and t["type"] == c)
                   for c in COLLECTABLE_TYPE}
    owed = {c: 0 for c in COLLECTABLE_TYPE}
    for g in lv["goals"]:
        k = g["$type"][len(NS):]
        if k == "ReachScoreGoal" and g["score"] > s3:
            p.err("the score goal lies above the third star")
        elif k == "CollectCandyGoal" and g["candyType"] not in cols:
            p.err(f"goal asks for {g['candyType']} candies, which are not in play")
        elif k == "CollectElementGoal":
            e = g["elementType"]
            have = count_elem[e] + (count_elem["Syrup2"] if e == "Syrup1" else 0)
            if e == "None" or g["amount"] > have:
                p.err(f"goal asks for {g['amount']} {e}, the board holds {have}")
        elif k == "CollectSpecialBlockGoal":
            b = g["specialBlockType"]
            if b == "Unbreakable":
                p.err("unbreakable blocks can not be collected")
            elif b == "Marshmallow" and g["amount"] > blocks[b]:
                p.err(f"goal asks for {g['amount']} marshmallows, the board holds {blocks[b]}")
            elif b == "Chocolate" and not 0 < g["amount"] <= blocks[b]:
                # a quick player leaves no time to spread: count only what is placed
                p.err(f"goal asks for {g['amount']} chocolates, the board holds {blocks[b]}")
        elif k == "CollectCollectableGoal":
            owed[g["collectableType"]] += g["amount"]
        elif k == "DestroyAllChocolateGoal" and blocks["Chocolate"] == 0:
            p.err("destroy-all-chocolate goal without chocolate")
    for c in COLLECTABLE_TYPE:
        if placed_coll[c] > owed[c]:
            p.err(f"{placed_coll[c]} {c} placed, but goals ask for {owed[c]}")
        if owed[c] > placed_coll[c] and lv["collectableChance"] <= 0:
            p.err(f"{c} owed but collectableChance is 0")
    check_stuck(p, lv, kinds, elem)


def has_move_shape(w, h, open_cells, swappable):
    """True when some swap of two neighbouring swappable cells can line up three open cells
    (colours left free): a line of three open cells with an open, swappable cell beside one of
    its swappable cells, off the line."""
    def is_open(x, y):
        return 0 <= x < w and 0 <= y < h and open_cells[x + y * w]

    for y in range(h):
        for x in range(w):
            for dx, dy in ((1, 0), (0, 1)):
                line = [(x + k * dx, y + k * dy) for k in range(3)]
                if not all(is_open(cx, cy) for cx, cy in line):
                    continue
                for cx, cy in line:
                    if not swappable[cx + cy * w]:
                        continue
                    for nx, ny in ((cx - 1, cy), (cx + 1, cy), (cx, cy - 1), (cx, cy + 1)):
                        if (nx, ny) not in line and is_open(nx, ny) and swappable[nx + ny * w]:
                            return True
    return False


def check_stuck(p, lv, kinds, elem):
    """A board with no possible move is reshuffled a few times and then ends the attempt as
    stuck. Warn where the layout can get there whatever the colours: holes, unbreakable blocks
    and ice leave no swap that could make a match, or chocolate, left to spread, walls in
    every such swap within the level's limit."""
    w, h, tiles = lv["width"], lv["height"], lv["tiles"]
    n = w * h
    # Cells a candy can ever stand on (marshmallows and chocolate can be cleared).
    open_cells = [kinds[i] != "hole" and not (kinds[i] == "block" and tiles[i]["type"] == "Unbreakable")
                  for i in range(n)]
    swappable = [open_cells[i] and elem[i] != "Ice" for i in range(n)]
    if not has_move_shape(w, h, open_cells, swappable):
        p.warn("no swap can ever make a match on this layout: every game ends as a stuck board")
        return
    chocolate = [kinds[i] == "block" and tiles[i]["type"] == "Chocolate" for i in range(n)]
    if not any(chocolate):
        return
    # Worst case: the chocolate takes every open cell it can reach through open cells, which
    # takes one move per cell (a time level allows at most one move per second).
    reach = list(chocolate)
    todo = [i for i in range(n) if chocolate[i]]
    while todo:
        i = todo.pop()
        x, y = i % w, i // w
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            j = nx + ny * w
            if 0 <= nx < w and 0 <= ny < h and open_cells[j] and not reach[j]:
                reach[j] = True
                todo.append(j)
    taken = sum(1 for i in range(n) if reach[i] and not chocolate[i])
    if taken > lv["limit"]:
        return
    left = [open_cells[i] and not reach[i] for i in range(n)]
    if not has_move_shape(w, h, left, [left[i] and swappable[i] for i in range(n)]):
        p.warn("chocolate left to spread can wall in every possible swap: the board may end stuck "
               "(keep a chocolate-free area with room for a match, or make the chocolate easy to reach)")


# ---------------------------------------------------------------- board model

class Piece:
    __slots__ = ("k", "c", "d", "bt", "step")

    def __init__(self, k, c=None, d=None, bt=None, step=0):
        self.k, self.c, self.d, self.bt, self.step = k, c, d, bt, step

    def is_candy(self):          # Candy incl. striped and wrapped
        return self.k in ("candy", "striped", "wrapped")

    def __repr__(self):
        if self.k == "candy":
            return self.c or "?"
        if self.k == "striped":
            return "striped-" + self.d
        return self.k if self.k != "block" else self.bt


class Model:
    """The board rules that matter for the taught moves."""

    def __init__(self, lv, refill):
        self.w, self.h = lv["width"], lv["height"]
        self.holes = [kind_of(t) == "hole" for t in lv["tiles"]]
        self.elem = [(t or {}).get("elementType", "None") for t in lv["tiles"]]
        self.cells = []
        for t in lv["tiles"]:
            k = kind_of(t)
            if k == "candy":
                self.cells.append(Piece("candy", fixed_colour(t) if t["type"] != "RandomCandy" else None))
            elif k == "special":
                v = SPECIAL_CANDY_TYPE.index(t["type"])
                self.cells.append(Piece("bomb") if v == 18 else
                                  Piece("wrapped") if v >= 12 else
                                  Piece("striped", d="V" if v >= 6 else "H"))
            elif k == "block":
                self.cells.append(Piece("block", bt=t["type"], step=t.get("marshmallowStep", 0)))
            elif k == "coll":
                self.cells.append(Piece("coll"))
            else:
                self.cells.append(None)
        self.refill = refill
        self.live_bombs = set()
        self.last_sel = self.last_other = None
        self.events = []

    # grid helpers
    def at(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.cells[x + y * self.w]
        return None

    def xy(self, i):
        return i % self.w, i // self.w

    def same(self, p, c):
        return c is not None and c != "Purple" and p is not None and p.is_candy() and p.c == c

    def fixed(self, p):
        return p is not None and p.k == "block"

    def has_match(self, x, y):
        p = self.at(x, y)
        if p is None or not p.is_candy() or p.c is None:
            return False
        for dx, dy in ((1, 0), (0, 1)):
            n = 1
            for s in (1, -1):
                k = 1
                while self.same(self.at(x + s * k * dx, y + s * k * dy), p.c):
                    n += 1
                    k += 1
            if n >= 3:
                return True
        return False

    # matches
    def runs(self, horizontal):
        out = []
        outer, inner = (self.h, self.w) if horizontal else (self.w, self.h)
        for a in range(outer):
            b = 0
            while b < inner - 2:
                cell = (lambda i: (i, a)) if horizontal else (lambda i: (a, i))
                p = self.at(*cell(b))
                if p is not None and p.is_candy() and p.c and all(self.same(self.at(*cell(b + d)), p.c) for d in (1, 2)):
                    m = [cell(b)]
                    e = b + 1
                    while e < inner and self.same(self.at(*cell(e)), p.c):
                        m.append(cell(e))
                        e += 1
                    out.append(("H" if horizontal else "V", m))
                    b = e
                else:
                    b += 1
        return out

    T_SHAPES = [([(1, 0), (2, 0), (0, -1), (0, 1)], [((2, 0), (1, 0)), ((0, -1), (0, -1)), ((0, 1), (0, 1))]),
                ([(1, 0), (2, 0), (2, -1), (2, 1)], [((0, 0), (-1, 0)), ((2, -1), (0, -1)), ((2, 1), (0, 1))]),
                ([(-1, 0), (1, 0), (0, -1), (0, -2)], [((-1, 0), (-1, 0)), ((1, 0), (1, 0)), ((0, -2), (0, -1))]),
                ([(-1, 0), (1, 0), (0, 1), (0, 2)], [((-1, 0), (-1, 0)), ((1, 0), (1, 0)), ((0, 2), (0, 1))])]
    L_SHAPES = [([(1, 0), (2, 0), (0, 1), (0, 2)], [((2, 0), (1, 0)), ((0, 2), (0, 1))]),
                ([(1, 0), (2, 0), (0, -1), (0, -2)], [((2, 0), (1, 0)), ((0, -2), (0, -1))]),
                ([(-1, 0), (-2, 0), (0, 1), (0, 2)], [((-2, 0), (-1, 0)), ((0, 2), (0, 1))]),
                ([(-1, 0), (-2, 0), (0, -1), (0, -2)], [((-2, 0), (-1, 0)), ((0, -2), (0, -1))])]

    def shaped(self, shapes, name):
        out = []
        for y in range(self.h):
            for x in range(self.w):
                p = self.at(x, y)
                if p is None or not p.is_candy() or not p.c:
                    continue
                for offs, arms in shapes:
                    cells = [(x + dx, y + dy) for dx, dy in offs]
                    if not all(self.same(self.at(*c), p.c) for c in cells):
                        continue
                    m = [(x, y)] + cells
                    for (sx, sy), (dx, dy) in arms:
                        cx, cy = x + sx + dx, y + sy + dy
                        while self.same(self.at(cx, cy), p.c):
                            m.append((cx, cy))
                            cx, cy = cx + dx, cy + dy
                    out.append((name, m))
        return out

    def choose(self):
        t, l = self.shaped(self.T_SHAPES, "T"), self.shaped(self.L_SHAPES, "L")
        hz, vt = self.runs(True), self.runs(False)

        def free(ms, taken):
            used = {c for _, m in taken for c in m}
            return [m for m in ms if not used & set(m[1])]
        if t:
            return t + free(hz, t) + free(vt, t)
        if l:
            return l + free(hz, l) + free(vt, l)
        if hz:
            return hz + free(vt, hz)
        return vt

    # explosions
    def own(self, i):
        p = self.cells[i]
        x, y = self.xy(i)
        if p.k == "striped":
            return [c + y * self.w for c in range(self.w)] if p.d == "H" else [x + r * self.w for r in range(self.h)]
        if p.k == "wrapped":
            return [(x + dx) + (y + dy) * self.w for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                    if 0 <= x + dx < self.w and 0 <= y + dy < self.h]
        if p.k == "bomb":
            best, bc = 0, None
            for c in MATCHABLE:
                n = sum(1 for q in self.cells if q is not None and q.is_candy() and q.c == c)
                if n > best:
                    best, bc = n, c
            return [j for j in range(len(self.cells)) if self.cells[j] is not None
                    and self.cells[j].is_candy() and self.cells[j].c == bc and bc] + [i]
        if p.k in ("candy", "block", "coll"):
            return [i] if p.k == "candy" else []
        return [i]

    def explode(self, origin, special):
        if self.cells[origin] is None:
            return
        if self.cells[origin].k == "bomb":
            special = False
        done = []
        todo = [origin]
        while todo:
            i = todo.pop(0)
            if i in done or self.cells[i] is None:
                continue
            done.append(i)
            for j in self.own(i):
                q = self.cells[j]
                if q is None or j in done or (q.k == "block" and q.bt == "Unbreakable"):
                    continue
                if q.k == "bomb" and j != i:
                    # a bomb reached again while it is going off is not set off twice
                    if j not in self.live_bombs:
                        self.live_bombs.add(j)
                        self.explode(j, True)
                        self.live_bombs.discard(j)
                    continue
                todo.append(j)
        kill = [i for i in sorted(done) if self.cells[i] is not None and self.cells[i].k != "coll"
                and not (self.cells[i].k == "block" and self.cells[i].bt == "Unbreakable")]
        for i in kill:
            p = self.cells[i]
            if p.k == "block" and p.bt == "Marshmallow" and p.step > 0:
                p.step -= 1
                continue
            self.hit_element(i)
            self.cells[i] = None
        for i in kill:
            self.hit_blocks(i, special)

    def hit_element(self, i):
        e = self.elem[i]
        if e == "Syrup2":
            self.elem[i] = "Syrup1"
        elif e != "None":
            self.elem[i] = "None"

    def hit_blocks(self, i, special):
        x, y = self.xy(i)
        for dx, dy in ((-1, 0), (1, 0), (0, 1), (0, -1)):
            q = self.at(x + dx, y + dy)
            if q is None or q.k != "block" or q.bt == "Unbreakable" or (q.bt == "Marshmallow" and special):
                continue
            if q.bt == "Marshmallow" and q.step > 0:
                q.step -= 1
            else:
                self.cells[(x + dx) + (y + dy) * self.w] = None

    def handle_matches(self, player, r):
        ms = self.choose()
        if not ms:
            return False
        for kind, m in ms:
            idx = [x + y * self.w for x, y in m]
            rnd = idx[r.randrange(len(idx))]
            for i in idx:
                self.explode(i, False)
            n = len(idx)
            make = None
            if n == 4:
                make = Piece("striped", d="H" if m[0][0] == m[1][0] else "V")
            elif n >= 5:
                make = Piece("wrapped") if kind in ("T", "L") else Piece("bomb")
            if make:
                where = rnd
                if player:
                    where = (self.last_sel if self.last_sel in idx else
                             self.last_other if self.last_other in idx else None)
                if where is not None:
                    self.cells[where] = make
                    self.events.append(f"{make!r} made at cell {where}")
        self.gravity()
        return True

    # gravity
    def path_end(self, ox, oy):
        x, y = ox, oy
        moved = False
        while True:
            r = None
            for yy in range(y + 1, self.h):
                j = x + yy * self.w
                if self.fixed(self.cells[j]):
                    break
                if self.cells[j] is None and not self.holes[j]:
                    r = yy
            if r is not None:
                y, moved = r, True
            slid = False
            for sx in (-1, 1):
                nx = x + sx

                def empty(cx, cy):
                    return not (0 <= cx < self.w and 0 <= cy < self.h) or self.cells[cx + cy * self.w] is None
                below = self.at(x, y + 1) if y + 1 < self.h else None
                if (0 <= nx < self.w and y + 1 < self.h and self.fixed(self.at(nx, y - 1))
                        and empty(nx, y) and empty(nx, y + 1) and not self.holes[nx + (y + 1) * self.w]
                        and below is not None):
                    x, y, moved, slid = nx, y + 1, True, True
                    break
            if not slid:
                return (x, y) if moved else None

    def gravity(self):
        for x in range(self.w):
            for y in range(self.h - 1, -1, -1):
                p = self.at(x, y)
                if p is None or self.fixed(p):
                    continue
                end = self.path_end(x, y)
                if end:
                    self.cells[x + y * self.w] = None
                    self.cells[end[0] + end[1] * self.w] = p
        while True:
            any_fill = False
            for x in range(self.w):
                for y in range(self.h):
                    j = x + y * self.w
                    if self.fixed(self.cells[j]):
                        break
                    if self.cells[j] is None and not self.holes[j]:
                        end = self.path_end(x, 0) or (x, 0)
                        self.cells[end[0] + end[1] * self.w] = self.refill()
                        any_fill = True
                        break
            if not any_fill:
                return

    def settle(self, r):
        while self.handle_matches(False, r):
            self.events.append("cascade")

    # player actions
    def swap(self, frm, to, r):
        """Drag the piece of `frm` onto `to`. Returns (ok, why)."""
        a, b = self.cells[to], self.cells[frm]         # tileA = target, tileB = dragged
        (fx, fy), (tx, ty) = self.xy(frm), self.xy(to)
        if abs(fx - tx) + abs(fy - ty) != 1:
            return False, "not orthogonal neighbours"
        if a is None or b is None:
            return False, "a cell of the pair is empty"
        if "Ice" in (self.elem[frm], self.elem[to]):
            return False, "a cell of the pair is under ice"
        if a.k == "block" or b.k == "block":
            return False, "a cell of the pair holds a special block"
        specials = ("striped", "wrapped", "bomb")
        combo = None
        if a.k in specials and b.k in specials:
            combo = "two specials"
        elif "bomb" in (a.k, b.k) and (a.is_candy() or b.is_candy()):
            combo = "colour bomb with candy"
        elif (a.k in ("striped", "wrapped") and b.k == "candy") or (b.k in ("striped", "wrapped") and a.k == "candy"):
            combo = f"{'striped' if 'striped' in (a.k, b.k) else 'wrapped'} candy with candy"
        self.cells[to], self.cells[frm] = b, a
        self.last_sel, self.last_other = to, frm
        if combo:
            if combo == "two specials":
                return False, "two specials: not modelled"
            if combo == "colour bomb with candy":
                cand = a if a.k == "candy" else b
                self.cells[to] = self.cells[frm] = None
                if cand.c:
                    for j in range(len(self.cells) - 1, -1, -1):
                        q = self.cells[j]
                        if q is not None and q.is_candy() and q.c == cand.c:
                            self.explode(j, False)
            else:
                sp = to if self.cells[to].k in ("striped", "wrapped") else frm
                self.explode(sp, True)
            self.gravity()
            self.settle(r)
            return True, combo
        if not (self.has_match(tx, ty) or self.has_match(fx, fy)):
            self.cells[to], self.cells[frm] = a, b
            return False, "the swap makes no match with the placed candies"
        self.handle_matches(True, r)
        self.settle(r)
        return True, "match"

    def double_tap(self, i, r):
        p = self.cells[i]
        if p is None or p.k not in ("striped", "wrapped"):
            return False, f"cell {i} holds {p!r}, not a striped or wrapped candy"
        if self.elem[i] == "Ice":
            return False, "the cell is under ice"
        self.explode(i, True)
        self.gravity()
        self.settle(r)
        return True, f"{p!r} set off"


def describe(model, cells):
    return ", ".join(f"{i}={model.cells[i]!r}" if i < len(model.cells) else f"{i}=outside" for i in cells)


def play_tutorial(lv, script, r, random_refill):
    """Replays the guide script. Returns (problems, log lines)."""
    cols = [c for c in lv["availableColors"] if c in MATCHABLE]
    refill = (lambda: Piece("candy", r.choice(cols))) if random_refill else (lambda: Piece("candy", None))
    m = Model(lv, refill)
    probs, log = [], []
    for n, step in enumerate(script["steps"], 1):
        kind = step[0]
        raised = step[-1]
        bad = [i for i in raised if i >= len(m.cells) or m.cells[i] is None]
        if bad:
            probs.append(f"step {n}: raised cells without a piece: {bad}")
            break
        if kind == "show":
            log.append(f"step {n} tap: raised cells all hold pieces")
            continue
        if kind == "swap":
            frm, to = step[1], step[2]
            before = describe(m, [frm, to])
            m.events = []
            ok, why = m.swap(frm, to, r)
            if not ok:
                probs.append(f"step {n}: swap {frm} -> {to} ({before}): {why}")
                break
            log.append(f"step {n} swap {frm} -> {to} ({before}): {why}"
                       + (f"; {'; '.join(m.events)}" if m.events else ""))
        elif kind == "tap2":
            before = describe(m, [step[1]])
            ok, why = m.double_tap(step[1], r)
            if not ok:
                probs.append(f"step {n}: double tap: {why}")
                break
            log.append(f"step {n} double tap {step[1]} ({before}): {why}")
    return probs, log


def check_tutorial(p, lv, number, trials, verbose):
    script = TUTORIAL.get(number)
    if not script:
        return
    if lv["width"] != script["width"]:
        p.err(f"tutorial level: width {lv['width']}, the guide cells need {script['width']}")
        return
    if "syrup1" in script:
        n = sum(1 for t in lv["tiles"] if (t or {}).get("elementType") == "Syrup1")
        if n < script["syrup1"]:
            p.err(f"tutorial level: {n} syrup-1 cells, the guide raises {script['syrup1']}")
    # taught cells must hold placed candies, not random ones
    for step in script["steps"]:
        if step[0] == "swap":
            for i in step[1:3]:
                t = lv["tiles"][i] if i < len(lv["tiles"]) else None
                if kind_of(t) == "candy" and t["type"] == "RandomCandy":
                    p.err(f"tutorial swap cell {i} holds a random candy")
    probs, log = play_tutorial(lv, script, random.Random(number), False)
    for e in probs:
        p.err("tutorial " + e)
    if verbose:
        for line in log:
            p.note(line)
    if trials and not probs:
        r = random.Random(1000 + number)
        good = sum(1 for _ in range(trials) if not play_tutorial(lv, script, r, True)[0])
        p.note(f"tutorial with random refills: {good}/{trials} runs go through")


def no_duplicates(pairs):
    seen = {}
    for k, v in pairs:
        if k in seen:
            raise ValueError(f"member {k!r} given twice")
        seen[k] = v
    return seen


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("levels", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                "..", "content", "Levels"),
                    help="folder with 1.json ... N.json (default: content/Levels)")
    ap.add_argument("--count", type=int, default=50, help="number of level files expected (default 50)")
    ap.add_argument("--trials", type=int, default=0,
                    help="also replay each tutorial N times with random refills")
    ap.add_argument("-v", "--verbose", action="store_true", help="print the tutorial replay and notes")
    args = ap.parse_args()

    failed = 0
    for n in range(1, args.count + 1):
        path = os.path.join(args.levels, f"{n}.json")
        p = Problems(f"{n}.json")
        try:
            with open(path, encoding="utf-8") as f:
                lv = json.load(f, object_pairs_hook=no_duplicates)
        except (OSError, ValueError) as e:
            p.err(f"can not read: {e}")
            lv = None
        if lv is not None and check_structure(p, lv):
            check_design(p, lv, n)
            if not p.errors:
                check_tutorial(p, lv, n, args.trials, args.verbose)
        status = "ok" if not p.errors else "FAIL"
        if p.errors:
            failed += 1
        if p.errors or p.warnings or args.verbose or (p.notes and args.trials):
            print(f"{p.name}: {status}")
            for e in p.errors:
                print(f"  error: {e}")
            for e in p.warnings:
                print(f"  warning: {e}")
            for e in p.notes:
                if args.verbose or "random refills" in e:
                    print(f"  {e}")
    print(f"{args.count - failed} of {args.count} level files pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
