#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""Plays Quillet against another xboard engine through xboard's match mode and scores it.

xboard runs the games (under a virtual X server, since it needs a display even with -noGUI),
keeps the clocks, judges every move and every result claim, and saves the games as PGN and the
engine traffic in a debug file. This script reads both and prints the score, how the games
ended, the engine's time forfeits, illegal moves and crashes, and an Elo difference with its
95% margin.

    tools/match.py --engine build/quillet --engine-dir resources/books \
        --opponent fairymax -n 10 --tc 0:10 --inc 0.1

Quillet is always xboard's first engine; -matchGames alternates the colours, so it plays
White in the odd games and Black in the even ones. With --uci Quillet speaks UCI behind
Debian's polyglot (package polyglot), the adapter through which xboard runs UCI engines. The module is also imported by the
xboard game test, which runs several matches at once and checks the same findings.

A match of Quillet's search threads against one thread: --threads 2 (xboard's own "cores" to
both engines, 1 unless -smpCores says otherwise, would set back any other setting before each
game). Lanes side by side, each with its own --out directory and its own share of positions,
are scored together with --score DIR...
"""

import argparse
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

GAMES_DIR_PATHS = ["/usr/games", "/usr/local/games"]

# Endings by kind, in the order the summary lists them.
ENDING_KINDS = [
    "mate",
    "resignation",
    "time forfeit",
    "illegal move",
    "false claim",
    "crash",
    "repetition",
    "50 moves",
    "insufficient material",
    "stalemate",
    "adjudication",
    "agreement",
    "unfinished",
    "other",
]


def find_program(name):
    """The full path of a program on PATH or in the games directories, or None."""
    if os.sep in name:
        return os.path.abspath(name) if os.access(name, os.X_OK) else None
    search = os.environ.get("PATH", "").split(os.pathsep) + GAMES_DIR_PATHS
    return shutil.which(name, path=os.pathsep.join(search))


def polyglot_command(engine, engine_dir=None, log_path=None):
    """The command under which xboard runs Quillet in UCI mode: polyglot, given the engine's
    command and its working directory (polyglot starts the engine there), logging the UCI
    traffic to log_path when given."""
    words = [find_program("polyglot") or "polyglot", "-noini", "-ec", engine]
    if engine_dir:
        words += ["-ed", engine_dir]
    if log_path:
        words += ["-log", "true", "-lf", log_path]
    return " ".join(shlex.quote(word) for word in words)


def missing_tools(engine_programs=()):
    """Names of the programs a match needs and this machine lacks."""
    needed = ["xboard", "xvfb-run", "Xvfb", "xauth"] + list(engine_programs)
    return [name for name in needed if find_program(name) is None]


# ---- Running xboard ----


class MatchPlan:
    """One xboard match: the two engines, the number of games, the clock and the positions."""

    def __init__(self, engine, opponent, games=2, tc="0:10", inc=None, mps=None, st=None,
                 engine_dir=None, opponent_dir=None, positions=None, ponder=False,
                 draw_moves=0, pause_ms=1000, label="match", depth=None, loss_threshold=0,
                 uci=False, threads=None, opponent_threads=None):
        self.engine = engine  # command line of Quillet, xboard's first engine
        self.opponent = opponent  # command line of the other engine
        self.games = games
        self.tc = tc  # base time, minutes[:seconds]
        self.inc = inc  # increment in seconds, or None for moves-per-period mode
        self.mps = mps  # moves per period when inc is None
        self.st = st  # time per move as minutes[:seconds] ("0:01"), overriding tc/inc/mps
        self.engine_dir = engine_dir
        self.opponent_dir = opponent_dir
        self.positions = positions  # FEN file: each position is played twice, colours swapped
        self.ponder = ponder
        self.draw_moves = draw_moves  # xboard adjudicates a draw after this many moves; 0 never
        self.pause_ms = pause_ms
        self.label = label
        self.depth = depth  # depth limit in plies sent to both engines ("sd"), or None
        # xboard adjudicates a loss once both engines agree for 6 plies that one side's score
        # is below minus this many centipawns; 0 never
        self.loss_threshold = loss_threshold
        self.uci = uci  # Quillet in UCI mode behind polyglot
        # Search threads of each engine, or None for the front end's count. xboard sends its
        # -smpCores count (1 unless given) as "cores" to both engines before every game; these
        # are sent as "cores N" after its "new", so they decide.
        self.threads = threads
        self.opponent_threads = opponent_threads

    def first_engine(self, debug_path):
        """xboard's command for Quillet: the engine itself, or polyglot in front of it (whose
        UCI traffic goes to a log beside xboard's debug file)."""
        if not self.uci:
            return self.engine
        return polyglot_command(self.engine, self.engine_dir,
                                os.path.splitext(debug_path)[0] + ".polyglot.log")

    def xboard_arguments(self, pgn_path, debug_path):
        args = ["-noGUI", "-matchGames", str(self.games),
                "-fcp", self.first_engine(debug_path), "-scp", self.opponent,
                "-saveGameFile", pgn_path,
                "-debugMode", "true", "-nameOfDebugFile", debug_path,
                "-popupExitMessage", "false", "-popupMoveErrors", "false",
                "-autoCallFlag", "true", "-testClaims", "true", "-checkMates", "true",
                "-materialDraws", "true", "-trivialDraws", "false",
                "-matchPause", str(self.pause_ms),
                "-saveSettingsOnExit", "false", "-soundProgram", "true",
                "-ponderNextMove", "true" if self.ponder else "false"]
        if self.engine_dir:
            args += ["-fd", self.engine_dir]
        if self.opponent_dir:
            args += ["-sd", self.opponent_dir]
        if self.st is not None:
            args += ["-st", str(self.st)]
        else:
            args += ["-tc", self.tc]
            if self.inc is not None:
                args += ["-inc", str(self.inc)]
            else:
                args += ["-mps", str(self.mps or 40)]
        if self.positions:
            args += ["-loadPositionFile", self.positions, "-loadPositionIndex", "-2"]
        if self.draw_moves:
            args += ["-adjudicateDrawMoves", str(self.draw_moves)]
        if self.depth is not None:
            args += ["-depth", str(self.depth)]
        if self.loss_threshold:
            args += ["-adjudicateLossThreshold", str(-abs(self.loss_threshold))]
        for option, count in (("-firstInitString", self.threads),
                              ("-secondInitString", self.opponent_threads)):
            if count is not None:
                args += [option, "new\\ncores %d\\n" % count]
        return args


def start_match(plan, out_dir):
    """Starts xboard on the plan inside out_dir; returns the process and the file paths.

    xboard's HOME is out_dir, so the settings file it writes stays there. DISPLAY must name a
    running X server (see run_under_xvfb)."""
    os.makedirs(out_dir, exist_ok=True)
    pgn_path = os.path.join(out_dir, plan.label + ".pgn")
    debug_path = os.path.join(out_dir, plan.label + ".debug")
    log_path = os.path.join(out_dir, plan.label + ".log")
    for path in (pgn_path, debug_path):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ)
    env["HOME"] = out_dir
    env["PATH"] = env.get("PATH", "") + os.pathsep + os.pathsep.join(GAMES_DIR_PATHS)
    log = open(log_path, "w")
    process = subprocess.Popen([find_program("xboard")] + plan.xboard_arguments(pgn_path, debug_path),
                               cwd=out_dir, env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True)
    log.close()
    return process, pgn_path, debug_path, log_path


def wait_match(process, deadline):
    """Waits for xboard until the deadline (a time.monotonic value); kills it after that.

    Returns True when xboard had to be killed."""
    try:
        process.wait(timeout=max(1.0, deadline - time.monotonic()))
        return False
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 15)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()
        return True


def run_under_xvfb():
    """Re-runs this script under xvfb-run when no virtual display has been set up for it."""
    if os.environ.get("QUILLET_MATCH_XVFB") == "1":
        return
    env = dict(os.environ)
    env["QUILLET_MATCH_XVFB"] = "1"
    command = [find_program("xvfb-run"), "-a", "-s", "-screen 0 1024x768x24",
               sys.executable] + sys.argv
    sys.stdout.flush()
    result = subprocess.run(command, env=env)
    sys.exit(result.returncode)


# ---- Reading the games ----

RESULT_TOKENS = ("1-0", "0-1", "1/2-1/2", "*")
SCORE_COMMENT = re.compile(r"^[+-]?\d+(\.\d+)?/\d+")


def parse_pgn(text):
    """The games of a PGN text: a list of dicts with "tags", "moves" (SAN words),
    "comment" (the last comment before the result) and "result" (the movetext's token)."""
    games = []
    game = None
    body = []

    def finish():
        if game is not None:
            game.update(parse_movetext("\n".join(body)))
            games.append(game)

    for line in text.splitlines():
        tag = re.match(r'^\s*\[(\w+)\s+"(.*)"\]\s*$', line)
        if tag:
            if game is None or body:
                finish()
                game = {"tags": {}}
                body = []
            game["tags"][tag.group(1)] = tag.group(2)
        elif game is not None:
            body.append(line)
    finish()
    return games


def parse_movetext(text):
    moves = []
    comments = []
    result = None
    last_comment = ""
    i = 0
    depth = 0
    while i < len(text):
        c = text[i]
        if c == "{":
            end = text.find("}", i)
            end = len(text) if end < 0 else end
            comment = text[i + 1:end].strip()
            if depth == 0:
                comments.append(comment)
                # A score and depth such as "+0.25/9 0.3" annotates a move; it ends no game.
                last_comment = "" if SCORE_COMMENT.match(comment) else comment
            i = end + 1
        elif c == ";":
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
        elif c == "(":
            depth += 1
            i += 1
        elif c == ")":
            depth -= 1
            i += 1
        elif c.isspace():
            i += 1
        elif c == "}":
            i += 1
        else:
            word = re.match(r"[^\s{}();]+", text[i:]).group(0)
            i += len(word)
            if depth:
                continue
            if word in RESULT_TOKENS:
                result = word
                break
            word = re.sub(r"^\d+\.+", "", word)
            if word and not word.startswith("$"):
                moves.append(word)
    return {"moves": moves, "comment": last_comment, "result": result, "comments": comments}


# Kinds of ending by the words of the termination comment, tried in this order.
ENDING_PATTERNS = [
    ("time forfeit", r"on time|time forfeit|flag"),
    ("illegal move", r"illegal|invalid move"),
    ("false claim", r"false"),
    ("crash", r"exit|crash|error writing|disconnect|terminated|killed"),
    ("insufficient material", r"insufficient|bare king|mating material"),
    ("stalemate", r"stalemate"),
    ("mate", r"\bmates?\b|checkmate"),
    ("repetition", r"repetition"),
    ("50 moves", r"\b50\b|fifty"),
    ("resignation", r"resign"),
    ("adjudication", r"adjudicat|long game"),
    ("agreement", r"agree|draw"),
]


def ending_kind(comment, result):
    """The kind of ending named by xboard's or an engine's termination comment."""
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return "unfinished"
    text = comment.lower()
    for kind, pattern in ENDING_PATTERNS:
        if re.search(pattern, text):
            return kind
    return "other"


def engine_is_white(game, index):
    """Whether xboard's first engine had White in the game of that 0-based index."""
    try:
        round_number = int(game["tags"].get("Round", index + 1))
    except ValueError:
        round_number = index + 1
    return round_number % 2 == 1


def engine_outcome(game, white):
    """"win", "draw", "loss" for the engine, or None for an unfinished game."""
    result = game["tags"].get("Result") or game.get("result")
    if result == "1/2-1/2":
        return "draw"
    if result == "1-0":
        return "win" if white else "loss"
    if result == "0-1":
        return "loss" if white else "win"
    return None


# ---- Reading the engine traffic ----


def split_debug_by_game(text):
    """The debug file cut at xboard's "New game (n)" lines: {game number: lines}."""
    parts = {0: []}
    current = 0
    for line in text.splitlines():
        found = re.match(r"New game \((\d+)\)", line)
        if found:
            current = int(found.group(1))
            parts[current] = []
        parts[current].append(line)
    return parts


def engine_traffic_problems(lines, slot="first"):
    """What the engine in that slot did wrong in some debug lines, as (kind, line) pairs:
    moves it refused from the front end, commands it did not know, moves out of turn,
    a dead process."""
    problems = []
    said = re.compile(r"^\d+ <%s\s*: (.*)$" % slot)
    for line in lines:
        spoken = said.match(line)
        if spoken:
            words = spoken.group(1)
            if words.startswith("Illegal move"):
                problems.append(("refused a move", line))
            elif words.startswith("Error"):
                problems.append(("error line", line))
            continue
        lowered = line.lower()
        if "out of turn" in lowered and slot in lowered:
            problems.append(("moved out of turn", line))
        elif ("error writing to %s" % slot) in lowered or ("%s chess program" % slot) in lowered:
            problems.append(("process died", line))
        elif slot in lowered and ("exited" in lowered or "crash" in lowered):
            problems.append(("process died", line))
    return problems


DEBUG_TRAFFIC = re.compile(r"^(\d+) ([<>])(first|second)\s*: (.*)$")
THREADS_NOTE = re.compile(r"^\d+ <(first|second)\s*: # Search threads (\d+)\.")


def search_threads_by_game(debug_parts):
    """The search threads that Quillet's notes ("# Search threads N.") had set for each engine
    slot by the end of each game's part of the debug file: {slot: {game number: count}}."""
    current = {}
    found = {"first": {}, "second": {}}
    for number in sorted(debug_parts):
        for line in debug_parts[number]:
            note = THREADS_NOTE.match(line)
            if note:
                current[note.group(1)] = int(note.group(2))
        if number > 0:
            for slot, count in current.items():
                found[slot][number] = count
    return found


# Scores beyond this are mate scores in the engine's thinking lines.
MATE_THRESHOLD = 9743
# A search whose last thinking line is this deep or shallower answered a forced move.
FORCED_MOVE_DEPTH = 2
SCORED_LINE = re.compile(r"^(\d+) (-?\d+) \d+ \d+")


def engine_move_times(lines, slot="first"):
    """The engine's thinking time for each move it sent in some debug lines, as xboard saw it:
    from the last line xboard sent it (the opponent's move or "go") to its "move" line. A list
    of (seconds, book, settled) triples; book is True for a move announced as a book move,
    settled for a search that ended before its time by design: on a clock the engine answers a
    forced move after depth 1 (2 at most) and stops at a proved mate, so its last thinking line
    before the move is that shallow or has a mate score."""
    times = []
    started = None
    book = False
    settled = False
    for line in lines:
        traffic = DEBUG_TRAFFIC.match(line)
        if not traffic or traffic.group(3) != slot:
            continue
        stamp, direction, words = int(traffic.group(1)), traffic.group(2), traffic.group(4)
        scored = SCORED_LINE.match(words)
        if direction == ">":
            started = stamp
            book = False
            settled = False
        elif words.endswith("Book move"):
            book = True
        elif scored:
            settled = (int(scored.group(1)) <= FORCED_MOVE_DEPTH
                       or abs(int(scored.group(2))) > MATE_THRESHOLD)
        elif words.startswith("move ") and started is not None:
            times.append(((stamp - started) / 1000.0, book, settled))
            started = None
            book = False
            settled = False
    return times


# polyglot writes a positive score with its sign.
THINKING_LINE = re.compile(r"^(\d+) [-+]?\d+ (\d+) (\d+)(\s+\S.*)?$")
STATUS_LINE = re.compile(r"^stat01: (\d+) (\d+) (\d+) \d+ \d+")


def engine_thinking(lines, slot="first"):
    """The engine's thinking and status lines in some debug lines, in order: a list of dicts
    with "stamp" (xboard's milliseconds), "status" (a stat01 line), "depth", "centiseconds"
    and "nodes". Book lines ("0 0 0 0 Book move") are left out."""
    found = []
    for line in lines:
        traffic = DEBUG_TRAFFIC.match(line)
        if not traffic or traffic.group(3) != slot or traffic.group(2) != "<":
            continue
        words = traffic.group(4).strip()
        status = STATUS_LINE.match(words)
        thinking = THINKING_LINE.match(words)
        if status:
            found.append(dict(stamp=int(traffic.group(1)), status=True,
                              centiseconds=int(status.group(1)), nodes=int(status.group(2)),
                              depth=int(status.group(3))))
        elif thinking and not words.endswith("Book move"):
            found.append(dict(stamp=int(traffic.group(1)), status=False,
                              depth=int(thinking.group(1)),
                              centiseconds=int(thinking.group(2)),
                              nodes=int(thinking.group(3))))
    return found


# ---- Scoring ----


def to_elo(score):
    """The Elo difference that expects the score (a fraction of the games)."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_estimate(wins, draws, losses):
    """The Elo difference and its 95% interval from the score and its standard deviation.

    Returns (elo, low, high); an end is +/-inf where the score's interval reaches 0% or 100%,
    and (elo, None, None) for fewer than two games."""
    games = wins + draws + losses
    if games == 0:
        return 0.0, None, None
    score = (wins + 0.5 * draws) / games
    variance = (wins * (1.0 - score) ** 2 + draws * (0.5 - score) ** 2
                + losses * (0.0 - score) ** 2) / games
    error = math.sqrt(variance / games)
    if games < 2:
        return to_elo(score), None, None
    return to_elo(score), to_elo(score - 1.96 * error), to_elo(score + 1.96 * error)


def elo_text(value):
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    return "%+.0f" % (value if abs(value) >= 0.5 else 0.0)


class MatchReport:
    """Everything found about the engine in one or more finished matches."""

    def __init__(self):
        self.wins = self.draws = self.losses = 0
        self.endings = {kind: 0 for kind in ENDING_KINDS}
        self.time_forfeits = 0
        self.illegal_moves = 0
        self.false_claims = 0
        self.crashes = 0
        self.unfinished = 0
        self.traffic = []  # (label, game number, kind, line)
        self.failures = []  # engine faults, one text each
        self.games = []  # (label, game number, engine colour, outcome, kind, comment)
        self.move_times = []  # (label, game number, seconds, book move, settled search)
        self.deepest = {}  # label: the deepest iteration in the engine's thinking lines
        # The opponent's losses by a fault of its own: {kind: count}
        self.opponent_faults = {}
        # Search threads each engine had in its games, by Quillet's notes: {slot: set of counts}
        self.threads = {"first": set(), "second": set()}

    def add_match(self, plan, pgn_text, debug_text, killed):
        games = parse_pgn(pgn_text)
        debug_parts = split_debug_by_game(debug_text)
        for index, game in enumerate(games):
            white = engine_is_white(game, index)
            outcome = engine_outcome(game, white)
            result = game["tags"].get("Result") or game.get("result")
            kind = ending_kind(game["comment"], result)
            number = index + 1
            colour = "White" if white else "Black"
            self.games.append((plan.label, number, colour, outcome, kind, game["comment"]))
            self.endings[kind] += 1
            if outcome == "win":
                self.wins += 1
            elif outcome == "draw":
                self.draws += 1
            elif outcome == "loss":
                self.losses += 1
            else:
                self.unfinished += 1
                self.failures.append("%s game %d: no result (%s)" % (plan.label, number, result))
            if result in ("1-0", "0-1") and not game["comment"]:
                self.failures.append("%s game %d: %s without a termination comment"
                                     % (plan.label, number, result))
            if outcome == "loss" and kind in ("time forfeit", "illegal move", "false claim",
                                              "crash"):
                if kind == "time forfeit":
                    self.time_forfeits += 1
                elif kind == "illegal move":
                    self.illegal_moves += 1
                elif kind == "false claim":
                    self.false_claims += 1
                else:
                    self.crashes += 1
                self.failures.append("%s game %d: Quillet (%s) lost by %s: {%s}"
                                     % (plan.label, number, colour, kind, game["comment"]))
            elif outcome == "win" and kind in ("time forfeit", "illegal move", "false claim",
                                               "crash"):
                self.opponent_faults[kind] = self.opponent_faults.get(kind, 0) + 1
        # Piece 0 of the debug file is the start-up before the first game.
        for number in sorted(debug_parts):
            for seconds, book, settled in engine_move_times(debug_parts[number]):
                self.move_times.append((plan.label, number, seconds, book, settled))
            for line in engine_thinking(debug_parts[number]):
                self.deepest[plan.label] = max(self.deepest.get(plan.label, 0), line["depth"])
            for problem, line in engine_traffic_problems(debug_parts[number]):
                self.traffic.append((plan.label, number, problem, line))
                if problem != "error line":
                    self.failures.append("%s game %d: Quillet %s: %s"
                                         % (plan.label, number, problem, line.strip()))
        for slot, counts in search_threads_by_game(debug_parts).items():
            self.threads[slot].update(counts.values())
        missing = plan.games - len(games)
        if missing > 0:
            self.unfinished += missing
            self.failures.append("%s: %d of %d games missing from the PGN%s"
                                 % (plan.label, missing, plan.games,
                                    " (xboard was stopped: hang)" if killed else ""))
        elif killed:
            self.failures.append("%s: xboard did not exit in time (hang)" % plan.label)

    def move_time_stats(self, label=None, settled=True):
        """(searched moves, mean seconds, longest seconds, book moves) of the engine's moves,
        of one plan when label is given; with settled False, the searches that ended early by
        design (a forced move, a proved mate) are left out."""
        chosen = [(seconds, book) for plan_label, _, seconds, book, early in self.move_times
                  if (label is None or plan_label == label) and (settled or not early)]
        searched = [seconds for seconds, book in chosen if not book]
        books = len(chosen) - len(searched)
        if not searched:
            return 0, 0.0, 0.0, books
        return len(searched), sum(searched) / len(searched), max(searched), books

    def print_summary(self, out=sys.stdout):
        played = self.wins + self.draws + self.losses
        score = self.wins + 0.5 * self.draws
        print("Games: %d   Quillet: +%d =%d -%d   score %.1f/%d (%.1f%%)"
              % (played, self.wins, self.draws, self.losses, score, played,
                 100.0 * score / played if played else 0.0), file=out)
        elo, low, high = elo_estimate(self.wins, self.draws, self.losses)
        if low is None:
            interval = "(too few games for a margin)"
        elif low == high:
            interval = "(every game had the same result: no margin)"
        elif math.isinf(low) or math.isinf(high) or math.isinf(elo):
            interval = "(95%% interval %s to %s)" % (elo_text(low), elo_text(high))
        else:
            interval = "+/- %.0f (95%%: %s to %s)" % ((high - low) / 2.0, elo_text(low),
                                                     elo_text(high))
        print("Elo difference: %s %s" % (elo_text(elo), interval), file=out)
        print("Endings:", file=out)
        for kind in ENDING_KINDS:
            if self.endings[kind]:
                print("  %-22s %d" % (kind, self.endings[kind]), file=out)
        print("Quillet time forfeits: %d   illegal moves: %d   false claims: %d   crashes: %d"
              "   unfinished games: %d"
              % (self.time_forfeits, self.illegal_moves, self.false_claims, self.crashes,
                 self.unfinished), file=out)
        count, mean, longest, books = self.move_time_stats()
        if count:
            print("Quillet time per searched move: mean %.3f s, longest %.3f s over %d moves"
                  " (and %d book moves)" % (mean, longest, count, books), file=out)
        if self.opponent_faults:
            print("Opponent lost by: %s" % ", ".join("%s %d" % (kind, count) for kind, count
                                                    in sorted(self.opponent_faults.items())),
                  file=out)
        threads = ["%s %s" % (name, "/".join(str(count) for count in sorted(self.threads[slot])))
                   for slot, name in (("first", "Quillet"), ("second", "opponent"))
                   if self.threads[slot]]
        if threads:
            print("Search threads in the games, by the engines' notes: %s" % ", ".join(threads),
                  file=out)
        for label, number, problem, line in self.traffic:
            print("  %s game %d: %s: %s" % (label, number, problem, line.strip()), file=out)


def run_matches(plans, out_dir, timeout, jobs=1, verbose=True):
    """Runs the matches, at most jobs at a time, each killed after timeout seconds, and
    returns the MatchReport. DISPLAY must be set."""
    report = MatchReport()
    pending = list(plans)
    running = []
    while pending or running:
        while pending and len(running) < max(1, jobs):
            plan = pending.pop(0)
            process, pgn, debug, log = start_match(plan, out_dir)
            if verbose:
                print("started %s: %d games" % (plan.label, plan.games), flush=True)
            running.append((plan, process, pgn, debug, time.monotonic() + timeout))
        time.sleep(0.5)
        for entry in list(running):
            plan, process, pgn, debug, deadline = entry
            if process.poll() is None and time.monotonic() < deadline:
                continue
            killed = wait_match(process, deadline)
            running.remove(entry)
            pgn_text = open(pgn, errors="replace").read() if os.path.exists(pgn) else ""
            debug_text = open(debug, errors="replace").read() if os.path.exists(debug) else ""
            report.add_match(plan, pgn_text, debug_text, killed)
            if verbose:
                print("finished %s%s" % (plan.label, " (killed)" if killed else ""), flush=True)
    return report


# ---- Analysis under xboard ----


def run_analysis(engine, fen, seconds, out_dir, engine_dir=None, label="analysis", uci=False):
    """Lets xboard analyse the position with the engine for about that many seconds (its
    Analysis mode: "analyze", then a status request "." every 2 seconds) and stops it; with
    uci the engine speaks UCI behind polyglot.

    Returns an AnalysisReport of the engine's lines. DISPLAY must name a running X server."""
    os.makedirs(out_dir, exist_ok=True)
    fen_path = os.path.join(out_dir, label + ".fen")
    debug_path = os.path.join(out_dir, label + ".debug")
    log_path = os.path.join(out_dir, label + ".log")
    if uci:
        engine = polyglot_command(engine, engine_dir, os.path.join(out_dir, label + ".polyglot.log"))
    with open(fen_path, "w") as f:
        f.write(fen.strip() + "\n")
    if os.path.exists(debug_path):
        os.remove(debug_path)
    args = ["-fcp", engine, "-initialMode", "Analysis", "-loadPositionFile", fen_path,
            "-debugMode", "true", "-nameOfDebugFile", debug_path,
            "-popupExitMessage", "false", "-popupMoveErrors", "false",
            "-saveSettingsOnExit", "false", "-soundProgram", "true"]
    if engine_dir:
        args += ["-fd", engine_dir]
    env = dict(os.environ)
    env["HOME"] = out_dir
    log = open(log_path, "w")
    process = subprocess.Popen([find_program("xboard")] + args, cwd=out_dir, env=env,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    log.close()
    # Until the analysis has run that long by xboard's own clock, or the engine has gone.
    deadline = time.monotonic() + seconds + 60.0
    while time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.5)
        text = open(debug_path, errors="replace").read() if os.path.exists(debug_path) else ""
        report = AnalysisReport(text)
        if report.started is not None and report.last_stamp - report.started >= seconds * 1000:
            break
    crashed = process.poll() is not None
    wait_match(process, time.monotonic())
    text = open(debug_path, errors="replace").read() if os.path.exists(debug_path) else ""
    report = AnalysisReport(text)
    if crashed:
        report.failures.append("xboard ended during the analysis")
    # Behind polyglot the status lines are polyglot's: it answers them from the engine's last
    # info line, whose time is that of the latest new best move.
    report.check(seconds, status_clock=not uci)
    return report


class AnalysisReport:
    """What the engine said during an analysis under xboard, read from xboard's debug file."""

    def __init__(self, debug_text):
        lines = debug_text.splitlines()
        self.started = None  # xboard's stamp of "analyze"
        self.last_stamp = 0
        for line in lines:
            traffic = DEBUG_TRAFFIC.match(line)
            if traffic:
                self.last_stamp = int(traffic.group(1))
                if traffic.group(2) == ">" and traffic.group(4).strip() == "analyze":
                    self.started = int(traffic.group(1))
        self.lines = engine_thinking(lines)
        self.status = [line for line in self.lines if line["status"]]
        self.thinking = [line for line in self.lines if not line["status"]]
        self.requests = sum(1 for line in lines
                            if re.match(r"^\d+ >first\s*: \.\s*$", line))
        self.problems = engine_traffic_problems(lines)
        self.failures = []

    def check(self, seconds, status_clock=True):
        """Fails the analysis unless it ran on for the time: a status line for every request,
        depth, time and nodes that never fall back, and (with status_clock) times that keep up
        with xboard's clock (at least 90% of it, in the last status line)."""
        if self.started is None:
            self.failures.append("xboard sent no analyze")
            return
        if not self.thinking:
            self.failures.append("no thinking lines")
        # The last request may still be on its way when xboard is stopped.
        if not self.requests - 1 <= len(self.status) <= self.requests or not self.status:
            self.failures.append("%d status requests, %d status lines"
                                 % (self.requests, len(self.status)))
        for before, after in zip(self.lines, self.lines[1:]):
            for field in ("depth", "centiseconds", "nodes"):
                if after[field] < before[field]:
                    self.failures.append("%s fell from %d to %d at xboard's %d ms"
                                         % (field, before[field], after[field], after["stamp"]))
                    break
        if self.status and status_clock:
            last = self.status[-1]
            wall = last["stamp"] - self.started
            if last["centiseconds"] * 10 < 0.9 * wall:
                self.failures.append("the last status line shows %.2f s after %.2f s"
                                     % (last["centiseconds"] / 100.0, wall / 1000.0))
        for problem, line in self.problems:
            self.failures.append("%s: %s" % (problem, line.strip()))

    def summary(self):
        deepest = max([line["depth"] for line in self.lines] or [0])
        last = self.lines[-1] if self.lines else dict(centiseconds=0, nodes=0, stamp=0)
        wall = (last["stamp"] - self.started) / 1000.0 if self.started is not None else 0.0
        return ("analysis of %.1f s: depth %d, %.2f s and %d nodes in the engine's last line,"
                " %d thinking lines, %d status lines for %d requests"
                % (wall, deepest, last["centiseconds"] / 100.0, last["nodes"],
                   len(self.thinking), len(self.status), self.requests))


def main():
    parser = argparse.ArgumentParser(
        description="Plays Quillet against another xboard engine in xboard's match mode.")
    parser.add_argument("--engine", default="quillet",
                        help="Quillet's command (default: quillet on PATH)")
    parser.add_argument("--engine-dir", help="Quillet's working directory (holds quillet.ini)")
    parser.add_argument("--opponent", help="the other engine's command (needed for a match)")
    parser.add_argument("--opponent-dir", help="the other engine's working directory")
    parser.add_argument("-n", "--games", type=int, default=10, help="games to play (10)")
    parser.add_argument("--tc", default="0:10", help="base time, minutes[:seconds] (0:10)")
    parser.add_argument("--inc", type=float, help="increment in seconds per move")
    parser.add_argument("--mps", type=int, help="moves per period (without --inc)")
    parser.add_argument("--st", help="fixed time per move instead of a clock, as xboard's -st"
                        " takes it: minutes[:seconds] (0:01 is one second)")
    parser.add_argument("--depth", type=int, help="depth limit in plies for both engines")
    parser.add_argument("--loss-threshold", type=int, default=0,
                        help="xboard adjudicates a loss when both engines' scores pass minus"
                        " this many centipawns for 6 plies (never)")
    parser.add_argument("--positions", help="FEN file; each position is played twice")
    parser.add_argument("--ponder", action="store_true", help="let both engines ponder")
    parser.add_argument("--draw-moves", type=int, default=0,
                        help="xboard adjudicates a draw after this many moves (never)")
    parser.add_argument("--out", help="directory for the PGN and debug files (a new one)")
    parser.add_argument("--timeout", type=float,
                        help="seconds after which xboard is stopped (estimated from the clock)")
    parser.add_argument("--pause", type=int, default=1000, help="ms between games (1000)")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="list every game and the engine's error lines")
    parser.add_argument("--uci", action="store_true",
                        help="Quillet speaks UCI, behind polyglot (package polyglot)")
    parser.add_argument("--threads", type=int,
                        help="search threads of Quillet, sent as \"cores N\" after each"
                        " game's \"new\" (xboard's count, 1)")
    parser.add_argument("--opponent-threads", type=int,
                        help="the same for the opponent, an engine that takes \"cores\"")
    parser.add_argument("--score", nargs="+", metavar="DIR",
                        help="instead of a match, score the finished matches in these --out"
                        " directories together (lanes run side by side)")
    parser.add_argument("--analyse", metavar="FEN",
                        help="instead of a match, let xboard analyse this position with Quillet")
    parser.add_argument("--seconds", type=float, default=20.0,
                        help="length of that analysis (20)")
    args = parser.parse_args()
    if args.analyse:
        return analyse_main(args)
    if args.score:
        return score_main(args.score)
    if not args.opponent:
        parser.error("a match needs --opponent")

    engine_program = shlex.split(args.engine)[0]
    opponent_program = shlex.split(args.opponent)[0]
    lacking = missing_tools([engine_program, opponent_program] + (["polyglot"] if args.uci else []))
    if lacking:
        print("match.py: not found: %s" % ", ".join(lacking), file=sys.stderr)
        return 2
    run_under_xvfb()

    def absolute_command(command):
        words = shlex.split(command)
        words[0] = find_program(words[0])
        return " ".join(shlex.quote(word) for word in words)

    out_dir = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="quillet-match-")
    inc = args.inc if args.mps is None else None
    plan = MatchPlan(absolute_command(args.engine), absolute_command(args.opponent),
                     games=args.games, tc=args.tc, inc=inc, mps=args.mps, st=args.st,
                     engine_dir=os.path.abspath(args.engine_dir) if args.engine_dir else None,
                     opponent_dir=(os.path.abspath(args.opponent_dir)
                                   if args.opponent_dir else None),
                     positions=os.path.abspath(args.positions) if args.positions else None,
                     ponder=args.ponder, draw_moves=args.draw_moves, pause_ms=args.pause,
                     label="match", depth=args.depth, loss_threshold=args.loss_threshold,
                     uci=args.uci, threads=args.threads, opponent_threads=args.opponent_threads)
    timeout = args.timeout or args.games * (estimated_game_seconds(plan) + args.pause / 1000.0
                                            + 15.0) + 60.0
    report = run_matches([plan], out_dir, timeout, jobs=1, verbose=False)
    if args.verbose:
        for label, number, colour, outcome, kind, comment in report.games:
            print("game %2d  Quillet %-5s  %-5s  %-22s {%s}"
                  % (number, colour, outcome or "-", kind, comment))
    report.print_summary()
    for failure in report.failures:
        print("FAULT: " + failure)
    print("Games and engine traffic: %s" % out_dir)
    return 0


def score_main(directories):
    """Scores the matches that finished in those --out directories as one."""
    report = MatchReport()
    for directory in directories:
        texts = []
        for name in ("match.pgn", "match.debug"):
            path = os.path.join(directory, name)
            texts.append(open(path, errors="replace").read() if os.path.exists(path) else "")
        games = len(parse_pgn(texts[0]))
        report.add_match(MatchPlan(None, None, games=games, label=directory), texts[0],
                         texts[1], killed=False)
    report.print_summary()
    for failure in report.failures:
        print("FAULT: " + failure)
    return 0


def analyse_main(args):
    engine_program = shlex.split(args.engine)[0]
    lacking = missing_tools([engine_program] + (["polyglot"] if args.uci else []))
    if lacking:
        print("match.py: not found: %s" % ", ".join(lacking), file=sys.stderr)
        return 2
    run_under_xvfb()
    out_dir = (os.path.abspath(args.out) if args.out
               else tempfile.mkdtemp(prefix="quillet-analysis-"))
    words = shlex.split(args.engine)
    words[0] = find_program(words[0])
    report = run_analysis(" ".join(shlex.quote(word) for word in words), args.analyse,
                          args.seconds, out_dir,
                          engine_dir=os.path.abspath(args.engine_dir) if args.engine_dir else None,
                          uci=args.uci)
    if args.verbose:
        for line in report.lines:
            print("%7.3f s  %s depth %d  %.2f s  %d nodes"
                  % ((line["stamp"] - report.started) / 1000.0,
                     "status  " if line["status"] else "thinking", line["depth"],
                     line["centiseconds"] / 100.0, line["nodes"]))
    print(report.summary())
    for failure in report.failures:
        print("FAULT: " + failure)
    print("xboard's debug file: %s" % out_dir)
    return 0


def clock_seconds(text):
    """Seconds of a time written as xboard takes it, minutes[:seconds]."""
    minutes, _, seconds = str(text).partition(":")
    return 60.0 * float(minutes) + (float(seconds) if seconds else 0.0)


def estimated_game_seconds(plan):
    """A generous bound on one game's length: both clocks used up over 120 moves."""
    if plan.st is not None:
        return 2 * 120 * clock_seconds(plan.st)
    base = clock_seconds(plan.tc)
    if plan.inc is not None:
        return 2 * (base + 120 * plan.inc)
    periods = 120 // (plan.mps or 40) + 1
    return 2 * base * periods


if __name__ == "__main__":
    sys.exit(main())
