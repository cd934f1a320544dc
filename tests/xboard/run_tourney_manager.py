#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Quillet in a tournament run by Debian's tourney-manager, which drives xboard for every game.

tourney-manager registers an engine as a program, its arguments and its directory, and starts
every engine with one empty argument when the arguments are left out: the engine has to play
anyway. Two games against Fairy-Max, colours alternated, 20 s + 0.1 s a game under a virtual
display. The test fails on a game that was not played to a proper result, on a game Quillet lost
by time forfeit, illegal move, false claim or crash, and on a tournament that tourney-manager
itself reports as broken.

Exit status 0 passed, 1 failed, 77 skipped (tourney-manager, xboard, Xvfb or Fairy-Max missing).
"""

import argparse
import glob
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))

import match  # noqa: E402  (tools/match.py)

SKIPPED = 77
GAMES = 2
TIMEOUT_SECONDS = 420

CONF = """\
xboard_path = {xboard}
xboard_user_args = -tc 0:20 -inc 0.1 -autoflag -popupExitMessage false -popupMoveErrors false \
-saveSettingsOnExit false -soundProgram true
games_per_match = {games}
time_per_session = 1
moves_per_session = 40
type = rr
engine = Quillet
bin = {engine}
dir = {engine_dir}
engine = Fairy-Max
bin = {opponent}
player = Quillet
player = Fairy-Max
"""


def run_tourney(tourney_manager, out_dir):
    """Runs the tournament to its end; returns what tourney-manager printed."""
    log_path = os.path.join(out_dir, "tourney-manager.txt")
    command = [match.find_program("xvfb-run"), "-a", "-s", "-screen 0 1024x768x24",
               tourney_manager, "quillet"]
    with open(log_path, "w") as log:
        process = subprocess.Popen(command, cwd=out_dir, stdin=subprocess.PIPE, stdout=log,
                                   stderr=subprocess.STDOUT, text=True)
        process.stdin.write("create\nstart\n")
        process.stdin.flush()
        deadline = time.monotonic() + TIMEOUT_SECONDS
        # The shell keeps the games running only while its input stays open.
        while time.monotonic() < deadline:
            with open(log_path) as current:
                if "Runner thread terminated." in current.read():
                    break
            time.sleep(1)
        try:
            process.stdin.write("print\nquit\n")
            process.stdin.close()
            process.wait(60)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            process.kill()
            process.wait()
    with open(log_path) as log:
        return log.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--engine-dir", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    missing = match.missing_tools(["fairymax", "tourney-manager"])
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return SKIPPED

    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    for old in glob.glob(os.path.join(out_dir, "quillet*")):
        os.remove(old)
    with open(os.path.join(out_dir, "quillet.conf"), "w") as conf:
        conf.write(CONF.format(
            xboard=match.find_program("xboard"), games=GAMES,
            engine=os.path.abspath(args.engine), engine_dir=os.path.abspath(args.engine_dir),
            opponent=os.path.join(HERE, "fairymax_filtered.sh")))

    output = run_tourney(match.find_program("tourney-manager"), out_dir)
    failures = []
    if "Tourney finished." not in output or "finished with errors" in output:
        failures.append("tourney-manager did not finish the tournament cleanly")
    games = []
    for path in sorted(glob.glob(os.path.join(out_dir, "quillet.match-*.pgn"))):
        with open(path) as pgn:
            games += match.parse_pgn(pgn.read())
    if len(games) != GAMES:
        failures.append("%d of %d games in the PGN files" % (len(games), GAMES))
    for number, game in enumerate(games, 1):
        white = game["tags"].get("White", "").startswith("Quillet")
        result = game["tags"].get("Result") or game.get("result")
        kind = match.ending_kind(game["comment"], result)
        outcome = match.engine_outcome(game, white)
        print("game %d: Quillet %s, %s, %s {%s}" % (number, "White" if white else "Black",
                                                   outcome, kind, game["comment"]))
        if outcome is None:
            failures.append("game %d: no result" % number)
        elif outcome == "loss" and kind in ("time forfeit", "illegal move", "false claim",
                                            "crash"):
            failures.append("game %d: Quillet lost by %s {%s}" % (number, kind, game["comment"]))
    for failure in failures:
        print("FAULT " + failure)
    if failures:
        print(output)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
