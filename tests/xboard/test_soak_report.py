#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

"""How tools/soak.py follows the engine traffic in xboard's debug file and judges the thinking
lines in it: the positions the lines belong to, the clocks, and the replay on the engine's
board. Needs no xboard; the replay needs quillet-pvcheck (its path is the first argument)."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools"))

import soak  # noqa: E402

PVCHECK = None

# Games as xboard's debug file shows them: Quillet Black after 1. e4, a ponder line that crossed
# the opponent's move; then a set-up position, sent before xboard writes "New game"; a
# take-back.
DEBUG = """\
New game (1)
100 >first : new
101 >first : time 1000
102 >first : e2e4
103 <first : 1 10 0 20 e7e5 g1f3
104 <first : 2 12 1 90 e7e5 g1f3 b8c6
105 <first : move e7e5
106 <first : 1 -5 0 15 g1f3 b8c6
107 >first : time 940
108 >first : d2d4
109 <first : 2 -4 3 400 g1f3 b8c6 f1b5
110 <first : 1 20 0 30 e5d4
111 <first : 2 22 1 80 e5d4 d1d4 e1e3
112 <first : move e5d4
200 >first : setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1
New game (2)
201 >first : time 37
202 <first : 3 900 -5 700 e2e4 e8d7 e4e5
203 <first : 0 0 0 0 Book move
204 >first : undo
"""


class Traffic(unittest.TestCase):
    def setUp(self):
        self.lines, self.clocks = soak.read_traffic(soak.match.split_debug_by_game(DEBUG))

    def test_every_thinking_line_with_the_moves_before_it(self):
        self.assertEqual([len(line.moves) for line in self.lines], [1, 1, 2, 3, 3, 3, 0])
        self.assertEqual(self.lines[3].previous, ["e2e4", "e7e5"])
        self.assertEqual(self.lines[6].start, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1")
        self.assertEqual(self.lines[6].time_field, -5)

    def test_the_last_line_before_each_move(self):
        self.assertEqual([line.final for line in self.lines],
                         [False, True, False, False, False, True, False])

    def test_the_clocks_xboard_gave(self):
        self.assertEqual(self.clocks, [1000, 940, 37])

    def test_replay_on_the_engine_board(self):
        if not PVCHECK:
            self.skipTest("quillet-pvcheck not given")
        verdicts = soak.replay_lines(PVCHECK, self.lines)
        # The fourth line was printed before the engine read d2d4: it is legal before that move.
        # Only the king's two-square step of the last line of game 1 is illegal.
        self.assertEqual(verdicts, [None, None, None, None, None, "illegal 3 e1e3", None])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        PVCHECK = sys.argv.pop(1)
    unittest.main()
