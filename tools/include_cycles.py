#!/usr/bin/env python3
"""Finds include circles between the host's modules.

A module is a header with its source file (window.h + window.cpp). Module A
depends on module B when either of A's files includes B's header. A circle
(A needs B and B needs A, directly or through others) means the two cannot
be understood, tested or replaced apart. Prints every circle and exits 1 if
there is one.

The folders right below each root (the host's subsystems) are held to the
same rule: no folder may include from one that includes from it.

  tools/include_cycles.py [ROOT ...]     (default: runtime)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def modules(roots):
    files = [f for r in roots for f in pathlib.Path(r).rglob("*") if f.suffix in (".h", ".cpp")]
    by_header = {}
    for f in files:
        if f.suffix == ".h":
            by_header.setdefault(f.name, []).append(f)
    graph = {}
    for f in files:
        mod = str(f.with_suffix(""))
        deps = graph.setdefault(mod, set())
        for inc in INCLUDE.findall(f.read_text(errors="replace")):
            name = pathlib.PurePath(inc).name
            # resolve beside the includer first, then anywhere in the roots
            local = f.parent / inc
            targets = [local] if local.exists() else by_header.get(name, [])
            for t in targets[:1]:
                dep = str(t.with_suffix(""))
                if dep != mod:
                    deps.add(dep)
    return graph


def circles(graph):
    # Tarjan's strongly connected components; any component of two or more
    # modules is a circle.
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in graph:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def folders(graph, roots):
    """The same graph between the folders right below each root (a
    subsystem each), so that a subsystem that includes one above it, which
    includes it back, is a circle too."""
    def folder(module):
        for r in roots:
            parts = pathlib.PurePath(module).relative_to(r).parts if module.startswith(str(pathlib.PurePath(r))) else None
            if parts is not None:
                return str(pathlib.PurePath(r) / parts[0]) if len(parts) > 1 else str(pathlib.PurePath(r))
        return module
    out = {}
    for mod, deps in graph.items():
        out.setdefault(folder(mod), set()).update(folder(d) for d in deps if folder(d) != folder(mod))
    return out


def main() -> int:
    roots = sys.argv[1:] or ["runtime"]
    graph = modules(roots)
    found = circles(graph)
    for comp in found:
        print("include circle: " + " <-> ".join(comp))
    print(f"{len(found)} include circle(s) among the modules of {' '.join(roots)}")
    between = circles(folders(graph, roots))
    for comp in between:
        print("folder circle: " + " <-> ".join(comp))
    print(f"{len(between)} folder circle(s) among the subsystem folders of {' '.join(roots)}")
    return 1 if found or between else 0


if __name__ == "__main__":
    sys.exit(main())
