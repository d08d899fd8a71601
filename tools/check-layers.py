#!/usr/bin/env python3
"""The folders of the game depend one way. Every #include "folder/..." of a source file under one
of the folders below must name a folder that the including folder may use; a folder may always use
itself. Also fails when the includes between folders form a circle, whatever the table allows.

    python3 tools/check-layers.py [ROOT]

The order of the game folders, lowest first: state <- audio <- board <- customers <- ui. A lower
folder that must reach a higher one declares an interface or an event that the higher one
implements or listens to.
"""
import os
import re
import sys

GAME = ["state", "audio", "board", "customers", "ui"]

# What each folder may include besides itself (the README's layer table).
ALLOWED = {"engine": []}
for i, folder in enumerate(GAME):
    ALLOWED[folder] = ["engine"] + GAME[:i]
ALLOWED["content"] = ["engine"] + GAME
ALLOWED["render"] = ["engine"]
ALLOWED["platform"] = ["engine", "render"]
ALLOWED["apps"] = ["engine", "render", "platform", "content"] + GAME

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*"', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def includes(root):
    """(folder, file, line, included folder) for every quoted include of a project folder."""
    for folder in ALLOWED:
        base = os.path.join(root, folder)
        for directory, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = match.group(1)
                    if target in ALLOWED and target != folder:
                        line = text.count("\n", 0, match.start()) + 1
                        yield folder, os.path.relpath(path, root), line, target


def circles(edges):
    """Every circle of the folder graph, each once, as a list of folders."""
    found = []
    seen = set()

    def walk(start, node, path):
        for nxt in sorted(edges.get(node, ())):
            if nxt == start:
                cycle = path[:]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    found.append(cycle + [start])
            elif nxt not in path and nxt > start:
                walk(start, nxt, path + [nxt])

    for start in sorted(edges):
        walk(start, start, [start])
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    edges = {}
    for folder, path, line, target in includes(root):
        edges.setdefault(folder, set()).add(target)
        if target not in ALLOWED[folder]:
            may = ", ".join(ALLOWED[folder]) or "nothing else"
            problems.append(f"{path}:{line}: {folder}/ includes {target}/, but {folder}/ may use only {may}")
    for cycle in circles(edges):
        problems.append("the folders include each other in a circle: " + " -> ".join(cycle))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the order of the folders")
        return 1
    print("the folders depend one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
