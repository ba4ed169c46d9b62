#!/usr/bin/env python3
"""Start-up time and peak memory of one or more builds of the game, interleaved.

    start_cost.py RUNS LABEL=GAME:ASSET_ROOT [LABEL=GAME:ASSET_ROOT ...]

Starts each game RUNS times, the games taking turns (so that the machine's
changing speed falls on all of them alike), each start with an empty data
home (a new player) and under /usr/bin/time -v. A start is timed from
starting the process to the line the host logs once it has presented its
first frame that draws sprites ("Kelvra first frame presented ..."); the game
is then stopped with SIGTERM (an orderly quit) and /usr/bin/time reports its
peak resident memory ("Maximum resident set size") over the whole run, which
start-up dominates. The start must log no "underprovisioned" line to count
as sharp; such lines are counted.

Prints, per label, the median time and peak memory and every run; exits 1 if
a start failed.
"""
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def child_of(pid):
    """The first child process of pid (the game under /usr/bin/time)."""
    for _ in range(200):
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                kids = f.read().split()
            if kids:
                return int(kids[0])
        except OSError:
            return None
        time.sleep(0.01)
    return None


def one_start(game, root):
    with tempfile.TemporaryDirectory(prefix="kelvra_start_cost_") as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, KELVRA_ASSET_ROOT=root)
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-v", game], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        elapsed, under, drawable, lines = None, 0, "", []
        try:
            for raw in proc.stdout:
                line = raw.decode("utf-8", "replace")
                if "underprovisioned" in line:
                    under += 1
                m = re.match(r"Kelvra window presentation: mode=windowed .*drawable=(\d+x\d+)", line)
                if m:
                    drawable = m.group(1)
                if line.startswith("Kelvra first frame presented"):
                    elapsed = time.monotonic() - start
                    sprites = re.search(r"sprites=(\d+)", line)
                    if sprites is None or int(sprites.group(1)) == 0:
                        elapsed = None
                    break
            game_pid = child_of(proc.pid)
            if game_pid is not None:
                os.kill(game_pid, signal.SIGTERM)
            lines = [raw.decode("utf-8", "replace") for raw in proc.stdout]
        finally:
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        peak = None
        for line in lines:
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", line)
            if m:
                peak = int(m.group(1))
        return elapsed, peak, under, drawable


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    runs = int(sys.argv[1])
    builds = []
    for arg in sys.argv[2:]:
        label, rest = arg.split("=", 1)
        game, root = rest.split(":", 1)
        builds.append((label, game, root))
    results = {label: [] for label, _, _ in builds}
    for _ in range(runs):
        for label, game, root in builds:
            results[label].append(one_start(game, root))
    failed = False
    for label, _, _ in builds:
        rs = results[label]
        if any(t is None or p is None for t, p, _, _ in rs):
            print(f"{label}: a start drew no complete frame or reported no peak: {rs}")
            failed = True
            continue
        ms = [round(t * 1000.0) for t, _, _, _ in rs]
        mb = [round(p / 1024.0, 1) for _, p, _, _ in rs]
        under = max(u for _, _, u, _ in rs)
        drawable = rs[-1][3]
        print(f"{label}: start median {round(statistics.median(ms))} ms, peak median {statistics.median(mb):.1f} MB, "
              f"underprovisioned lines {under}, drawable {drawable}; runs {ms} ms, {mb} MB")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
