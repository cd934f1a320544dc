// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Whole-board terms: the bishop pair, trapped bishops and knights, and the material balance.

#include "test_eval_helpers.h"

namespace {

using EvalMaterial = EvalTest;

struct Gains {
    int white;
    int black;
};

Gains gains_after(void (*term)()) {
    prepare_terms();
    term();
    return {eval_score[WHITE], eval_score[BLACK]};
}

TEST_F(EvalMaterial, BishopPair) {
    struct Case {
        const char *fen;
        int phase;
        Gains expected;
    };
    const Case cases[] = {
        // Both pairs, 16 pawns: 40 each and no extras.
        {"2b1kb2/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - -", MIDDLEGAME, {40, 40}},
        // Against a knight and a rook: 40 + 20 (the knight stops the last 10).
        {"1n2k2r/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - -", MIDDLEGAME, {60, 0}},
        // Against a lone rook, no pawns: 60 + 30.
        {"r3k3/8/8/8/8/8/8/2B1KB2 w - -", ENDGAME, {90, 0}},
        // Two bishops alone against two knights alone: nothing in the ending, with a pawn added
        // (piece material unchanged) still nothing; the middlegame form has no such exception.
        {"1n2k1n1/8/8/8/8/8/8/2B1KB2 w - -", ENDGAME, {0, 0}},
        {"1n2k1n1/8/8/8/8/8/P7/2B1KB2 w - -", ENDGAME, {0, 0}},
        {"1n2k1n1/8/8/8/8/8/8/2B1KB2 w - -", MIDDLEGAME, {80, 0}},
        // A rook beside the bishops (1140) brings the pair back.
        {"1n2k1n1/8/8/8/8/8/8/R1B1KB2 w - -", ENDGAME, {80, 0}},
        // One or three bishops are no pair.
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", ENDGAME, {0, 0}},
        {"4k3/8/8/8/8/8/8/2BBKB2 w - -", ENDGAME, {0, 0}},
        // Black's pair, seven pawns (50), against a bishop.
        {"2b1kb2/ppp5/8/8/8/8/PPPP4/2B1K3 b - -", MIDDLEGAME, {0, 50}},
        // More pawns than a game can have (load_fen allows them): read as 16, not past the table.
        {"4k3/8/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/2B1KB2 w - -", ENDGAME, {40 + 30, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        prepare_terms();
        bishop_pair(WHITE, c.phase);
        bishop_pair(BLACK, c.phase);
        EXPECT_EQ(eval_score[WHITE], c.expected.white);
        EXPECT_EQ(eval_score[BLACK], c.expected.black);
    }
}

TEST_F(EvalMaterial, TrappedBishopsAndKnights) {
    struct Case {
        const char *fen;
        void (*term)();
        Gains expected;
    };
    const Case cases[] = {
        {"4k3/B1p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, {-160, 0}},
        {"1B2k3/2p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, {-160, 0}},  // b8 instead
        {"1B2k3/B1p5/1p6/8/8/8/8/4K3 w - -", trapped_bishops, {-160, 0}}, // once for the row
        {"4k3/B7/1p6/8/8/8/8/4K3 w - -", trapped_bishops, {0, 0}},        // c7 missing
        {"4k3/B1P5/1P6/8/8/8/8/4K3 w - -", trapped_bishops, {0, 0}},      // own pawns
        {"4k3/5p1B/6p1/8/8/8/8/4K3 w - -", trapped_bishops, {-160, 0}},
        {"4k3/8/8/8/8/1P6/b1P5/4K3 w - -", trapped_bishops, {0, -160}},
        {"4k3/8/8/8/8/6P1/5P2/4K1b1 w - -", trapped_bishops, {0, -160}}, // g1 instead of h2
        {"4k3/Np6/2p5/8/8/8/8/4K3 w - -", trapped_knights, {-120, 0}},
        {"4k3/6pN/5p2/8/8/8/8/4K3 w - -", trapped_knights, {-120, 0}},
        {"4k3/8/8/8/8/5P2/6Pn/4K3 w - -", trapped_knights, {0, -120}},
        {"4k2N/5p2/8/8/8/8/8/4K3 w - -", trapped_knights, {-60, 0}},
        {"4k2N/5p1p/8/8/8/8/8/4K3 w - -", trapped_knights, {-60, 0}}, // once, not twice
        {"N3k3/2p5/8/8/8/8/8/4K3 w - -", trapped_knights, {-60, 0}},
        {"N3k3/8/8/8/8/8/8/4K3 w - -", trapped_knights, {0, 0}},
        {"4k3/8/8/8/8/8/P7/n3K3 w - -", trapped_knights, {0, -60}},
        {"4k3/8/8/8/8/8/2P5/n3K3 w - -", trapped_knights, {0, -60}},
        {"4k3/8/8/8/8/8/7P/4K2n w - -", trapped_knights, {0, -60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        Gains got = gains_after(c.term);
        EXPECT_EQ(got.white, c.expected.white);
        EXPECT_EQ(got.black, c.expected.black);
    }
}

TEST_F(EvalMaterial, MaterialBalanceRows) {
    struct Case {
        const char *fen;
        Gains middle;
        Gains end;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", {200, 0}, {50, 0}}, // a rook up (d = 500)
        {"r3k3/8/8/8/8/8/8/4K3 w - -", {0, 200}, {0, 50}},
        {"4k3/8/8/8/8/8/8/1N2K3 w - -", {100, 0}, {50, 0}}, // a knight up (315)
        {"4k3/8/8/8/8/8/8/2b1K3 w - -", {0, 100}, {0, 50}},
        {"2b1k3/8/8/8/8/8/8/R3K3 w - -", {25, 0}, {-25, 0}}, // the exchange (180)
        {"r3k3/8/8/8/8/8/8/2B1K3 w - -", {0, 25}, {0, -25}},
        {"r2nk3/8/8/8/8/8/8/1NB1KB2 w - -", {50, 0}, {0, 0}}, // d = 140, m = 2
        {"1nb1kb2/8/8/8/8/8/8/R2NK3 w - -", {0, 50}, {0, 0}},
        {"3qk3/8/8/8/8/8/8/1NB1K1N1 w - -", {75, 75}, {25, 25}}, // m = 3; the queen rule
        {"1nb1k1n1/8/8/8/8/8/8/3QK3 w - -", {75, 75}, {25, 25}},
        {"r3k2r/8/8/8/8/8/8/3QK3 w - -", {75, 0}, {25, 0}}, // queen against no queen
        {"3qk3/8/8/8/8/8/8/R3K2R w - -", {0, 75}, {0, 25}},
        {"3qk3/8/8/8/8/8/8/3QK3 w - -", {0, 0}, {0, 0}},          // both queens: no rule
        {"4k3/pppp4/8/8/8/8/PPPPPPPP/4K3 w - -", {0, 0}, {0, 0}}, // pawns do not count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        Gains middle = gains_after([] { material_balance(MIDDLEGAME); });
        EXPECT_EQ(middle.white, c.middle.white);
        EXPECT_EQ(middle.black, c.middle.black);
        Gains end = gains_after([] { material_balance(ENDGAME); });
        EXPECT_EQ(end.white, c.end.white);
        EXPECT_EQ(end.black, c.end.black);
    }
}

} // namespace
