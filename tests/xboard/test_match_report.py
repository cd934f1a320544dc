#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""How tools/match.py reads xboard's PGN and debug files: the verdicts the xboard game test
and the match script rest on. Needs no xboard."""

import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The import of tools/match.py must leave no compiled copy in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools"))

import match  # noqa: E402


def pgn_game(round_number, result, movetext):
    return ('[Event "Computer Chess Game"]\n[Round "%d"]\n[White "W"]\n[Black "B"]\n'
            '[Result "%s"]\n\n%s\n\n' % (round_number, result, movetext))


class EndingKinds(unittest.TestCase):
    def test_termination_comments_of_xboard_and_engines(self):
        cases = [
            ("Xboard adjudication: Checkmate", "1-0", "mate"),
            ("White mates", "1-0", "mate"),
            ("Black mates", "0-1", "mate"),
            ("Stalemate", "1/2-1/2", "stalemate"),
            ("Xboard adjudication: Stalemate", "1/2-1/2", "stalemate"),
            ("White wins on time", "1-0", "time forfeit"),
            ("Black wins on time", "0-1", "time forfeit"),
            ("Xboard: Forfeit due to invalid move: f8e7 (f8e7 via `0, `0) res=24", "0-1",
             "illegal move"),
            ("Xboard: False win claim: '1-0 {White mates}'", "0-1", "false claim"),
            ("Error writing to first chess program", "1-0", "crash"),
            ("xboard exit: first chess program (quillet) exited unexpectedly", "0-1", "crash"),
            ("Draw by repetition", "1/2-1/2", "repetition"),
            ("Draw by 50 move rule", "1/2-1/2", "50 moves"),
            ("Draw by insufficient material", "1/2-1/2", "insufficient material"),
            ("Xboard adjudication: Insufficient mating material", "1/2-1/2",
             "insufficient material"),
            ("Xboard adjudication: long game", "1/2-1/2", "adjudication"),
            ("Black resigns", "1-0", "resignation"),
            ("Draw agreed", "1/2-1/2", "agreement"),
            ("", "*", "unfinished"),
            ("Game aborted", "*", "unfinished"),
        ]
        for comment, result, kind in cases:
            self.assertEqual(match.ending_kind(comment, result), kind, comment)


class Reports(unittest.TestCase):
    def report(self, pgn, debug="", games=None, killed=False):
        plan = match.MatchPlan(engine="quillet", opponent="other", label="t",
                               games=games if games is not None else pgn.count("[Event"))
        report = match.MatchReport()
        report.add_match(plan, pgn, debug, killed)
        return report

    def test_engine_is_first_engine_white_in_odd_rounds(self):
        pgn = (pgn_game(1, "1-0", "1. e4 {+0.1/3} e5 {Xboard adjudication: Checkmate} 1-0")
               + pgn_game(2, "1-0", "1. e4 e5 {White mates} 1-0")
               + pgn_game(3, "1/2-1/2", "1. e4 e5 {Draw by repetition} 1/2-1/2"))
        report = self.report(pgn)
        self.assertEqual((report.wins, report.draws, report.losses), (1, 1, 1))
        self.assertEqual([g[2] for g in report.games], ["White", "Black", "White"])
        self.assertEqual(report.failures, [])

    def test_only_the_engines_own_forfeits_are_faults(self):
        cases = [
            # (round: engine White when odd, result, comment, is a fault of the engine, is one
            # of the opponent)
            (1, "0-1", "Black wins on time", True, False),
            (2, "0-1", "Black wins on time", False, True),
            (2, "1-0", "White wins on time", True, False),
            (1, "0-1", "Xboard: Forfeit due to invalid move: e1g1 (e1g1 via `0, `0)", True, False),
            (2, "0-1", "Xboard: Forfeit due to invalid move: e7e8 (e7e8 via `0, `0)", False, True),
            (1, "0-1", "Xboard: False draw claim: '1/2-1/2 {Draw by repetition}'", True, False),
            (1, "0-1", "Error writing to first chess program", True, False),
            (2, "0-1", "Error writing to second chess program", False, True),
            (1, "0-1", "Xboard adjudication: Checkmate", False, False),
        ]
        for round_number, result, comment, fault, opponent_fault in cases:
            report = self.report(pgn_game(round_number, result,
                                          "1. e4 {+0.10/5 0.1} {%s} %s" % (comment, result)))
            self.assertEqual(bool(report.failures), fault, (round_number, comment))
            forfeits = (report.time_forfeits + report.illegal_moves + report.false_claims
                        + report.crashes)
            self.assertEqual(forfeits, 1 if fault else 0, comment)
            self.assertEqual(sum(report.opponent_faults.values()), 1 if opponent_fault else 0,
                             comment)

    def test_score_annotations_are_no_termination(self):
        report = self.report(pgn_game(1, "1-0", "1. e4 {+0.20/3 0.1} e5 {-0.10/4} 1-0"))
        self.assertIn("1-0 without a termination comment", report.failures[0])

    def test_unfinished_and_missing_games_fail(self):
        report = self.report(pgn_game(1, "*", "1. e4 e5 *"), games=3, killed=True)
        self.assertEqual(report.unfinished, 3)
        self.assertTrue(any("no result" in f for f in report.failures))
        self.assertTrue(any("2 of 3 games missing" in f and "hang" in f
                            for f in report.failures))

    def test_engine_traffic_faults_by_game(self):
        debug = "\n".join([
            "12 >first : xboard",
            "New game (1): Quillet-Fairy (w)",
            "408 >first : e2e4",
            "409 <first : Illegal move: e2e4",
            "410 <second: Illegal move: h7h8",
            "New game (2): Quillet-Fairy (b)",
            "500 <first : Error (unknown command): frobnicate",
            "Ignoring move out of turn by first, gameMode 6, forwardMost 12",
            "Ignoring move out of turn by second, gameMode 6, forwardMost 13",
        ])
        pgn = (pgn_game(1, "1/2-1/2", "1. e4 {Draw by repetition} 1/2-1/2")
               + pgn_game(2, "1/2-1/2", "1. e4 {Draw by repetition} 1/2-1/2"))
        report = self.report(pgn, debug)
        found = [(number, problem) for _, number, problem, _ in report.traffic]
        self.assertEqual(found, [(1, "refused a move"), (2, "error line"),
                                 (2, "moved out of turn")])
        self.assertEqual(len(report.failures), 2, "an unknown command is only listed")

    def test_search_threads_by_the_notes_of_each_game(self):
        # xboard sends its own "cores 1" before every game, then the match's "cores 2" after
        # "new"; the count that holds is the last note of the game's part, carried over to the
        # games that change nothing.
        debug = "\n".join([
            "90 <first : # Search threads 4.",
            "New game (1): Quillet-Quillet (w)",
            "97 >first : cores 1",
            "99 <first : # Search threads 1.",
            "99 <first : # Search threads 2.",
            "149 <second: # Search threads 1.",
            "New game (2): Quillet-Quillet (b)",
            "300 >first : e2e4",
        ])
        found = match.search_threads_by_game(match.split_debug_by_game(debug))
        self.assertEqual(found, {"first": {1: 2, 2: 2}, "second": {1: 1, 2: 1}})
        pgn = (pgn_game(1, "1/2-1/2", "1. e4 {Draw by repetition} 1/2-1/2")
               + pgn_game(2, "1/2-1/2", "1. e4 {Draw by repetition} 1/2-1/2"))
        self.assertEqual(self.report(pgn, debug).threads, {"first": {2}, "second": {1}})


class EngineTraffic(unittest.TestCase):
    DEBUG = "\n".join([
        "New game (1): Quillet-Fairy (w)",
        "1000 >first : time 100",
        "1000 >first : otim 100",
        "1001 >first : go",
        "1010 <first : 0 0 0 0 Book move",
        "1011 <first : move e2e4 ",
        "1500 >first : time 100",
        "1502 >first : e7e5",
        "1600 <first : 2 15 0 120 g1f3  b8c6 ",
        "2000 <first : 3 -20 49 5000 g1f3  b8c6  d2d4 ",
        "2455 <first : move g1f3 ",
        "2460 <second: move b8c6",
    ])

    def test_move_times_from_the_last_line_sent_to_the_move(self):
        times = match.engine_move_times(self.DEBUG.splitlines())
        self.assertEqual(times, [(0.010, True, False), (0.953, False, False)])
        report = match.MatchReport()
        report.add_match(match.MatchPlan(engine="quillet", opponent="other", label="t", games=1),
                         pgn_game(1, "1/2-1/2", "1. e4 e5 2. Nf3 {Draw agreed} 1/2-1/2"),
                         self.DEBUG, False)
        self.assertEqual(report.move_time_stats("t"), (1, 0.953, 0.953, 1))
        self.assertEqual(report.deepest, {"t": 3})

    def test_searches_ended_early_by_design_are_told_apart(self):
        # A forced move answered after depth 1, a full search, a mate in one confirmed at depth
        # 2; the ponder line after the first move belongs to no move of the engine's.
        debug = "\n".join([
            "New game (1): Quillet-Fairy (b)",
            "100 >first : go",
            "110 <first : 1 454 0 31 h8g8  f7e5 ",
            "111 <first : move h8g8 ",
            "150 <first : 9 -454 3 9000 f7h6  g8h8 ",
            "200 >first : f7h6",
            "900 <first : 9 120 60 9000 g8h8  h6f7 ",
            "950 <first : move g8h8 ",
            "1000 >first : e2e4",
            "1010 <first : 2 9998 0 63 d1d8 ",
            "1011 <first : move d1d8 ",
        ])
        times = match.engine_move_times(debug.splitlines())
        self.assertEqual(times, [(0.011, False, True), (0.750, False, False),
                                 (0.011, False, True)])
        report = match.MatchReport()
        report.add_match(match.MatchPlan(engine="quillet", opponent="other", label="t", games=1),
                         pgn_game(1, "1/2-1/2", "1. e4 e5 {Draw agreed} 1/2-1/2"), debug, False)
        self.assertEqual(report.move_time_stats("t", settled=False), (1, 0.750, 0.750, 0))
        self.assertEqual(report.move_time_stats("t")[0], 3)

    def test_thinking_and_status_lines(self):
        lines = match.engine_thinking(self.DEBUG.splitlines() + [
            "2500 <first : stat01: 99 6000 4 0 20", "2501 <first : 4 12 100 6100"])
        found = [(line["status"], line["depth"], line["centiseconds"], line["nodes"])
                 for line in lines]
        self.assertEqual(found, [(False, 2, 0, 120), (False, 3, 49, 5000), (True, 4, 99, 6000),
                                 (False, 4, 100, 6100)])


class AnalysisChecks(unittest.TestCase):
    @staticmethod
    def analysis(traffic):
        """An AnalysisReport of "analyze" at 0 ms and then traffic: (ms, line) pairs, a line
        "." for a request, any other for the engine's line."""
        lines = ["0 >first : analyze"]
        for stamp, text in traffic:
            lines.append("%d %s : %s" % (stamp, ">first" if text == "." else "<first", text))
        report = match.AnalysisReport("\n".join(lines))
        report.check(2)
        return report

    def test_an_analysis_that_goes_on(self):
        report = self.analysis([(5, "2 10 0 300 e2e4 "), (2000, "."),
                                (2001, "stat01: 200 9000 9 0 20"),
                                (2500, "9 12 250 12000 e2e4 "), (4000, "."),
                                (4002, "stat01: 400 20000 10 0 20"), (6000, ".")])
        self.assertEqual(report.failures, [])

    def test_faults_of_an_analysis(self):
        cases = [
            # depth back to 2 after a status request: the search started again
            ([(1500, "9 10 150 9000 e2e4 "), (2000, "."), (2000, "stat01: 200 9000 9 0 20"),
              (2100, "2 12 0 12 d2d4 ")], "depth fell"),
            # the time field starts again
            ([(1500, "9 10 150 9000 e2e4 "), (2000, "."), (2000, "stat01: 1 9000 9 0 20")],
             "centiseconds fell"),
            # two requests, no answer
            ([(5, "2 10 0 300 e2e4 "), (2000, "."), (4000, ".")], "status requests"),
            # the time falls behind xboard's clock
            ([(5, "2 10 0 300 e2e4 "), (2000, "."), (2000, "stat01: 100 9000 9 0 20")],
             "the last status line"),
            ([(2000, "."), (2000, "stat01: 200 9000 9 0 20")], "no thinking lines"),
        ]
        for traffic, fault in cases:
            report = self.analysis(traffic)
            self.assertTrue(any(fault in failure for failure in report.failures),
                            (fault, report.failures))


class PgnReading(unittest.TestCase):
    def test_variations_comments_and_numbers(self):
        games = match.parse_pgn('[Round "1"]\n\n1. e4 (1. d4 {x} d5) e5 ; remark\n'
                                '2. Nf3 $1 {-----\nboard\n-----} Nc6 {Draw agreed} 1/2-1/2\n'
                                '[Round "2"]\n\n1... e5 *\n')
        self.assertEqual([g["moves"] for g in games], [["e4", "e5", "Nf3", "Nc6"], ["e5"]])
        self.assertEqual([g["comment"] for g in games], ["Draw agreed", ""])
        self.assertEqual([g["result"] for g in games], ["1/2-1/2", "*"])


class Elo(unittest.TestCase):
    def test_estimates_and_margins(self):
        elo, low, high = match.elo_estimate(5, 0, 5)
        self.assertAlmostEqual(elo, 0.0)
        self.assertAlmostEqual(low, -high)
        # 75%: 191 Elo; per-game deviation 0.433 over 16 games gives a score of 0.75 +/- 0.212.
        elo, low, high = match.elo_estimate(12, 0, 4)
        self.assertAlmostEqual(elo, 190.85, places=1)
        self.assertAlmostEqual(low, match.to_elo(0.75 - 1.96 * 0.4330127 / 4), places=1)
        self.assertAlmostEqual(high, match.to_elo(0.75 + 1.96 * 0.4330127 / 4), places=1)
        elo, low, high = match.elo_estimate(6, 2, 0)
        self.assertTrue(math.isinf(high) and high > 0 and not math.isinf(low))
        self.assertEqual(match.elo_estimate(1, 0, 0)[1:], (None, None))
        self.assertEqual(match.elo_estimate(0, 0, 0), (0.0, None, None))


if __name__ == "__main__":
    unittest.main()
