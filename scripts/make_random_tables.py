#!/usr/bin/env python3
"""Makes assets/terrain/random_tables.json, the five fixed number streams behind the hills.

The game never makes these numbers at run time: it reads the committed file, so every run of a
level, on every device, has the same hills. This script was run once to choose the values and is
kept so the choice can be checked and repeated.

Each table holds two-decimal fractions from 0.00 to 1.00: table 1 has 487 entries, tables 2 to 5
have 486. Every table opens with four zeros (a calm start at the rules' minimum spacing and
height) followed by a fixed opening of eight values per table (OPENINGS below). The remaining
entries are uniform over the 101 values 0.00, 0.01, ..., 1.00, drawn from Python's Mersenne
Twister seeded with SEED + table number; Python guarantees random.random() gives the same sequence
for the same integer seed on every version, so the output is byte-for-byte reproducible.

Usage:
    scripts/make_random_tables.py            # (re)write the file
    scripts/make_random_tables.py --check    # exit 1 if the committed file differs
    scripts/make_random_tables.py --out PATH # write elsewhere
Changing SEED or OPENINGS changes the hills of every level: do it only on purpose.
"""
import argparse
import os
import random
import sys
import tempfile

SEED = 60917
LENGTHS = {1: 487, 2: 486, 3: 486, 4: 486, 5: 486}
LEADING_ZEROS = 4
OPENINGS = {
    1: [0.65, 0.48, 0.93, 0.40, 0.14, 0.60, 0.54, 0.72],
    2: [0.48, 0.93, 0.40, 0.14, 0.60, 0.54, 0.72, 0.48],
    3: [0.31, 0.49, 0.15, 0.29, 0.90, 0.22, 0.17, 0.31],
    4: [0.67, 0.72, 0.14, 1.00, 0.40, 0.69, 0.78, 0.89],
    5: [0.78, 0.75, 0.98, 0.29, 0.49, 0.72, 0.91, 0.69],
}
PER_LINE = 20

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(REPO, "assets", "terrain", "random_tables.json")


def hundredths(n):
    """The table as whole hundredths (0..100), so no float rounding enters the choice."""
    rng = random.Random(SEED + n)
    values = [0] * LEADING_ZEROS + [round(v * 100) for v in OPENINGS[n]]
    while len(values) < LENGTHS[n]:
        values.append(min(100, int(rng.random() * 101)))
    return values


def fmt(h):
    return "%d.%02d" % (h // 100, h % 100)


def render():
    lines = ["{"]
    lines.append('  "about": "Fixed terrain number streams, one per level. Made by '
                 'scripts/make_random_tables.py (seed %d); do not edit by hand.",' % SEED)
    lines.append('  "seed": %d,' % SEED)
    for n in range(1, 6):
        vals = [fmt(h) for h in hundredths(n)]
        rows = [", ".join(vals[i:i + PER_LINE]) for i in range(0, len(vals), PER_LINE)]
        body = ",\n    ".join(rows)
        comma = "," if n < 5 else ""
        lines.append('  "randomFloat01Map%d": [\n    %s\n  ]%s' % (n, body, comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


def write_atomic(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=".random_tables.", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--check", action="store_true", help="compare with the file instead of writing it")
    args = ap.parse_args()
    text = render()
    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                same = f.read() == text
        except OSError as e:
            print("%s: cannot be read: %s" % (args.out, e), file=sys.stderr)
            return 1
        print("%s: %s" % (args.out, "matches" if same else "DIFFERS from the seeded tables"))
        return 0 if same else 1
    write_atomic(args.out, text)
    print("wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
