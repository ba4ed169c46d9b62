#!/usr/bin/env python3
"""Counts the mutable variables that live at file or namespace scope in the
host's compiled objects, and the function-local statics beside them.

Reads the symbol tables of the objects a build made (nm), so it counts what
the compiler actually allocated, whatever the spelling in the source:
writable data and zero-initialised data, local or global. Read-only tables
(constants) are not state and are not counted.

  tools/count_file_scope_vars.py [--build DIR] [--list] [SOURCE_DIR ...]

SOURCE_DIR filters by the source path below the project root, e.g.
`runtime/gfx`; without one every object under runtime/ is counted.
"""
import argparse
import pathlib
import subprocess
import sys

SKIP_PARTS = ("guard variable", "vtable for", "typeinfo", "DW.ref.", "__ioinit")


def current_objects(build: pathlib.Path):
    """The object files the build still makes (Ninja's target list), so that
    objects left behind by targets that no longer exist are not counted."""
    try:
        out = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"], capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return {(build / line.split(":", 1)[0]).resolve() for line in out.splitlines() if line.split(":", 1)[0].endswith(".o")}


def objects(build: pathlib.Path):
    wanted = current_objects(build)
    for obj in sorted(build.glob("runtime/**/CMakeFiles/*.dir/**/*.o")):
        if wanted is not None and obj.resolve() not in wanted:
            continue
        # runtime/CMakeFiles/<target>.dir/<path below runtime>.cpp.o
        parts = obj.relative_to(build).parts
        d = next(i for i, p in enumerate(parts) if p.endswith(".dir"))
        source = "/".join(parts[: d - 1] + parts[d + 1 :])[: -len(".o")]
        yield source, obj


def state_symbols(obj: pathlib.Path):
    # objdump names each symbol's section: writable state lives in .bss and
    # .data (and their thread-local twins); .data.rel.ro holds constant
    # tables that merely need relocating, which are not state.
    out = subprocess.run(["objdump", "-t", "-C", str(obj)], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        if " O " not in line:
            continue
        head, _, name = line.partition("\t")
        section = head.split()[-1]
        name = name.split(None, 1)[1] if " " in name else name
        writable = section.startswith((".bss", ".data", ".tbss", ".tdata")) and \
            not section.startswith(".data.rel.ro")
        if not writable or any(s in name for s in SKIP_PARTS):
            continue
        yield name


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--list", action="store_true", help="print every symbol")
    ap.add_argument("dirs", nargs="*", default=["runtime"])
    args = ap.parse_args()
    build = pathlib.Path(args.build)
    if not build.is_dir():
        print(f"no build directory {build}", file=sys.stderr)
        return 2
    seen: dict[str, tuple[int, int]] = {}
    total_file = total_local = 0
    for source, obj in objects(build):
        if not any(source == d or source.startswith(d.rstrip("/") + "/") for d in args.dirs):
            continue
        if source in seen:  # the same source built into two targets
            continue
        file_scope = local = 0
        for name in sorted(set(state_symbols(obj))):
            is_local = ")::" in name.replace("(anonymous namespace)::", "")
            if is_local:
                local += 1
            else:
                file_scope += 1
            if args.list:
                print(f"  {source}: {'local static ' if is_local else ''}{name}")
        seen[source] = (file_scope, local)
        total_file += file_scope
        total_local += local
    for source, (f, l) in sorted(seen.items()):
        if f or l:
            print(f"{f:4d} {l:3d}  {source}")
    print(f"{total_file:4d} {total_local:3d}  total (file scope, function-local statics) in {' '.join(args.dirs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
