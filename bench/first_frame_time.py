#!/usr/bin/env python3
"""Times the game from its start to its first drawn frame.

    first_frame_time.py GAME RUNS

Starts GAME RUNS times, each with an empty data home (a new player), and
measures the wall time from starting the process to the line the host logs
once it has presented its first frame that draws sprites ("Kelvra first frame
presented ..."), then stops the game. The game draws sprites only once every
image and font has loaded, and that frame's drawing has prepared every sprite
again if the display changed in between (the window the game asks for at its
start is not the one it was created with).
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
                if line.startswith("Kelvra first frame presented"):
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
