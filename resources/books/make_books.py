#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Builds Quillet's default opening books from the ECO classification lines of pgn-extract.

    resources/books/make_books.py --book-tool build/quillet-book \
        [--eco /usr/share/pgn-extract/eco.pgn] [--stockfish /usr/games/stockfish]

eco.pgn names about two thousand opening lines, sound and unsound alike. Each line is replayed
by quillet-book (which also drops the lines the engine can never use: as White those not
opening e2e4, d2d4, c2c4 or g1f3, its fixed first moves), then every move of the book's own
side is checked with Stockfish at a fixed depth: a line is cut before the first such move that
gives away more than MAX_DROP centipawns against the best move or leaves that side worse than
WORST_SCORE. The opponent's moves are not judged: the book must have good answers to bad
moves too. Repeated lines and lines that another line continues are dropped; the rest keep
eco.pgn's order, so a move shared by many named variations is chosen more often.

Writes quillet-white.book and quillet-black.book beside this script. Standard library only.
"""

import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEPTH = 14
# Centipawns: how much worse than the best move a book move may be ...
MAX_DROP = 40
# ... and how bad the position after it may be for the side that plays it.
WORST_SCORE = {"white": -25, "black": -70}
# A move further than this from the best must also be shared by several eco lines: a named
# main line with sub-variations, not a one-off such as 1.g3 h5.
CLOSE_DROP = 15
MIN_SHARED_LINES = 2
HALF_MOVES = 30


def book_lines(book_tool, eco, side):
    result = subprocess.run([book_tool, "--for", side, "-n", str(HALF_MOVES), "--spaced", eco],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("quillet-book failed:\n" + result.stderr)
    return [line.split() for line in result.stdout.split("\n") if line]


class Stockfish:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 32")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, text):
        self.process.stdin.write(text + "\n")

    def wait_for(self, word):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            lines.append(line)
            if line.startswith(word):
                return lines

    def score(self, moves):
        """Centipawns for the side to move after the moves, at DEPTH."""
        self.send("ucinewgame")
        self.send("position startpos moves " + " ".join(moves))
        self.send("go depth %d" % DEPTH)
        score = 0
        for line in self.wait_for("bestmove"):
            words = line.split()
            if "score" in words:
                kind, value = words[words.index("score") + 1:words.index("score") + 3]
                score = int(value) if kind == "cp" else (10000 if int(value) > 0 else -10000)
        return score

    def close(self):
        self.send("quit")
        self.process.wait()


def score_positions(positions, program, jobs):
    """{moves tuple: score for the side to move} for every position."""
    positions = sorted(positions)
    chunks = [positions[k::jobs] for k in range(jobs)]

    def work(chunk):
        engine = Stockfish(program)
        scores = {position: engine.score(list(position)) for position in chunk}
        engine.close()
        return scores

    scores = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for part in pool.map(work, chunks):
            scores.update(part)
    return scores


def sound_prefix(moves, side, scores, shared):
    """The line cut before the first unsound move of the book's side. shared counts the eco
    lines through each sequence of moves."""
    first = 0 if side == "white" else 1
    for ply in range(first, len(moves), 2):
        before = scores[tuple(moves[:ply])]  # for the mover
        after = -scores[tuple(moves[:ply + 1])]  # for the mover
        drop = before - after
        rare = shared[tuple(moves[:ply + 1])] < MIN_SHARED_LINES
        if drop > MAX_DROP or after < WORST_SCORE[side] or (drop > CLOSE_DROP and rare):
            return moves[:ply]
    return moves


def serves_side(moves, side):
    return len(moves) >= (3 if side == "white" else 2)


def thin(lines):
    """Each line once, and no line that another line continues; first occurrences in order."""
    unique = list(dict.fromkeys(lines))
    ordered = sorted(unique)
    prefixes = {a for a, b in zip(ordered, ordered[1:]) if b.startswith(a)}
    return [line for line in unique if line not in prefixes]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--book-tool", required=True, help="the built quillet-book")
    parser.add_argument("--eco", default="/usr/share/pgn-extract/eco.pgn")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    parser.add_argument("--out", default=HERE)
    args = parser.parse_args()

    lines = {side: book_lines(args.book_tool, args.eco, side) for side in ("white", "black")}
    positions = set()
    for side_lines in lines.values():
        for moves in side_lines:
            for ply in range(len(moves) + 1):
                positions.add(tuple(moves[:ply]))
    print("scoring %d positions at depth %d" % (len(positions), DEPTH), flush=True)
    scores = score_positions(positions, args.stockfish, args.jobs)

    for side, side_lines in lines.items():
        shared = collections.Counter(tuple(moves[:ply + 1]) for moves in side_lines
                                     for ply in range(len(moves)))
        kept = []
        served = 0
        for moves in side_lines:
            sound = sound_prefix(moves, side, scores, shared)
            if serves_side(sound, side):
                kept.append("".join(sound))
                served += 1
        kept = thin(kept)
        path = os.path.join(args.out, "quillet-%s.book" % side)
        with open(path, "w") as f:
            f.write("".join(line + "\n" for line in kept))
        print("%s: %d of %d eco lines, %d book lines -> %s"
              % (side, served, len(side_lines), len(kept), path))


if __name__ == "__main__":
    main()
