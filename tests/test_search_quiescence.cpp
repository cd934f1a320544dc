// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Quiescence: stand pat, the material pruning and its thresholds, the ply limit. Node counts
// tell whether captures were searched: a node that returns before its captures counts 1.
#include <gtest/gtest.h>

#include "search/search.h"
#include "test_search_helpers.h"

namespace {

class QuiescenceTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        clear_pv_table();
        on_pv = 0;
    }

    // Runs one quiescence node from the root and reports its node count.
    static int64_t nodes_of_quiescence(int alpha, int beta, int *result) {
        node_count = 0;
        *result = quiescence(alpha, beta);
        EXPECT_EQ(search_ply, 0);
        return node_count;
    }

    // Material of the side to move less the other side's.
    static int material_balance_now() {
        int us = side_to_move;
        int them = opponent(us);
        return piece_material[us] + pawn_material[us] - piece_material[them] - pawn_material[them];
    }
};

TEST_F(QuiescenceTest, StandPatAtOrAboveBetaReturnsBetaWithoutCaptures) {
    set_position(KIWIPETE_FEN);
    int stand = evaluate(-MATE, MATE);
    int result = 0;
    EXPECT_EQ(nodes_of_quiescence(-MATE, stand, &result), 1);
    EXPECT_EQ(result, stand);
    EXPECT_EQ(nodes_of_quiescence(-MATE, stand - 30, &result), 1);
    EXPECT_EQ(result, stand - 30);
}

TEST_F(QuiescenceTest, WithoutCapturesTheResultIsTheBetterOfAlphaAndStandPat) {
    set_position(START_FEN);
    int stand = evaluate(-MATE, MATE);
    int result = 0;
    EXPECT_EQ(nodes_of_quiescence(-MATE, MATE, &result), 1);
    EXPECT_EQ(result, stand);
    EXPECT_EQ(nodes_of_quiescence(stand + 5, stand + 20, &result), 1);
    EXPECT_EQ(result, stand + 5);
}

TEST_F(QuiescenceTest, AtThePlyLimitTheEvaluationComesBackUntested) {
    set_position(START_FEN);
    int stand = evaluate(-MATE, MATE);
    const int alpha = stand - 50;
    const int beta = stand - 40;
    int result = 0;
    max_depth = 0;
    EXPECT_EQ(nodes_of_quiescence(alpha, beta, &result), 1);
    EXPECT_EQ(result, evaluate(alpha, beta));
    max_depth = MAX_PLY;
    nodes_of_quiescence(alpha, beta, &result);
    EXPECT_EQ(result, beta);
}

// White can promote on b8 in every position, so a node that goes on to its captures always
// searches at least that one; the black pieces decide which thresholds return at once.
TEST_F(QuiescenceTest, MaterialPruningReturnsWhenTheOpponentLacksThePieceToWin) {
    const char *queen = "3qk3/1P6/8/8/8/8/PPP2PPP/R2QK2R w - -";
    const char *rook = "3rk3/1P6/8/8/8/8/PPP2PPP/R2QK2R w - -";
    const char *knight = "3nk3/1P6/8/8/8/8/PPP2PPP/R2QK2R w - -";
    const char *bare = "4k3/1P6/8/8/8/8/PPP2PPP/R2QK2R w - -";
    struct Case {
        const char *fen;
        int delta; // what must still be won, with the margin, to get above alpha
        bool returned;
    } cases[] = {
        {queen, 951, true},  {queen, 950, false},  {queen, 600, false},  {rook, 600, true},
        {rook, 501, true},   {rook, 500, false},   {rook, 400, false},   {knight, 400, true},
        {knight, 321, true}, {knight, 320, false}, {knight, 200, false}, {bare, 200, true},
        {bare, 101, true},   {bare, 100, false},
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        ASSERT_GT(piece_material[WHITE] + piece_material[BLACK] + pawn_material[WHITE] +
                      pawn_material[BLACK],
                  2500);
        // alpha lies far enough above the material that the stand-pat score is alpha itself
        const int alpha = material_balance_now() + 100 + c.delta;
        int result = 0;
        int64_t nodes = nodes_of_quiescence(alpha, alpha + 1, &result);
        if (c.returned)
            EXPECT_EQ(nodes, 1) << c.fen << " delta " << c.delta;
        else
            EXPECT_GT(nodes, 1) << c.fen << " delta " << c.delta;
    }
}

TEST_F(QuiescenceTest, EnPassantIsSkippedByAnyThresholdOfZeroOrMore) {
    int result = 0;
    // Little material: threshold 0, so the en-passant capture (worth 0) is skipped while a
    // pawn capture is searched.
    set_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    EXPECT_EQ(nodes_of_quiescence(-MATE, MATE, &result), 1);
    set_position("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    EXPECT_GT(nodes_of_quiescence(-MATE, MATE, &result), 1);

    // Much material: searched while the threshold is below 0, skipped once it is not.
    set_position("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6");
    const int stand = evaluate(-MATE, MATE);
    ASSERT_LT(stand - material_balance_now() - 100, 0) << "the position no longer suits";
    EXPECT_GT(nodes_of_quiescence(-MATE, MATE, &result), 1);
    const int alpha = material_balance_now() + 150; // delta 50, stand pat alpha
    EXPECT_EQ(nodes_of_quiescence(alpha, alpha + 1, &result), 1);
    EXPECT_EQ(result, alpha);
}

// The capture loop ends at the first capture the threshold skips, since the picks come in
// falling score order and no later one takes a dearer victim: only a queen promotion may still
// follow. Checked over all the picks of these lists, for each threshold.
TEST_F(QuiescenceTest, AfterASkippedCaptureOnlyQueenPromotionsAreStillSearched) {
    const int victim_value[7] = {
        VALUE_PAWN, VALUE_KNIGHT, VALUE_BISHOP, VALUE_ROOK, VALUE_QUEEN, MATE, 0};
    const char *fens[] = {
        KIWIPETE_FEN,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "r1b1k2r/1P1p1ppp/2n2n2/1Bq1pP2/3N4/2N5/P1PQ2PP/R3K2R w KQkq e6",
        "1r2k3/P1P5/8/2pP4/1n1N4/8/5p2/4KQ2 w - c6",
    };
    for (const char *fen : fens) {
        for (int threshold : {0, 100, 315, 320, 500, 950}) {
            set_position(fen);
            PickList moves;
            const int count = generate_captures(side_to_move, moves);
            pad_move_list(moves, count);
            bool skipping = false;
            for (int i = 0; i < count; i++) {
                pick_move(moves, i, count);
                const Move &m = moves[i];
                const bool skipped =
                    threshold >= victim_value[board_kind[m.to]] && m.type < MOVE_PROMO_Q;
                if (skipping) {
                    EXPECT_TRUE(skipped || m.type == MOVE_PROMO_Q)
                        << fen << " threshold " << threshold << " pick " << i;
                }
                skipping = skipping || skipped;
            }
        }
    }
}

// A queen capture skipped at threshold 950 ends the loop unless a promotion follows: for
// either side to move, the promotion after it is still searched (no pawn stands on either
// side's second rank, where the other side's promotions start).
TEST_F(QuiescenceTest, APromotionAfterASkippedCaptureIsSearchedForEitherSide) {
    for (const char *fen :
         {"3qk3/1P6/8/8/3q4/PPP2PPP/8/R2QK2R w - -", "r2qk2r/8/ppp2ppp/3Q4/8/8/1p6/3QK3 b - -"}) {
        set_position(fen);
        const int alpha = material_balance_now() + 100 + 950;
        int result = 0;
        EXPECT_GT(nodes_of_quiescence(alpha, alpha + 1, &result), 1) << fen;
    }
}

// The line move's bonus lifts a cheap capture above the rest: once it is skipped, the dearer
// captures after it are still searched.
TEST_F(QuiescenceTest, ASkippedLineMoveDoesNotEndTheCaptures) {
    // Threshold 100: Nxe5 takes a pawn and is skipped, Nxd4 and exd4 take a knight.
    set_position("r1bqkb1r/pppp1ppp/2n5/4p3/3n4/2N1PN2/PPPP1PPP/R1BQKB1R w KQkq -");
    const int alpha = material_balance_now() + 200;
    ASSERT_LT(evaluate(-MATE, MATE), alpha) << "the position no longer suits";
    int result = 0;
    const int64_t plain = nodes_of_quiescence(alpha, alpha + 1, &result);
    EXPECT_GT(plain, 1);
    set_position("r1bqkb1r/pppp1ppp/2n5/4p3/3n4/2N1PN2/PPPP1PPP/R1BQKB1R w KQkq -");
    pv_table[0][0] = Move{square_of(5, 3), square_of(4, 5), MOVE_NORMAL, 0};
    on_pv = 1;
    EXPECT_GT(nodes_of_quiescence(alpha, alpha + 1, &result), 1);
}

TEST_F(QuiescenceTest, GameAndPonderQuiescenceAgree) {
    for (const char *fen : {KIWIPETE_FEN, START_FEN, "4k3/8/8/3p4/4P3/8/8/4K3 w - -"}) {
        set_position(fen);
        node_count = 0;
        int game = quiescence(-MATE, MATE);
        int64_t game_nodes = node_count;
        set_position(fen);
        node_count = 0;
        EXPECT_EQ(ponder_quiescence(-MATE, MATE), game) << fen;
        EXPECT_EQ(node_count, game_nodes) << fen;
    }
}

} // namespace
