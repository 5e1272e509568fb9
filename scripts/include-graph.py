#!/usr/bin/env python3
"""Checks the engine's include graph and prints what breaks its layering.

    scripts/include-graph.py [--list]

A unit is a source file together with the header of the same name
(frontend/uci.cpp and frontend/uci.h are one unit). The folders are layered,

    board/base  <  board  <  bitbases, book, eval  <  search  <  frontend  <  tools

and a folder may include only from its own layer's lower neighbours, never
from a higher layer nor sideways. Inside a folder no two units may include
each other, directly or round a longer loop. The script reads the
'#include "..."' lines of the folders above and prints

  - every include between folders that breaks the layering,
  - every loop of units inside a folder, and the fewest includes whose
    removal would break it (those that run back up: with the units of the
    loop stacked in the order that leaves the fewest, they point upward),
  - one line of counts.

--list prints every include between units as well (unit -> unit).
Exit status: 0 when nothing breaks the layering, 1 when something does.
"""
import itertools
import os
import re
import sys

from lib import TOP, argument_parser

LAYER = {"board/base": 0, "board": 1, "bitbases": 2, "book": 2, "eval": 2,
         "search": 3, "frontend": 4, "tools": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path):
    return os.path.splitext(path)[0]


def folder_of(path):
    """The layered folder a file lies in (board/base/clock.h is in board/base)."""
    return os.path.dirname(path)


def read_includes(top):
    """(from file, to file) for every quoted include of the layered folders."""
    lines = []
    for folder in sorted(LAYER):
        base = os.path.join(top, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if not name.endswith((".h", ".cpp")):
                continue
            path = folder + "/" + name
            with open(os.path.join(top, path), encoding="utf-8") as f:
                for text in f:
                    m = INCLUDE.match(text)
                    if m and folder_of(m.group(1)) in LAYER:
                        lines.append((path, m.group(1)))
    return lines


def loops(nodes, edges):
    """Strongly connected sets of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def back_up(group, edges):
    """The fewest unit links of a loop that point upward in some stacking of
    its units (the lowest first); loops here are small enough to try all."""
    best = None
    for order in itertools.permutations(group):
        floor = {u: i for i, u in enumerate(order)}
        up = {(a, b) for a in group for b in edges.get(a, ()) if b in floor and floor[b] > floor[a]}
        if best is None or len(up) < len(best):
            best = up
    return best


def main():
    p = argument_parser(__doc__)
    p.add_argument("--list", action="store_true", help="every include between units as well")
    show_all = p.parse_args().list
    lines = read_includes(TOP)

    between = []
    for src, dst in lines:
        a, b = folder_of(src), folder_of(dst)
        if a != b and LAYER[b] >= LAYER[a]:
            between.append((src, dst))
    for src, dst in between:
        print("between folders: %s -> %s" % (src, dst))

    in_loops = 0
    loop_count = 0
    for folder in sorted(LAYER):
        edges, nodes = {}, set()
        for src, dst in lines:
            if folder_of(src) == folder == folder_of(dst):
                a, b = unit_of(src), unit_of(dst)
                nodes.update((a, b))
                if a != b:
                    edges.setdefault(a, set()).add(b)
        for group in loops(nodes, edges):
            loop_count += 1
            upward = back_up(group, edges)
            print("loop in %s/: %s" % (folder, ", ".join(os.path.basename(u) for u in group)))
            for src, dst in lines:
                if (unit_of(src), unit_of(dst)) in upward:
                    in_loops += 1
                    print("    back up: %s -> %s" % (src, dst))

    if show_all:
        seen = set()
        for src, dst in lines:
            pair = (unit_of(src), unit_of(dst))
            if pair[0] != pair[1] and pair not in seen:
                seen.add(pair)
                print("%s -> %s" % pair)

    print("includes: %d; between folders against the layers: %d; loops inside a folder: %d, "
          "with %d includes back up" % (len(lines), len(between), loop_count, in_loops))
    return 1 if between or loop_count else 0


if __name__ == "__main__":
    sys.exit(main())
