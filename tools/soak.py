#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""A soak of Quillet under a real front end: many games under Debian's xboard, in parallel lanes,
across the flows a user meets, until a game count or a time limit is reached.

    tools/soak.py --engine build/quillet --bitbases build/egbb \
        --opponent tests/xboard/fairymax_filtered.sh --opponent phalanx --opponent hoichess \
        --games 1000 --lanes 4

The flows (--flows picks some; all by default):
  inc     10 s + 0.1 s per move                    ("level 0 0:10 0.1")
  sudden  sudden death, 30 s for the game           ("level 0 0:30 0")
  mps     10 moves in 10 s, so that games run past several periods ("level 10 0:10 0")
  st      1 s per move, with xboard calling the flag ("st 1"; xboard's -st counts minutes)
  depth   a depth limit of 4 plies on 30 s + 0.1 s  ("sd 4")
  ponder  10 s + 0.1 s per move with pondering on  ("hard")
  setup   10 s + 0.1 s from the positions of tools/soak-positions.fen (Black to move,
          castling rights, en-passant squares, endings of three and four men for the
          bitbases), each played with colours swapped

Every lane is one xboard match of a few games (--chunk) between Quillet and one opponent in
one flow; the lanes go round the opponents and flows in turn. xboard judges every move and
claim; this script reads the games and the engine traffic of each match and prints:
  - Quillet's crashes, illegal moves, false claims, time forfeits and hangs, games without a
    proper result, moves of the front end it refused, commands it did not know;
  - its thinking lines whose moves are not legal in turn, replayed on the engine's own board
    (quillet-pvcheck, beside the engine), and thinking lines with a negative time or node count;
  - the lowest clock xboard reported to Quillet ("time N"), per flow;
  - the score per opponent and flow.
Exit status 0 when no fault of Quillet's was seen, 1 otherwise, 2 for a usage error.

Opponents are any xboard engines (--opponent CMD); UCI engines run through polyglot
(--uci-opponent CMD, package polyglot). --protocols xboard,uci lets Quillet itself speak UCI
behind polyglot in every other lane, so that a soak covers both of its protocols; polyglot
shows the UCI lines in SAN, so the replay of thinking lines is left to the xboard lanes. Everything lands in --out: per match its PGN, xboard's
debug file and its log.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import match  # noqa: E402  (tools/match.py)

POSITIONS_FILE = os.path.join(HERE, "soak-positions.fen")

# name: MatchPlan settings (plus "depth", and "positions" meaning the shipped position file).
FLOWS = {
    "inc": dict(tc="0:10", inc=0.1, draw_moves=100),
    "sudden": dict(tc="0:30", inc=0, draw_moves=100),
    "mps": dict(tc="0:10", mps=10, draw_moves=80),
    "st": dict(st="0:01", draw_moves=60),
    "depth": dict(tc="0:30", inc=0.1, depth=4, draw_moves=100),
    "ponder": dict(tc="0:10", inc=0.1, ponder=True, draw_moves=100),
    "setup": dict(tc="0:10", inc=0.1, positions=True, draw_moves=80),
}

# Faults of one kind printed in full; the others are counted.
FAULTS_SHOWN = 10

MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
SENT = re.compile(r"^\d+ >first\s*: (.*)$")
SAID = re.compile(r"^\d+ <first\s*: (.*)$")
THINKING = re.compile(r"^\s*(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(.*)$")


class SoakPlan(match.MatchPlan):
    """A match plan with the settings the plain match script has no option for."""

    def __init__(self, depth=None, uci_opponent=False, **settings):
        super().__init__(**settings)
        self.depth = depth
        self.uci_opponent = uci_opponent

    def xboard_arguments(self, pgn_path, debug_path):
        args = super().xboard_arguments(pgn_path, debug_path)
        if self.depth and "-depth" not in args:
            args += ["-depth", str(self.depth)]
        if self.uci_opponent:
            args += ["-sUCI"]
        return args


def seconds_of(text):
    """Seconds of xboard's minutes[:seconds] notation."""
    minutes, _, seconds = str(text).partition(":")
    return 60.0 * float(minutes or 0) + (float(seconds) if seconds else 0.0)


def game_bound(plan):
    """Seconds after which a game has surely hung: both clocks used up to the adjudication
    move (plus a margin for a game of Stockfish or a crashed engine's restart)."""
    moves = plan.draw_moves or 150
    if plan.st is not None:
        return 2 * moves * seconds_of(plan.st) + 30.0
    base = seconds_of(plan.tc)
    if plan.inc is not None:
        return 2 * (base + moves * plan.inc) + 30.0
    periods = moves // (plan.mps or 40) + 1
    return 2 * base * periods + 30.0


# ---- Reading the engine traffic ----


class ThinkingLine:
    def __init__(self, game, start, moves, previous, words, final, time_field, nodes):
        self.game = game  # game number in its match
        self.start = start  # "startpos" or a FEN
        self.moves = moves  # the moves of the game before the line
        self.previous = previous  # the moves before the last move xboard sent, or None
        self.words = words  # the line's moves
        self.final = final  # the last line before one of the engine's moves
        self.time_field = time_field
        self.nodes = nodes


def read_traffic(debug_parts):
    """The thinking lines of the first engine and the clocks xboard gave it, per game."""
    lines = []
    clocks = []
    # xboard sends "new" and "setboard" before it writes "New game (n)", so the position
    # carries over from one piece of the file to the next.
    start, moves, previous = "startpos", [], None
    last_line = None
    for number in sorted(debug_parts):
        for raw in debug_parts[number]:
            sent = SENT.match(raw)
            if sent:
                words = sent.group(1).split()
                if not words:
                    continue
                if words[0] == "new":
                    start, moves, previous = "startpos", [], None
                elif words[0] == "setboard":
                    start, moves, previous = " ".join(words[1:]), [], None
                elif words[0] == "time" and len(words) > 1 and re.match(r"^-?\d+$", words[1]):
                    clocks.append(int(words[1]))
                elif words[0] == "undo" and moves:
                    moves = moves[:-1]
                    previous = None
                elif words[0] == "remove":
                    moves = moves[:-2]
                    previous = None
                elif MOVE.match(words[-1]) and (len(words) == 1 or words[0] == "usermove"):
                    previous = list(moves)
                    moves = moves + [words[-1]]
                continue
            said = SAID.match(raw)
            if not said:
                continue
            text = said.group(1)
            if text.startswith("move "):
                if last_line is not None:
                    last_line.final = True
                    last_line = None
                moves = moves + [text.split()[1]]
                previous = None
                continue
            thinking = THINKING.match(text)
            if thinking and not text.strip().endswith("Book move"):
                line = ThinkingLine(number, start, list(moves), previous,
                                    thinking.group(5).split(), False,
                                    int(thinking.group(3)), int(thinking.group(4)))
                lines.append(line)
                last_line = line
    return lines, clocks


def replay_lines(pvcheck, lines):
    """For each line: None when its moves are legal in turn (after the moves of the game, or
    after the moves before the last one xboard sent, for a line the engine printed before it
    read that move), else the answer of quillet-pvcheck."""
    queries = []
    for line in lines:
        queries.append("%s | %s | %s" % (line.start, " ".join(line.moves), " ".join(line.words)))
        previous = line.previous if line.previous is not None else line.moves
        queries.append("%s | %s | %s" % (line.start, " ".join(previous), " ".join(line.words)))
    if not queries:
        return []
    result = subprocess.run([pvcheck], input="\n".join(queries) + "\n", capture_output=True,
                            text=True, timeout=600)
    answers = result.stdout.splitlines()
    verdicts = []
    for i, line in enumerate(lines):
        now = answers[2 * i] if 2 * i < len(answers) else "no answer"
        before = answers[2 * i + 1] if 2 * i + 1 < len(answers) else "no answer"
        verdicts.append(None if now.startswith("ok") or before.startswith("ok") else now)
    return verdicts


# ---- The soak ----


class Tally:
    """What one opponent and flow gave."""

    def __init__(self):
        self.report = match.MatchReport()
        self.lines = 0
        self.final_lines = 0
        self.illegal_lines = 0
        self.illegal_final_lines = 0
        self.bad_fields = 0
        self.lowest_clock = None


def opponent_name(command):
    return os.path.basename(shlex.split(command)[0]).replace(".sh", "")


def chunk_positions(out_dir, index, count):
    """A position file holding the positions of this match: the shipped file, rotated so that
    the matches go through all of it."""
    with open(POSITIONS_FILE) as f:
        fens = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    first = (index * count) % len(fens)
    chosen = [fens[(first + k) % len(fens)] for k in range(count)]
    path = os.path.join(out_dir, "positions.fen")
    with open(path, "w") as f:
        f.write("\n".join(chosen) + "\n")
    return path


def engine_directory(args, out):
    """Quillet's working directory: the one given, or a new one whose quillet.ini names the
    shipped books and the bitbase directory."""
    if args.engine_dir:
        return os.path.abspath(args.engine_dir)
    books = os.path.join(SOURCE_DIR, "resources", "books")
    path = os.path.join(out, "engine")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, "quillet.ini"), "w") as f:
        f.write("bookwhite %s\n" % os.path.join(books, "quillet-white.book"))
        f.write("bookblack %s\n" % os.path.join(books, "quillet-black.book"))
        if args.bitbases:
            f.write("path %s/\n" % os.path.abspath(args.bitbases).rstrip("/"))
    return path


def main():
    parser = argparse.ArgumentParser(
        description="Many games of Quillet under xboard across the flows a user meets.")
    parser.add_argument("--engine", required=True, help="the built quillet")
    parser.add_argument("--engine-dir", help="Quillet's working directory (its quillet.ini)")
    parser.add_argument("--bitbases", help="directory of egbbdll.dll and its tables, for the "
                        "quillet.ini written when --engine-dir is not given")
    parser.add_argument("--opponent", action="append", default=[], help="an xboard engine "
                        "(repeatable)")
    parser.add_argument("--uci-opponent", action="append", default=[],
                        help="a UCI engine, run through polyglot (repeatable)")
    parser.add_argument("--protocols", default="xboard",
                        help="Quillet's protocols, taken in turn: xboard, uci or both (xboard)")
    parser.add_argument("--flows", default=",".join(FLOWS),
                        help="comma-separated flows (default: %s)" % ",".join(FLOWS))
    parser.add_argument("--games", type=int, default=1000, help="games to play (1000)")
    parser.add_argument("--minutes", type=float, help="start no match after this many minutes")
    parser.add_argument("--lanes", type=int, help="matches at once (default and most: the "
                        "processors less one)")
    parser.add_argument("--chunk", type=int, default=4, help="games per match (4, even)")
    parser.add_argument("--out", help="directory for the games and traffic (a new one)")
    parser.add_argument("-v", "--verbose", action="store_true", help="list every game")
    args = parser.parse_args()

    flows = [name for name in args.flows.split(",") if name]
    protocols = [name for name in args.protocols.split(",") if name]
    unknown = [name for name in flows if name not in FLOWS]
    unknown += [name for name in protocols if name not in ("xboard", "uci")]
    opponents = [(command, False) for command in args.opponent]
    opponents += [(command, True) for command in args.uci_opponent]
    if unknown or not opponents or args.chunk < 2 or args.chunk % 2:
        parser.error("unknown flows %s" % unknown if unknown else
                     "no opponent given" if not opponents else "--chunk must be even")
    pvcheck = os.path.join(os.path.dirname(os.path.abspath(args.engine)), "quillet-pvcheck")
    programs = [args.engine, pvcheck] + [shlex.split(c)[0] for c, _ in opponents]
    if args.uci_opponent or "uci" in protocols:
        programs.append("polyglot")
    lacking = match.missing_tools(programs)
    if lacking:
        print("soak.py: not found: %s" % ", ".join(lacking), file=sys.stderr)
        return 2
    match.run_under_xvfb()

    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    most = max(1, (cores or 2) - 1)
    lanes = min(args.lanes or most, most)
    out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="quillet-soak-")
    os.makedirs(out, exist_ok=True)
    engine_dir = engine_directory(args, out)

    def absolute_command(command):
        words = shlex.split(command)
        words[0] = match.find_program(words[0])
        return " ".join(shlex.quote(word) for word in words)

    engine = absolute_command(args.engine)
    combos = [(flow, command, uci, protocol) for flow in flows for command, uci in opponents
              for protocol in protocols]
    tallies = {}
    faults = []
    started_at = time.monotonic()
    deadline = started_at + 60 * args.minutes if args.minutes else None
    scheduled = 0
    index = 0
    running = []
    print("soak: %d games, %d lanes, flows %s, opponents %s; games in %s"
          % (args.games, lanes, ",".join(flows),
             ", ".join(opponent_name(c) for c, _ in opponents), out), flush=True)

    def start_next():
        nonlocal scheduled, index
        flow, command, uci, protocol = combos[index % len(combos)]
        games = min(args.chunk, args.games - scheduled)
        games += games % 2
        label = "%04d-%s-%s%s" % (index, flow, opponent_name(command),
                                  "-uci" if protocol == "uci" else "")
        match_dir = os.path.join(out, label)
        os.makedirs(match_dir, exist_ok=True)
        settings = dict(FLOWS[flow])
        if settings.pop("positions", False):
            settings["positions"] = chunk_positions(match_dir, index, games // 2)
        plan = SoakPlan(engine=engine, opponent=absolute_command(command), games=games,
                        engine_dir=engine_dir, opponent_dir=match_dir, uci_opponent=uci,
                        label=label, pause_ms=500, uci=protocol == "uci", **settings)
        plan.flow = flow + ("-uci" if protocol == "uci" else "")
        plan.opponent_name = opponent_name(command)
        process, pgn, debug, _ = match.start_match(plan, match_dir)
        bound = games * game_bound(plan) + 60.0
        running.append((plan, process, pgn, debug, time.monotonic() + bound))
        scheduled += games
        index += 1

    while running or (scheduled < args.games and (deadline is None or
                                                  time.monotonic() < deadline)):
        while (len(running) < lanes and scheduled < args.games
               and (deadline is None or time.monotonic() < deadline)):
            start_next()
        time.sleep(0.5)
        for entry in list(running):
            plan, process, pgn, debug, bound = entry
            if process.poll() is None and time.monotonic() < bound:
                continue
            killed = match.wait_match(process, bound)
            running.remove(entry)
            pgn_text = open(pgn, errors="replace").read() if os.path.exists(pgn) else ""
            debug_text = open(debug, errors="replace").read() if os.path.exists(debug) else ""
            tally = tallies.setdefault((plan.opponent_name, plan.flow), Tally())
            before = len(tally.report.failures)
            tally.report.add_match(plan, pgn_text, debug_text, killed)
            faults.extend(tally.report.failures[before:])
            lines, clocks = read_traffic(match.split_debug_by_game(debug_text))
            if plan.uci:
                lines = []
            for line, verdict in zip(lines, replay_lines(pvcheck, lines)):
                tally.lines += 1
                tally.final_lines += line.final
                bad_field = line.time_field < 0 or line.nodes < 0
                tally.bad_fields += bad_field
                if bad_field:
                    faults.append("%s game %d: thinking line with a negative field: %d %d %s"
                                  % (plan.label, line.game, line.time_field, line.nodes,
                                     " ".join(line.words)))
                if verdict is not None:
                    tally.illegal_lines += 1
                    tally.illegal_final_lines += line.final
                    faults.append("%s game %d: illegal thinking line after %d half-moves "
                                  "(%s): %s" % (plan.label, line.game, len(line.moves), verdict,
                                                " ".join(line.words)))
            if clocks:
                low = min(clocks)
                tally.lowest_clock = low if tally.lowest_clock is None else min(
                    low, tally.lowest_clock)
            played = sum(t.report.wins + t.report.draws + t.report.losses
                         for t in tallies.values())
            print("%s finished%s: %d games so far, %d faults, %.0f min"
                  % (plan.label, " (killed)" if killed else "", played, len(faults),
                     (time.monotonic() - started_at) / 60.0), flush=True)

    print_summary(tallies, faults, args.verbose, time.monotonic() - started_at)
    print("Games and engine traffic: %s" % out)
    return 1 if faults else 0


def print_summary(tallies, faults, verbose, seconds):
    total = match.MatchReport()
    print("\n%-10s %-10s %6s %16s %7s %8s %9s %10s" % ("opponent", "flow", "games", "Quillet",
                                                        "score", "lines", "illegal", "low clock"))
    for (name, flow), tally in sorted(tallies.items()):
        r = tally.report
        games = r.wins + r.draws + r.losses
        score = 100.0 * (r.wins + 0.5 * r.draws) / games if games else 0.0
        clock = "%.2f s" % (tally.lowest_clock / 100.0) if tally.lowest_clock is not None else "-"
        print("%-10s %-10s %6d %16s %6.1f%% %8d %4d/%-4d %10s"
              % (name, flow, games, "+%d =%d -%d" % (r.wins, r.draws, r.losses), score,
                 tally.lines, tally.illegal_lines, tally.illegal_final_lines, clock))
        total.wins += r.wins
        total.draws += r.draws
        total.losses += r.losses
        for kind in match.ENDING_KINDS:
            total.endings[kind] += r.endings[kind]
        for field in ("time_forfeits", "illegal_moves", "false_claims", "crashes", "unfinished"):
            setattr(total, field, getattr(total, field) + getattr(r, field))
        total.traffic += r.traffic
        if verbose:
            for label, number, colour, outcome, kind, comment in r.games:
                print("    %s game %d  Quillet %-5s %-5s %-22s {%s}"
                      % (label, number, colour, outcome or "-", kind, comment))
    print("(illegal: thinking lines with a move not legal in turn / of them the last line "
          "before a move)")
    print()
    total.print_summary()
    lines = sum(t.lines for t in tallies.values())
    finals = sum(t.final_lines for t in tallies.values())
    print("Thinking lines replayed: %d (%d last before a move); illegal: %d (%d last); "
          "negative fields: %d"
          % (lines, finals, sum(t.illegal_lines for t in tallies.values()),
             sum(t.illegal_final_lines for t in tallies.values()),
             sum(t.bad_fields for t in tallies.values())))
    clocks = [t.lowest_clock for t in tallies.values() if t.lowest_clock is not None]
    if clocks:
        print("Lowest clock seen: %.2f s" % (min(clocks) / 100.0))
    print("Time: %.1f min" % (seconds / 60.0))
    # Faults by kind; the first few of each kind in full.
    kinds = {}
    for fault in faults:
        kind = re.sub(r"^\S+ (game \d+: )?", "", fault)
        kind = re.sub(r"\d+", "N", re.split(r"[:(]", kind)[0].strip())
        kinds.setdefault(kind, []).append(fault)
    for kind, listed in sorted(kinds.items()):
        print("%d x %s" % (len(listed), kind))
        for fault in listed[:FAULTS_SHOWN]:
            print("FAULT: " + fault)
    print("%d faults" % len(faults))


if __name__ == "__main__":
    sys.exit(main())
