// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The piece loops: mobility counts and bonuses, rook files and the seventh rank, trapped rooks,
// knight outposts, development and closeness to the enemy king.
//
// Each expected loop score below is White's accumulator after one loop, written as the sum of
// its terms. Black has no pieces there but kings and pawns (which add only to Black), so that
// White's king term is 0 in the middlegame away from a free corner (no enemy piece material to
// scale with) and pst_king_end in the endgame.

#include "test_eval_helpers.h"

namespace {

using EvalPieces = EvalTest;

int white_loop_score(const char *fen, int phase) {
    set_position(fen);
    prepare_terms();
    SideAttacks maps[2];
    if (phase == MIDDLEGAME)
        eval_pieces_middle(maps);
    else
        eval_pieces_end();
    return eval_score[WHITE];
}

int sq(const char *name) { return square_of(name[0] - 'a', name[1] - '0'); }

TEST_F(EvalPieces, MobilityCountsOnlyEmptySquaresAndNeverWraps) {
    struct Case {
        const char *fen;
        const char *square;
        int (*count)(int);
        int expected;
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/8/N3K3 w - -", "a1", knight_mobility, 2},   // b3, c2
        {"7k/8/8/8/8/1p6/8/N3K3 w - -", "a1", knight_mobility, 1}, // b3 taken
        {"k6N/8/8/8/8/8/8/4K3 w - -", "h8", knight_mobility, 2},   // f7, g6
        {"4k3/8/8/8/8/8/8/4K2N w - -", "h1", knight_mobility, 2},  // f2, g3
        {"4k3/8/8/8/8/8/6N1/K7 w - -", "g2", knight_mobility, 4},  // e1, e3, f4, h4
        {"4k3/8/8/8/4N3/8/8/K7 w - -", "e4", knight_mobility, 8},
        {"7k/8/8/8/3Q4/8/8/4K3 b - -", "d4", queen_mobility, 26}, // h8 is taken
        {"8/7k/8/8/3Q4/8/8/4K3 w - -", "d4", queen_mobility, 27},
        {"8/8/8/8/8/8/p7/Rk2K3 b - -", "a1", rook_mobility, 0},
        {"8/8/8/8/8/8/p7/R3K2k b - -", "a1", rook_mobility, 3}, // b1, c1, d1
        {"4k3/8/8/8/8/8/8/B3K3 w - -", "a1", bishop_mobility, 7},
        {"4k3/8/8/8/8/8/1P6/B3K3 w - -", "a1", bishop_mobility, 0},
        {"4k3/8/8/8/8/8/8/4KB2 w - -", "f1", bishop_mobility, 7}, // e2..a6, g2, h3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        EXPECT_EQ(c.count(sq(c.square)), c.expected);
    }
}

TEST_F(EvalPieces, LoopScoresOfSinglePieces) {
    struct Case {
        const char *fen;
        int middle;
        int end;
    };
    const Case cases[] = {
        // Corner knight: pst -15, two targets +2; far from the black king.
        {"7k/8/8/8/8/8/8/N3K3 w - -", -15 + 2, -15 + 2},
        // Open queen on d4: pst 5, mobility 27 (16 / 30), distance 4 to h7 (+1 in the middle).
        {"8/7k/8/8/3Q4/8/8/4K3 w - -", 5 + 16 + 1, 5 + 30},
        // Boxed-in rook on a1: pst -1, mobility 0 (-12 / -20), half-open file +10, the black
        // king one step away (+2 in the middle).
        {"8/8/8/8/8/8/p7/Rk2K3 b - -", -1 - 12 + 10 + 2, -1 - 20 + 10},
        // Rook on the seventh rank: pst 8, mobility 14 (23 / 59), open file 15, seventh 10 / 20.
        {"4k3/R7/8/8/8/8/8/4K3 w - -", 8 + 23 + 15 + 10, 8 + 59 + 15 + 20},
        // The uneven entries: rook h6 (pst 6, mobility 14, open file, distance 3 to e8: +1)
        // and queen f5 (pst 6, mobility 25, distance 3: +2); the a1 king scores -5 in the end.
        {"4k3/8/7R/8/8/8/8/K7 w - -", 6 + 23 + 15 + 1, 6 + 59 + 15 - 5},
        {"4k3/8/8/5Q2/8/8/8/K7 w - -", 6 + 16 + 2, 6 + 30 - 5},
        // Rook on d1 and the king on h1 (0 in the middle, -5 in the endgame): open file...
        {"8/3k4/8/8/8/8/8/3R3K b - -", 5 + 20 + 15, 5 + 56 + 15 - 5},
        // ... half-open file (black pawn d7) ...
        {"k7/3p4/8/8/8/8/8/3R3K w - -", 5 + 20 + 10, 5 + 56 + 10 - 5},
        // ... and behind its own passed, isolated d7-pawn: pst 20, isolated -20, passed 120,
        // king distances 3 and 6 (-6), closeness 1 in the middle.
        {"k7/3P4/8/8/8/8/8/3R3K w - -", (5 + 20) + (20 - 20 + 120 - 6 + 1),
         (5 + 56 - 5) + (20 - 20 + 120 - 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(white_loop_score(c.fen, MIDDLEGAME), c.middle);
        EXPECT_EQ(white_loop_score(c.fen, ENDGAME), c.end);
    }
}

TEST_F(EvalPieces, RookShutInByItsOwnKing) {
    // Rook h1: pst -1, open file 15; king g1 takes the h1 corner's wing bonus away.
    EXPECT_EQ(white_loop_score("6k1/8/8/8/8/8/8/6KR w - -", MIDDLEGAME), -1 + 14 + 15 - 70);
    EXPECT_EQ(white_loop_score("6k1/8/8/8/8/8/8/4K2R w - -", MIDDLEGAME), -1 + 18 + 15);
    // King f1, rook h2 (pst -1, mobility 14 = 23, open file 15); the h1 corner is free (+30).
    EXPECT_EQ(white_loop_score("6k1/8/8/8/8/8/7R/5K2 w - -", MIDDLEGAME), -1 + 23 + 15 - 70 + 30);
    // The endgame loop knows no trapped rook: pst, mobility 7 (36), open file, pst_king_end g1.
    EXPECT_EQ(white_loop_score("6k1/8/8/8/8/8/8/6KR w - -", ENDGAME), -1 + 36 + 15 - 3);
}

TEST_F(EvalPieces, KnightOutpostNeedsNoEnemyPawnAbleToChaseIt) {
    // Knight d5: pst 8, eight targets (25), distance 3 to f8 (knight_tropism 2).
    struct Case {
        const char *fen;
        int expected;
    };
    const Case cases[] = {
        {"5k2/8/8/3N4/8/8/8/4K3 w - -", 8 + 25 + 4 + 2},    // no black pawn at all
        {"5k2/8/8/2pN4/4p3/8/8/4K3 w - -", 8 + 25 + 4 + 2}, // c5 and e4 are past it
        {"5k2/8/2p5/3N4/8/8/8/4K3 w - -", 8 + 25 + 2},      // c6 stands in front of it
        {"5k2/8/4p3/3N4/8/8/8/4K3 w - -", 8 + 25 + 2},      // so does e6
        {"5k2/3p4/8/3N4/8/8/8/4K3 w - -", 8 + 25 + 4 + 2},  // a pawn on its own file is no threat
        // Off the outpost squares: a7 takes queen_tropism (distance 4 to e8: 1) and the
        // seventh-rank 10; pst -10, three targets (8).
        {"4k3/N7/8/8/8/8/8/4K3 w - -", -10 + 8 + 1 + 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(white_loop_score(c.fen, MIDDLEGAME), c.expected);
    }
}

TEST_F(EvalPieces, QueenOutBeforeTheMinorPieces) {
    // King a1 holds its own corner (no wing bonus). Queen d2: pst 2, 23 squares (16).
    // Knight b1: pst -9, home -5, targets a3, c3 (+2) or with d2 free also d2 (+8).
    EXPECT_EQ(white_loop_score("7k/8/8/8/8/8/3Q4/KN6 w - -", MIDDLEGAME),
              (2 + 16 - 10) + (-9 + 2 - 5));
    EXPECT_EQ(white_loop_score("7k/8/8/8/8/8/8/KN1Q4 w - -", MIDDLEGAME), (0 + 16) + (-9 + 8 - 5));
    // All four minor pieces at home cost the queen 10 once. Bishops c1 (pst -2, two squares:
    // 0, home -5) and f1 (pst -2, seven squares: 44, home -5); knight g1 (pst -9, three
    // targets: 8, home -5).
    EXPECT_EQ(white_loop_score("7k/8/8/8/8/8/3Q4/KNB2BN1 w - -", MIDDLEGAME),
              (2 + 16 - 10) + (-9 + 2 - 5) + (-2 + 0 - 5) + (-2 + 44 - 5) + (-9 + 8 - 5));
}

} // namespace
