// Pawn structure: the per-pawn term in both forms and the blocked centre pawns.

#include "test_eval_helpers.h"

namespace {

using EvalPawns = EvalTest;

int sq(const char *name) { return square_of(name[0] - 'a', name[1] - '0'); }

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
