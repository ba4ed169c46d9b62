#!/usr/bin/env python3
"""Times the game from its start to its first drawn frame.

    first_frame_time.py GAME RUNS

Starts GAME RUNS times, each with an empty data home (a new player), and
measures the wall time from starting the process to the line the host logs
when it submits its first frame ("Kelvra render contract ..."), then stops the
game. A frame counts only when it drew sprites (its line says sprites=N with
N > 0), which the game does only once every image and font has loaded.
Prints the median and every run in milliseconds; exits 1 if a run failed.
"""
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def one_start(game):
    with tempfile.TemporaryDirectory(prefix="kelvra_first_frame_") as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home)
        start = time.monotonic()
        proc = subprocess.Popen([game], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        elapsed = None
        try:
            for raw in proc.stdout:
                line = raw.decode("utf-8", "replace")
                if line.startswith("Kelvra render contract"):
                    elapsed = time.monotonic() - start
                    sprites = re.search(r"sprites=(\d+)", line)
                    if sprites is None or int(sprites.group(1)) == 0:
                        elapsed = None
                    break
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        return elapsed


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    game, runs = sys.argv[1], int(sys.argv[2])
    times = [one_start(game) for _ in range(runs)]
    if any(t is None for t in times):
        print("a start drew no complete frame:", times)
        return 1
    ms = [round(t * 1000.0) for t in times]
    print(f"median {round(statistics.median(times) * 1000.0)} ms, runs {ms}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
