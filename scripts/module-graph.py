#!/usr/bin/env python3
"""Folder include graph of src/: which folder includes which, and where it goes wrong.

A folder is src/<name>, except the engine, where each src/platform/<part> is a folder of its own.
An edge A -> B means some file in A has `#include "B/..."`.

Modes:
  module-graph.py                 print every edge (with the number of include lines), then the
                                  cycles (strongly connected groups); exit 1 when there is a cycle
  module-graph.py --upward        list each include line that breaks the layer order below
  module-graph.py --dot           the graph in Graphviz form
  module-graph.py --check [FILE]  exit 1 only on an edge that breaks the layer order or closes a
                                  cycle and is not listed in the baseline FILE (default:
                                  scripts/module-graph.baseline). Baseline edges that are gone are
                                  reported so the list can shrink.

The layer order (low to high). A folder may include its own layer's peers and anything lower.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")

# Lowest first. Folders in one group are peers. "platform" stands for every src/platform/<part>.
# "look" is the shared palette and the drawn icons and panels of the windows. The same order is
# what CMakeLists.txt links (one static library per folder, each seeing only the headers of what
# it links), so the build refuses an upward include before this script sees it.
LAYERS = [
    ["platform"],
    ["look"],
    ["profile"],
    ["terrain", "online"],
    ["presentation"],
    ["driving"],
    ["track"],
    ["garage"],
    ["daily", "monetisation"],
    ["content"],
    ["app"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    """src-relative path of a file or include target -> its folder name, or None."""
    parts = rel.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) >= 3 else "platform"
    return parts[0]


def rank(folder):
    base = "platform" if folder.startswith("platform") else folder
    for i, group in enumerate(LAYERS):
        if base in group:
            return i
    return None


def scan():
    """Returns {(from, to): [(file, line number, include text)]}."""
    edges = defaultdict(list)
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, SRC).replace(os.sep, "/")
            src_folder = folder_of(rel)
            if src_folder is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(SRC, target)):
                        continue  # a header beside the file, or not ours
                    dst = folder_of(target)
                    if dst and dst != src_folder:
                        edges[(src_folder, dst)].append((rel, n, target))
    return edges


def sccs(nodes, adj):
    """Tarjan's strongly connected components, returned as sorted lists (only groups > 1)."""
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(adj[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return sorted(out)


def breaks_order(a, b):
    ra, rb = rank(a), rank(b)
    if ra is None or rb is None:
        return True  # a folder nobody placed yet
    return rb > ra


def graph(edge_keys):
    nodes, adj = set(), defaultdict(set)
    for a, b in edge_keys:
        nodes.update((a, b))
        adj[a].add(b)
    return nodes, adj


def read_baseline(path):
    base = set()
    if not os.path.exists(path):
        return base
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            a, arrow, b = line.partition("->")
            if not arrow:
                sys.exit(f"{path}: cannot read '{line}' (expected 'from -> to')")
            base.add((a.strip(), b.strip()))
    return base


def main(argv):
    edges = scan()
    mode = argv[1] if len(argv) > 1 else ""
    if mode == "--dot":
        print("digraph src {")
        for (a, b), sites in sorted(edges.items()):
            style = ' [color=red]' if breaks_order(a, b) else ""
            print(f'  "{a}" -> "{b}"{style};  // {len(sites)}')
        print("}")
        return 0
    if mode == "--upward":
        for (a, b), sites in sorted(edges.items()):
            if breaks_order(a, b):
                for rel, n, target in sites:
                    print(f"{a} -> {b}: src/{rel}:{n} includes {target}")
        return 0
    if mode == "--check":
        path = argv[2] if len(argv) > 2 else os.path.join(ROOT, "scripts", "module-graph.baseline")
        baseline = read_baseline(path)
        rest = [e for e in edges if e not in baseline]
        bad = [e for e in sorted(rest) if breaks_order(*e)]
        # Peers may include each other, but not round in a circle.
        nodes, adj = graph([e for e in rest if not breaks_order(*e)])
        loops = sccs(nodes, adj)
        for a, b in bad:
            for f in (a, b):
                if rank(f) is None:
                    print(f"module-graph: folder {f} has no layer yet; place it in LAYERS in scripts/module-graph.py")
            for rel, n, target in edges[(a, b)]:
                print(f"module-graph: new upward include {a} -> {b}: src/{rel}:{n} includes {target}")
        for group in loops:
            print("module-graph: new cycle among " + ", ".join(group))
        gone = sorted(baseline - set(edges))
        for a, b in gone:
            print(f"module-graph: {a} -> {b} is gone; drop it from {os.path.relpath(path, ROOT)}")
        if bad or loops:
            print("module-graph: the folders must stay a layered graph (docs/ARCHITECTURE.md, Modules)")
            return 1
        print(f"module-graph: no new upward include ({len(baseline) - len(gone)} known ones left)")
        return 0
    if mode not in ("", "--list"):
        print(__doc__)
        return 2
    for (a, b), sites in sorted(edges.items()):
        mark = "  (breaks the layer order)" if breaks_order(a, b) else ""
        print(f"{a} -> {b}  {len(sites)}{mark}")
    nodes, adj = graph(edges)
    loops = sccs(nodes, adj)
    for group in loops:
        print("cycle: " + ", ".join(group))
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
