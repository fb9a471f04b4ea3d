#!/usr/bin/env python3
"""Star thresholds from the level checker's bot games.

Reads the table of `tools/brightvale-levels --json` and changes only the thresholds of levels
that break one of these rules:
  * the typical winner earns a star: when the median score is below score1, score1 becomes the
    10th percentile of the won games' scores;
  * three stars are not the norm: when the median score reaches score3, score3 becomes the 75th
    percentile (at least the median + 100);
  * three stars are not out of reach: when score3 is above 1.25 x the 90th percentile, it
    becomes the 90th percentile;
  * score1 < score2 < score3 (score2 halfway when the order breaks).
Thresholds are rounded to 100. Only what breaks a rule changes; everything else in the level
file stays byte for byte. Prints the changes; with --write, edits content/Levels/<n>.json.

  tools/brightvale-levels -k 40 --json > /tmp/levels.json
  tools/levels/suggest-stars.py /tmp/levels.json [--write]
"""
import argparse
import json
import math
import os
import re
import sys


def down(v):
    return int(math.floor(v / 100.0)) * 100


def up(v):
    return int(math.ceil(v / 100.0)) * 100


def propose(row):
    s1, s2, s3 = row["score1"], row["score2"], row["score3"]
    if row["wins"] == 0 or row["load_error"]:
        return s1, s2, s3
    won_p10 = row["won_score_p10"]
    if row["median_score"] < s1:
        s1 = max(100, down(won_p10))
    if s3 <= row["median_score"]:
        s3 = up(max(row["score_p75"], row["median_score"] + 1))
    if s3 > 1.25 * row["score_p90"]:
        s3 = max(down(row["score_p90"]), up(row["median_score"] + 1))
    if s3 <= s1 + 100:
        s3 = s1 + 200
    if not (s1 < s2 < s3):
        s2 = int(round((s1 + s3) / 200.0)) * 100
        if not (s1 < s2 < s3):
            s2 = s1 + 100
    return s1, s2, s3


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("table", help="JSON table written by brightvale-levels --json")
    ap.add_argument("--levels-dir", default=os.path.join(os.path.dirname(__file__), "..", "..", "content", "Levels"))
    ap.add_argument("--write", action="store_true", help="edit the level files")
    args = ap.parse_args()
    try:
        rows = json.load(open(args.table))
    except (OSError, ValueError) as e:
        print(f"suggest-stars: cannot read {args.table}: {e}", file=sys.stderr)
        return 2
    changed = 0
    for row in rows:
        old = (row["score1"], row["score2"], row["score3"])
        new = propose(row)
        if new == old:
            continue
        changed += 1
        print(f"level {row['level']}: {old[0]}/{old[1]}/{old[2]} -> {new[0]}/{new[1]}/{new[2]} "
              f"(won p10 {row['won_score_p10']:.0f}, median {row['median_score']:.0f}, "
              f"p75 {row['score_p75']:.0f}, p90 {row['score_p90']:.0f})")
        if args.write:
            path = os.path.join(args.levels_dir, f"{row['level']}.json")
            text = open(path).read()
            for i, value in enumerate(new, 1):
                text, n = re.subn(r'("score%d"\s*:\s*)-?\d+' % i, r"\g<1>%d" % value, text, count=1)
                if n != 1:
                    print(f"suggest-stars: {path} has no score{i}", file=sys.stderr)
                    return 2
            open(path, "w").write(text)
    print(f"{changed} level(s) {'changed' if args.write else 'to change'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
