#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Measures how long the engine takes per move against the budget its clock commands give it.

For every position of the bench list and every control below, the engine (in a directory
without quillet.ini, so without book) gets the control, "go", and the time from sending "go" to
reading its "move" line is taken. The budget is the one the engine computes for that control;
the report gives, per control, the budget, the longest and the mean time taken, and how far
past the budget the engine ever went.

    tools/time_budget.py build/quillet
"""

import os
import re
import subprocess
import sys
import tempfile
import time

# (name, commands before "go", budget in ms that the engine computes from them)
CONTROLS = [
    # A fixed second less the engine's margin of 50 ms, with and without the front end's clock.
    ("st 1", ["st 1"], 950),
    ("st 1, time 100", ["st 1", "time 100", "otim 100"], 950),
    # No period, increment 0.1 s, 10 s on the clock: 100 + 10000 / 25.
    ("level 0 0:10 0.1, time 1000", ["level 0 0:10 0.1", "time 1000", "otim 1000"], 500),
    # No period, no increment, 3 s on the clock: 3000 / 30.
    ("level 0 5 0, time 300", ["level 0 5 0", "time 300", "otim 300"], 100),
    # 40 moves per period, first move of the set-up game: moves_to_go 40 (or 39 as White) from
    # "level"; the budget is (T - T / 40) / moves_to_go.
    ("level 40 0:20 0, time 2000", ["level 40 0:20 0", "time 2000", "otim 2000"], None),
]


def bench_positions(source_dir):
    text = open(os.path.join(source_dir, "tools", "bench.cpp")).read()
    return re.findall(r'"([1-8pnbrqkPNBRQK/]+ [wb] [KQkq-]+ [a-h1-8-]+ \d+ \d+)"', text)


def period_budget(side):
    t = 20000
    moves_to_go = 39 if side == "w" else 40
    return (t - t // 40) // moves_to_go


def main():
    engine = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/quillet")
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    positions = bench_positions(source_dir)
    workdir = tempfile.mkdtemp(prefix="quillet-time-")
    proc = subprocess.Popen([engine], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def read_until(prefix):
        while True:
            line = proc.stdout.readline()
            if not line:
                raise SystemExit("engine ended")
            if line.startswith(prefix):
                return line

    send("xboard")
    send("protover 2")
    read_until("feature done=1")
    print("%-28s %6s %6s %8s %8s %8s" % ("control", "moves", "budget", "mean", "longest", "over"))
    for name, commands, budget in CONTROLS:
        taken = []
        worst_over = None
        for fen in positions:
            side = fen.split()[1]
            this_budget = budget if budget is not None else period_budget(side)
            send("new")
            send("force")
            send("setboard " + fen)
            for command in commands:
                send(command)
            send("ping 1")
            read_until("pong 1")
            start = time.monotonic()
            send("go")
            read_until("move ")
            ms = (time.monotonic() - start) * 1000
            taken.append(ms)
            over = ms - this_budget
            worst_over = over if worst_over is None else max(worst_over, over)
            send("force")
        label_budget = budget if budget is not None else "%d/%d" % (period_budget("w"),
                                                                   period_budget("b"))
        print("%-28s %6d %6s %8.1f %8.1f %+8.1f" % (name, len(taken), label_budget,
                                                   sum(taken) / len(taken), max(taken),
                                                   worst_over))
    send("quit")
    proc.wait()


if __name__ == "__main__":
    main()
