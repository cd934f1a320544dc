#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Compares the speed of two builds of the engine on the same trees.

usage: compare_speed.py [options] BUILD_A BUILD_B

BUILD_A and BUILD_B are build directories holding quillet-bench and quillet-perft. Each round
runs the bench and the perft suite once with each build, alternating which build goes first, so
that a change of the machine's load falls on both. The node totals of the two builds must be
equal (the tool stops with status 1 when they differ). At the end it prints, for the bench's
nodes per second and perft's leaves per second, the ratio B / A: the median of the rounds with
the lowest and highest round beside it.

Pin the runs to one core on a loaded machine, e.g. --cpu 11 (uses taskset).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

# The reference positions with the depth each is counted to: a few million leaves apiece.
PERFT_POSITIONS = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4),
    ("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4),
]


def prefix(cpu):
    if cpu is None:
        return []
    if shutil.which("taskset") is None:
        sys.exit("compare_speed: --cpu needs taskset")
    return ["taskset", "-c", str(cpu)]


def run_bench(build, depth, cpu):
    """Returns (nodes, seconds) of one bench run: the search time the bench reports (without
    the start-up that allocates and clears the tables), or the run's wall time when the bench
    reports none."""
    command = prefix(cpu) + [os.path.join(build, "quillet-bench"), str(depth)]
    start = time.perf_counter()
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    seconds = time.perf_counter() - start
    match = re.search(r"^bench (\d+) nodes(?: (\d+) ms)?", out, re.MULTILINE)
    if match is None:
        sys.exit("compare_speed: no bench line from " + build)
    if match.group(2) is not None and int(match.group(2)) > 0:
        seconds = int(match.group(2)) / 1000.0
    return int(match.group(1)), seconds


def run_perft(build, scale, cpu):
    """Returns (leaves, seconds) of the suite: the sum over the positions."""
    leaves = 0
    seconds = 0.0
    for fen, depth in PERFT_POSITIONS:
        command = prefix(cpu) + [os.path.join(build, "quillet-perft"),
                                 str(max(1, depth + scale)), fen]
        start = time.perf_counter()
        out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
        seconds += time.perf_counter() - start
        match = re.search(r"^nodes (\d+)", out, re.MULTILINE)
        if match is None:
            sys.exit("compare_speed: no nodes line from " + build)
        leaves += int(match.group(1))
    return leaves, seconds


def summary(name, ratios):
    ratios = sorted(ratios)
    return "%-6s B/A %.3f  (min %.3f, max %.3f, %d rounds)" % (
        name, statistics.median(ratios), ratios[0], ratios[-1], len(ratios))


def main():
    parser = argparse.ArgumentParser(description="Alternated speed runs of two builds.")
    parser.add_argument("build_a")
    parser.add_argument("build_b")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--depth", type=int, default=9, help="bench depth (default 9)")
    parser.add_argument("--perft-scale", type=int, default=0,
                        help="added to every perft depth (e.g. -1 for a quick run)")
    parser.add_argument("--cpu", type=int, default=None, help="pin every run to this core")
    parser.add_argument("--no-bench", action="store_true")
    parser.add_argument("--no-perft", action="store_true")
    args = parser.parse_args()

    builds = [args.build_a, args.build_b]
    bench_ratios = []
    perft_ratios = []
    for round_index in range(args.rounds):
        order = [0, 1] if round_index % 2 == 0 else [1, 0]
        bench = [None, None]
        perft = [None, None]
        for which in order:
            if not args.no_bench:
                bench[which] = run_bench(builds[which], args.depth, args.cpu)
            if not args.no_perft:
                perft[which] = run_perft(builds[which], args.perft_scale, args.cpu)
        line = "round %d:" % (round_index + 1)
        if not args.no_bench:
            if bench[0][0] != bench[1][0]:
                sys.exit("compare_speed: bench totals differ: %d (A) and %d (B)" %
                         (bench[0][0], bench[1][0]))
            ratio = bench[0][1] / bench[1][1]
            bench_ratios.append(ratio)
            line += "  bench %d nodes A %.0f B %.0f nps (%.3f)" % (
                bench[0][0], bench[0][0] / bench[0][1], bench[1][0] / bench[1][1], ratio)
        if not args.no_perft:
            if perft[0][0] != perft[1][0]:
                sys.exit("compare_speed: perft totals differ: %d (A) and %d (B)" %
                         (perft[0][0], perft[1][0]))
            ratio = perft[0][1] / perft[1][1]
            perft_ratios.append(ratio)
            line += "  perft %d leaves A %.0f B %.0f lps (%.3f)" % (
                perft[0][0], perft[0][0] / perft[0][1], perft[1][0] / perft[1][1], ratio)
        print(line, flush=True)
    if bench_ratios:
        print(summary("bench", bench_ratios))
    if perft_ratios:
        print(summary("perft", perft_ratios))
    return 0


if __name__ == "__main__":
    sys.exit(main())
