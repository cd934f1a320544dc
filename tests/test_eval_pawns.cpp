// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Pawn structure: the per-pawn term in both forms, the whole colour's structure, the blocked
// centre pawns, and the pawn rows and masks built before the terms.

#include <algorithm>

#include "test_eval_helpers.h"

namespace {

using EvalPawns = EvalTest;

int sq(const char *name) { return square_of(name[0] - 'a', name[1] - '0'); }

// Positions rich in doubled, isolated, backward, passed and side-by-side pawns, with the kings
// near and far from them.
const char *const structure_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bq1rk1/pp3ppp/2n1pn2/2pp4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ -",
    "4k3/pp1p1p1p/1p1p4/2P1P3/P1P3pP/6P1/1P3P2/4K3 w - -",
    "8/1p3kp1/p1p1p2p/P1P1P2P/1P6/5PP1/6K1/8 b - -",
    "8/P1p2k2/2p5/3pP3/1p4P1/1P3K2/2P4p/8 w - -",
    "2k5/ppp5/8/P1P1p1p1/1P2P1P1/3P4/5K2/8 b - -",
    "4k3/8/8/3pP3/2pP4/2P5/8/4K3 w - d6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
};

// Calls visit at every position the structure positions reach in at most two plies, the
// position itself set up and the terms prepared; stops at the first fatal failure.
template <typename Visit> void for_each_nearby_position(Visit visit) {
    for (const char *fen : structure_positions) {
        set_position(fen);
        MoveList first;
        int first_count = generate_moves(side_to_move, first);
        prepare_terms();
        visit();
        if (::testing::Test::HasFatalFailure())
            return;
        for (int i = 0; i < first_count; i++) {
            if (!make_move(first[i]))
                continue;
            prepare_terms();
            visit();
            if (::testing::Test::HasFatalFailure())
                return;
            MoveList second;
            int second_count = generate_moves(side_to_move, second);
            for (int j = 0; j < second_count; j++) {
                if (!make_move(second[j]))
                    continue;
                prepare_terms();
                visit();
                if (::testing::Test::HasFatalFailure())
                    return;
                unmake_move();
            }
            unmake_move();
        }
    }
}

TEST_F(EvalPawns, StructureTermsWithoutTheKingDistance) {
    // total_material is set above the phase limit, so passed pawns get no king-distance term.
    struct Case {
        const char *fen;
        const char *square;
        int end;
        int middle;
    };
    const Case cases[] = {
        // e2 and e4 alone: e4 doubled (-10); both isolated (-20) and passed (30, 10); e2 on its
        // home square (-10 in the middlegame).
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", "e4", -10 - 20 + 30, -10 - 20 + 30},
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", "e2", -20 + 10, -20 + 10 - 10},
        // The a-pawn sees the sentinel beyond the a-file as a file without pawns: isolated.
        {"4k3/p7/8/8/8/8/P7/4K3 w - -", "a2", -16, -16},
        {"4k3/p7/8/8/8/8/PP6/4K3 w - -", "a2", 0, 0},
        {"4k3/p7/8/8/8/8/PP6/4K3 w - -", "b2", 2, 2}, // duo with a2
        // Black pawns beside a white d5: c5 (level) lets it pass, c6 (in front) does not.
        {"4k3/8/8/2pP4/8/8/8/4K3 w - -", "d5", -20 + 50, -20 + 50 + 1},
        {"4k3/8/2p5/3P4/8/8/8/4K3 w - -", "d5", -20, -20 + 1},
        // d4 and e4: e4 pairs with the d-file (2); d4 does not, its c-file being empty.
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", "e4", 30 + 20 + 2, 30 + 20 + 2},
        {"4k3/8/8/8/3PP3/8/8/4K3 w - -", "d4", 30 + 20, 30 + 20},
        {"4k3/8/8/8/2PPP3/8/8/4K3 w - -", "d4", 30 + 20 + 2, 30 + 20 + 2},
        // d3 behind c4 and e4: backward (-16), passed and supported.
        {"4k3/8/8/8/2P1P3/3P4/8/4K3 w - -", "d3", -16 + 10 + 20, -16 + 10 + 20},
        // Doubled f-pawns on f2 and f4 beside g3: f4 doubled, both take the same duo decision
        // (no e-pawn), f4 is not backward (g3 is behind it).
        {"4k3/8/8/8/5P2/6P1/5P2/4K3 w - -", "f4", -8 + 30 + 20, -8 + 30 + 20},
        // Black d7 on its home square, isolated; the white e2-pawn stands in front of it on the
        // way to rank 1, so it is not passed.
        {"4k3/3p4/8/8/8/8/4P3/4K3 b - -", "d7", -20, -20 - 10},
        // Black c3 passed and supported by b4 (90, Black's sixth rank), two steps from the
        // white king (closeness 1).
        {"4k3/8/8/8/1p6/2p5/8/4K3 b - -", "c3", 90 + 20, 90 + 20 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.square);
        set_position(c.fen);
        prepare_terms();
        total_material = 3000;
        EXPECT_EQ(pawn_structure_term(sq(c.square), ENDGAME), c.end);
        EXPECT_EQ(pawn_structure_term(sq(c.square), MIDDLEGAME) -
                      pawn_structure_term(sq(c.square), ENDGAME),
                  c.middle - c.end);
    }
}

TEST_F(EvalPawns, LonePassedPawnWithTheKingsNearAndFar) {
    // e6 isolated and passed: -20 + 90, and 2 x (5 - 1) for the kings on a1 and e5; nothing at
    // a total of exactly 2500.
    set_position("8/8/4P3/4K3/8/8/8/k7 w - -");
    prepare_terms();
    EXPECT_EQ(pawn_structure_term(sq("e6"), ENDGAME), 78);
    total_material = 2499;
    EXPECT_EQ(pawn_structure_term(sq("e6"), ENDGAME), 78);
    total_material = PHASE_LIMIT;
    EXPECT_EQ(pawn_structure_term(sq("e6"), ENDGAME), 70);
    // The same for Black: e3 with its king on e4 and the white king on h8.
    set_position("7K/8/8/8/4k3/4p3/8/8 b - -");
    prepare_terms();
    EXPECT_EQ(pawn_structure_term(sq("e3"), ENDGAME), 78);
    // Middlegame form: closeness 0 to the far king.
    EXPECT_EQ(pawn_structure_term(sq("e3"), MIDDLEGAME), 78);
}

TEST_F(EvalPawns, StructureOfAColourIsTheSumOfItsPawnTerms) {
    int positions = 0;
    for_each_nearby_position([&positions] {
        positions++;
        // Both sides of the limit below which passed pawns count the king distances.
        for (int material : {PHASE_LIMIT - 1, PHASE_LIMIT}) {
            total_material = material;
            for (int color = BLACK; color <= WHITE; color++) {
                for (int phase : {MIDDLEGAME, ENDGAME}) {
                    int sum = 0;
                    for (int s = 0; s < 64; s++)
                        if (holds(s, PAWN, color))
                            sum += pawn_structure_term(s, phase);
                    ASSERT_EQ(pawn_structure(color, phase), sum)
                        << positions << ": colour " << color << ", phase " << phase << ", material "
                        << material;
                    // Remembered or worked out, the same (the second colour's is remembered).
                    ASSERT_EQ(pawn_scores(phase).score[color], sum) << positions;
                }
            }
        }
    });
    EXPECT_GT(positions, 4000);
}

TEST_F(EvalPawns, PawnRowsAndMasksMatchTheBoard) {
    for_each_nearby_position([] {
        uint64_t masks[2][6] = {};
        int rows[2][10];
        for (int index = 0; index < 10; index++) {
            rows[WHITE][index] = no_pawn_row(WHITE);
            rows[BLACK][index] = no_pawn_row(BLACK);
        }
        for (int s = 0; s < 64; s++) {
            if (board_kind[s] == EMPTY)
                continue;
            masks[board_color[s]][board_kind[s]] |= square_bit(s);
            if (board_kind[s] != PAWN)
                continue;
            int &row = rows[board_color[s]][file_of(s) + 1];
            row = board_color[s] == WHITE ? std::max(row, row_of(s)) : std::min(row, row_of(s));
        }
        for (int color = BLACK; color <= WHITE; color++) {
            for (int kind = PAWN; kind <= KING; kind++)
                ASSERT_EQ(kind_mask[color][kind], masks[color][kind]) << color << " " << kind;
            for (int index = 0; index < 10; index++)
                ASSERT_EQ(rear_pawn_row[color][index], rows[color][index]) << color << " " << index;
        }
    });
}

TEST_F(EvalPawns, RememberedAnswersMatchTheTermsWorkedOutFromThePawnRows) {
    for_each_nearby_position([] {
        for (int material : {PHASE_LIMIT - 1, PHASE_LIMIT}) {
            total_material = material;
            for (int phase : {MIDDLEGAME, ENDGAME}) {
                // The first answer may be worked out or remembered, the second is remembered.
                for (int round = 0; round < 2; round++) {
                    const PawnScores scores = pawn_scores(phase);
                    for (int color = BLACK; color <= WHITE; color++) {
                        const int king = king_square[color];
                        ASSERT_EQ(scores.placement[color], pawn_placement(color)) << color;
                        ASSERT_EQ(scores.shelter[color],
                                  phase == MIDDLEGAME ? king_shelter_base(color, king) : 0)
                            << color;
                        if (phase == MIDDLEGAME) {
                            ASSERT_EQ(king_shelter_from(king, scores.shelter[color]),
                                      king_shelter(king));
                        }
                    }
                }
            }
        }
    });
}

TEST_F(EvalPawns, OutpostSafeWhenNoEnemyPawnBesideCanAdvanceToAttack) {
    // The rule read off the pawn rows: every enemy pawn on the files beside the square stands
    // level with it or has passed it (the rows beyond the board's edge hold none).
    auto from_rows = [](int s, int color) {
        const int row = row_of(s);
        const int left = file_of(s);
        const int right = file_of(s) + 2;
        if (color == WHITE)
            return rear_pawn_row[BLACK][left] >= row && rear_pawn_row[BLACK][right] >= row;
        return rear_pawn_row[WHITE][left] <= row && rear_pawn_row[WHITE][right] <= row;
    };
    for_each_nearby_position([&from_rows] {
        for (int color = BLACK; color <= WHITE; color++)
            for (int s = 0; s < 64; s++)
                ASSERT_EQ(outpost_safe(s, color), from_rows(s, color) ? 1 : 0)
                    << "colour " << color << ", square " << s;
    });
    // A white knight on d5 against a black pawn on c7, c6 (both can chase it), c5 (level) or e4
    // (past it).
    const struct {
        const char *fen;
        int safe;
    } cases[] = {
        {"4k3/2p5/8/3N4/8/8/8/4K3 w - -", 0},
        {"4k3/8/2p5/3N4/8/8/8/4K3 w - -", 0},
        {"4k3/8/8/2pN4/8/8/8/4K3 w - -", 1},
        {"4k3/8/8/3N4/4p3/8/8/4K3 w - -", 1},
    };
    for (const auto &c : cases) {
        set_position(c.fen);
        prepare_terms();
        EXPECT_EQ(outpost_safe(sq("d5"), WHITE), c.safe) << c.fen;
    }
}

TEST_F(EvalPawns, BlockedCentrePawns) {
    struct Case {
        const char *fen;
        int white;
        int black;
    };
    const Case cases[] = {
        {"4k3/4p3/4n3/8/8/3N4/3P4/4K3 w - -", -20, -20},
        {"4k3/3p4/3B4/8/8/4b3/4P3/4K3 w - -", -20, -20}, // an enemy piece blocks as well
        {"4k3/3pp3/8/8/8/8/3PP3/4K3 w - -", 0, 0},
        {"4k3/8/3p4/8/8/3P4/8/4K3 w - -", 0, 0},     // not on their home squares
        {"4k3/8/8/8/8/2N2N2/2P2P2/4K3 w - -", 0, 0}, // c- and f-pawns never count
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        prepare_terms();
        blocked_centre_pawns();
        EXPECT_EQ(eval_score[WHITE], c.white);
        EXPECT_EQ(eval_score[BLACK], c.black);
    }
}

} // namespace
