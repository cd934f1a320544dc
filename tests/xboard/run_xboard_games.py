#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Quillet under a real front end: Debian's xboard plays short games against Fairy-Max.

The games cover the clock settings and game starts that xboard really sends:
  inc    from the initial position at 10 s + 0.1 s per move ("level 0 0:10 0.1"),
         Quillet White then Black;
  mps    from the initial position at 40 moves in 20 s ("level 40 0:20 0"), past move 40
         so the clock rolls over, with pondering on;
  setup  from two set-up positions ("setboard"), one with Black and one with White to move,
         each played with colours swapped, so Quillet moves first in one game and second in
         the other.
  claims from two locked positions where only kings and rooks move, one side still with its
         castling rights: the games end in repetitions whose positions recur without those
         rights, so a claim that leaves the rights out is called false by xboard;
  st     one second per move ("st 1", then "time 100" before every move) with xboard's flag
         calling on: no move may take the whole second, and the mean must be at least 0.9 s
         (forced moves and proved mates, answered early, left out);
  sd     a depth limit of 3 plies ("sd 3") under a clock: every search stops at depth 3.
And an analysis of a set-up position in xboard's Analysis mode, about 20 s long, with its
status requests every 2 s: depth, time and nodes only grow, and the time keeps up with the
clock.

With --uci Quillet speaks UCI behind Debian's polyglot, the adapter xboard users run UCI
engines with, and a shorter set is played: one game at 10 s + 0.1 s per move, one with
pondering on, one from a set-up position, and the analysis.

xboard judges every move and claim. The test fails on anything that is Quillet's fault: a
time forfeit, an illegal move, a false result claim, a crash, a move out of turn, a move of
the front end that Quillet refused, a game without a proper result, or a hang. Fairy-Max's own
losses (it sometimes overruns a short clock) are fine.

Exit status 0 passed, 1 failed, 77 skipped (xboard, Xvfb or Fairy-Max, or for --uci polyglot,
not installed).
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
# The import of tools/match.py must leave no compiled copy in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))

import match  # noqa: E402  (tools/match.py)

SKIPPED = 77

# Black to move in the first (the opponent of the side that just castled short is to move);
# White to move in the second, with castling rights on one side, promotions with and without
# capture on both sides, and knights and bishops hanging.
# Analysed in xboard's Analysis mode: a set-up position, so the opening book stays out.
ANALYSIS_POSITION = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 1"
ANALYSIS_SECONDS = 20
# Under a fixed time per move the engine's mean time per searched move is at least this
# share of it.
FIXED_TIME_SHARE = 0.9

SETUP_POSITIONS = """\
r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 1
r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
"""

# Both sides' pawns lock every file; a king and two rooks with their castling rights face a
# bare king, in both colours. The shuffling repeats positions; the first ones still had the
# rights.
CLAIM_POSITIONS = """\
r3k2r/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w kq - 0 1
4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/R3K2R b KQ - 0 1
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True, help="the built quillet")
    parser.add_argument("--engine-dir", default=os.path.join(SOURCE_DIR, "resources", "books"),
                        help="Quillet's working directory (its quillet.ini and books)")
    parser.add_argument("--out", required=True, help="directory for the games and logs")
    parser.add_argument("--uci", action="store_true",
                        help="Quillet in UCI mode behind polyglot, with the shorter set of games")
    parser.add_argument("--jobs", type=int, default=0,
                        help="matches at once (default: by the number of processors)")
    args = parser.parse_args()

    lacking = match.missing_tools(["fairymax"] + (["polyglot"] if args.uci else []))
    if lacking:
        print("SKIPPED: not installed: %s" % ", ".join(lacking))
        return SKIPPED
    if not os.access(args.engine, os.X_OK):
        print("FAILED: no engine at %s" % args.engine)
        return 1
    match.run_under_xvfb()

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    positions = os.path.join(out, "setup-positions.fen")
    with open(positions, "w") as f:
        f.write(SETUP_POSITIONS)
    claim_positions = os.path.join(out, "claim-positions.fen")
    with open(claim_positions, "w") as f:
        f.write(CLAIM_POSITIONS)
    opponent = os.path.join(HERE, "fairymax_filtered.sh")
    engine = os.path.abspath(args.engine)
    common = dict(engine=engine, opponent=opponent, engine_dir=os.path.abspath(args.engine_dir),
                  opponent_dir=out, pause_ms=1000)
    if args.uci:
        return run_uci_games(args, out, positions, common)
    plans = [
        match.MatchPlan(label="setup", games=4, tc="0:10", inc=0.1, positions=positions,
                        draw_moves=60, **common),
        match.MatchPlan(label="mps", games=2, tc="0:20", mps=40, ponder=True, draw_moves=50,
                        **common),
        match.MatchPlan(label="inc", games=2, tc="0:10", inc=0.1, draw_moves=60, **common),
        match.MatchPlan(label="claims", games=4, tc="0:10", inc=0.1, positions=claim_positions,
                        draw_moves=60, **common),
        match.MatchPlan(label="st", games=2, st="0:01", draw_moves=35, loss_threshold=1000,
                        **common),
        match.MatchPlan(label="sd", games=2, tc="0:10", inc=0.1, depth=3, draw_moves=60,
                        **common),
    ]
    cpus = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    jobs = args.jobs or (3 if cpus >= 4 else 2 if cpus >= 2 else 1)
    # A match left running this long has hung: with both clocks used up to the adjudication
    # move, its games take under three minutes.
    report = match.run_matches(plans, out, timeout=300, jobs=jobs)

    analysis = match.run_analysis(engine, ANALYSIS_POSITION, ANALYSIS_SECONDS, out,
                                  engine_dir=common["engine_dir"])

    for label, number, colour, outcome, kind, comment in report.games:
        print("%-5s game %d  Quillet %-5s  %-5s  %-22s {%s}"
              % (label, number, colour, outcome or "-", kind, comment))
    report.print_summary()
    failures = list(report.failures)
    count, mean, longest, books = report.move_time_stats("st", settled=False)
    print("st: time per searched move: mean %.3f s, longest %.3f s over %d moves"
          % (mean, longest, count))
    if count == 0 or mean < FIXED_TIME_SHARE:
        failures.append("st: mean time per move %.3f s over %d moves, below %.1f s"
                        % (mean, count, FIXED_TIME_SHARE))
    deepest = report.deepest.get("sd", 0)
    print("sd: deepest iteration %d" % deepest)
    if deepest != 3:
        failures.append("sd: searched to depth %d under sd 3" % deepest)
    print(analysis.summary())
    failures += ["analysis: " + failure for failure in analysis.failures]
    print("Games, xboard debug files and logs: %s" % out)
    expected = sum(plan.games for plan in plans)
    if failures:
        for failure in failures:
            print("FAILED: " + failure)
        return 1
    print("PASSED: %d games and an analysis without a fault of Quillet's" % expected)
    return 0


def run_uci_games(args, out, positions, common):
    """The shorter set of games and the analysis with Quillet in UCI mode behind polyglot."""
    common = dict(common, uci=True)
    plans = [
        match.MatchPlan(label="uci-inc", games=1, tc="0:10", inc=0.1, draw_moves=50, **common),
        match.MatchPlan(label="uci-ponder", games=1, tc="0:10", inc=0.1, ponder=True,
                        draw_moves=50, **common),
        match.MatchPlan(label="uci-setup", games=1, tc="0:10", inc=0.1, positions=positions,
                        draw_moves=50, **common),
    ]
    cpus = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    jobs = args.jobs or (3 if cpus >= 4 else 2 if cpus >= 2 else 1)
    report = match.run_matches(plans, out, timeout=240, jobs=jobs)
    analysis = match.run_analysis(common["engine"], ANALYSIS_POSITION, ANALYSIS_SECONDS / 2, out,
                                  engine_dir=common["engine_dir"], label="uci-analysis",
                                  uci=True)
    for label, number, colour, outcome, kind, comment in report.games:
        print("%-10s game %d  Quillet %-5s  %-5s  %-22s {%s}"
              % (label, number, colour, outcome or "-", kind, comment))
    report.print_summary()
    print(analysis.summary())
    failures = list(report.failures) + ["analysis: " + f for f in analysis.failures]
    print("Games, xboard debug files, polyglot logs: %s" % out)
    if failures:
        for failure in failures:
            print("FAILED: " + failure)
        return 1
    print("PASSED: %d games and an analysis through polyglot without a fault of Quillet's"
          % sum(plan.games for plan in plans))
    return 0


if __name__ == "__main__":
    sys.exit(main())
