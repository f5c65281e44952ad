#!/usr/bin/env python3
"""Markdown tables for the balance report from a sweep's runs.csv (and purchases.csv).

    tools/balance/tables.py build/balance > tables.md
"""
import collections
import csv
import statistics
import sys
from pathlib import Path

POLICIES = ["hold-gas", "casual", "skilled"]
LEVELS = [1, 2, 3, 4, 5]
VEHICLES = list(range(1, 9))


def load(folder):
    rows = []
    with open(Path(folder) / "runs.csv") as f:
        for r in csv.DictReader(f):
            r["level"] = int(r["level"])
            r["vehicle"] = int(r["vehicle"])
            for k in ("distance", "air_s", "longest_air_s", "first_jump_at"):
                r[k] = float(r[k])
            r["coins"] = int(r["coins"])
            r["flips"] = int(r["flips"])
            rows.append(r)
    return rows


def pick(rows, **want):
    return [r for r in rows if all(r[k] == v for k, v in want.items())]


def median(rs, key="distance"):
    return statistics.median(r[key] for r in rs) if rs else float("nan")


def table(head, lines):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(str(c) for c in line) + " |" for line in lines]
    return "\n".join(out) + "\n"


def main(folder):
    rows = load(folder)
    out = []

    out.append("### Held throttle, every new vehicle, every level: share of seeds past 150 m (median)\n")
    lines, lowest = [], 1.0
    for v in VEHICLES:
        line = [v]
        for lv in LEVELS:
            rs = pick(rows, policy="hold-gas", level=lv, vehicle=v, upgrades="new")
            share = sum(r["distance"] >= 150 for r in rs) / max(1, len(rs))
            lowest = min(lowest, share)
            line.append(f"{share:.0%} ({median(rs):.0f} m)")
        lines.append(line)
    out.append(table(["vehicle"] + [f"level {lv}" for lv in LEVELS], lines))
    out.append(f"\nLowest share: {lowest:.0%} (target: at least 90%).\n")

    for title, filt in [
        ("Median distance (m), vehicle 1, new", dict(vehicle=1, upgrades="new")),
        ("Median distance (m), every vehicle, new", dict(upgrades="new")),
        ("Median distance (m), every vehicle, full", dict(upgrades="full")),
    ]:
        out.append(f"\n### {title}\n")
        lines = [[p] + [f"{median(pick(rows, policy=p, level=lv, **filt)):.0f}" for lv in LEVELS] for p in POLICIES]
        out.append(table(["policy"] + [f"level {lv}" for lv in LEVELS], lines))

    out.append("\n### Casual, vehicle 1, new: how far the runs go (m)\n")
    lines = []
    for lv in LEVELS:
        d = sorted(r["distance"] for r in pick(rows, policy="casual", level=lv, vehicle=1, upgrades="new"))
        if not d:
            continue
        q = statistics.quantiles(d, n=10) if len(d) > 1 else [d[0]] * 9
        lines.append([lv, f"{d[0]:.0f}", f"{q[0]:.0f}", f"{q[2]:.0f}", f"{statistics.median(d):.0f}", f"{q[6]:.0f}",
                      f"{q[8]:.0f}", f"{d[-1]:.0f}"])
    out.append(table(["level", "shortest", "p10", "p30", "median", "p70", "p90", "longest"], lines))

    out.append("\n### Skilled median / casual median, new vehicles\n")
    lines, worst, over = [], 0.0, []
    cells = 0
    for v in VEHICLES:
        line = [v]
        for lv in LEVELS:
            c = median(pick(rows, policy="casual", level=lv, vehicle=v, upgrades="new"))
            s = median(pick(rows, policy="skilled", level=lv, vehicle=v, upgrades="new"))
            line.append(f"{s / c:.2f}")
        lines.append(line)
    ratios = []
    for v in VEHICLES:
        for lv in LEVELS:
            for u in ("new", "half", "full"):
                c = median(pick(rows, policy="casual", level=lv, vehicle=v, upgrades=u))
                s = median(pick(rows, policy="skilled", level=lv, vehicle=v, upgrades=u))
                if c == c and s == s:
                    cells += 1
                    ratios.append(s / c)
                    worst = max(worst, s / c)
                    if s / c > 4:
                        over.append(f"level {lv} vehicle {v} {u} {s / c:.1f}")
    out.append(table(["vehicle"] + [f"level {lv}" for lv in LEVELS], lines))
    out.append(f"\nOver all {cells} vehicle × level × upgrade cells: median ratio {statistics.median(ratios):.2f}, "
               f"largest {worst:.2f}; above 4: {', '.join(over) if over else 'none'}.\n")

    out.append("\n### Upgrades: casual median by upgrade state, level 1 (m)\n")
    lines = []
    for v in VEHICLES:
        m = [median(pick(rows, policy="casual", level=1, vehicle=v, upgrades=u)) for u in ("new", "half", "full")]
        lines.append([v, 1] + [f"{x:.0f}" for x in m] + [f"{m[2] / m[0]:.2f}"])
    out.append(table(["vehicle", "level", "new", "half", "full", "full / new"], lines))

    out.append("\n### Air and flips, casual\n")
    lines = []
    for lv in LEVELS:
        v1 = pick(rows, policy="casual", level=lv, vehicle=1, upgrades="new")
        allc = pick(rows, policy="casual", level=lv)
        air = 1000 * sum(r["air_s"] for r in v1) / max(1.0, sum(max(1.0, r["distance"]) for r in v1))
        jump = sum(0 <= r["first_jump_at"] < 500 for r in v1)
        longest = max((r["longest_air_s"] for r in v1), default=0)
        flips = 1000 * sum(r["flips"] for r in allc) / max(1.0, sum(r["distance"] for r in allc))
        lines.append([lv, f"{air:.1f}", f"{jump} of {len(v1)}", f"{longest:.2f}", f"{flips:.2f}"])
    out.append(table(["level", "vehicle 1 new: air s / 1000 m", "jump > 1 s before 500 m (vehicle 1 new)",
                      "longest jump, vehicle 1 new (s)", "flips / 1000 m (all casual runs)"], lines))

    out.append("\n### Flips per 1 000 m by policy and level (every vehicle and upgrade state)\n")
    lines = []
    for p in POLICIES:
        line = [p]
        for lv in LEVELS:
            rs = pick(rows, policy=p, level=lv)
            line.append(f"{1000 * sum(r['flips'] for r in rs) / max(1.0, sum(r['distance'] for r in rs)):.2f}")
        lines.append(line)
    out.append(table(["policy"] + [f"level {lv}" for lv in LEVELS], lines))

    out.append("\n### How runs end (every vehicle, level and upgrade state)\n")
    lines = []
    for p in POLICIES:
        c = collections.Counter(r["end"] for r in pick(rows, policy=p))
        lines.append([p, c["fuel"], c["crash"], c["bigfall"], c["timecap"]])
    out.append(table(["policy", "fuel", "crash", "big fall", "stopped at the 15-minute cap"], lines))

    out.append("\n### Coins per run (median), casual, new\n")
    lines = [[v] + [f"{median(pick(rows, policy='casual', level=lv, vehicle=v, upgrades='new'), 'coins'):.0f}"
                    for lv in LEVELS] for v in VEHICLES]
    out.append(table(["vehicle"] + [f"level {lv}" for lv in LEVELS], lines))

    purchases = Path(folder) / "purchases.csv"
    if purchases.exists():
        out.append("\n### Progression: purchases other than upgrades\n")
        lines = []
        with open(purchases) as f:
            for r in csv.DictReader(f):
                if not r["bought"].startswith("upgrade"):
                    lines.append([r["bought"], r["price"], r["run"], f"{float(r['minutes_played']):.0f}"])
        out.append(table(["purchase", "price", "run", "minutes played"], lines))
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/balance")
