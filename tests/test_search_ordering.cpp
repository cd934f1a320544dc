// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move ordering: the score bands, the killer rows and their ply limits, the line and hash
// bonuses, the selection step and the table updates at good moves and cutoffs.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "search/search.h"
#include "test_search_helpers.h"

namespace {

class OrderingTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        clear_ordering_tables();
        clear_pv_table();
    }
    void TearDown() override {
        clear_ordering_tables();
        clear_pv_table();
        SearchTest::TearDown();
    }
};

// The generated move with this text, with the score the generator gave it.
Move generated(const std::string &text) {
    Move m = find_move(text);
    EXPECT_NE(m.type, MOVE_NONE) << text;
    return m;
}

TEST_F(OrderingTest, CapturesScoreByVictimThenAttacker) {
    // Pawns take a queen and a pawn, the queen a pawn, the king a pawn.
    set_position("4k3/8/8/3p1q2/2Q1P3/8/4p3/4K3 w - -");
    struct Case {
        const char *move;
        int score;
    } cases[] = {
        {"e4f5", 1000000 + 100 * QUEEN - PAWN},
        {"e4d5", 1000000},
        {"c4d5", 1000000 - QUEEN},
        {"e1e2", 1000000 - KING}, // below every other capture
    };
    for (const Case &c : cases) {
        Move m = generated(c.move);
        EXPECT_EQ(m.score, c.score) << c.move;
        EXPECT_EQ(order_score(m.from, m.to), c.score) << c.move;
    }
}

TEST_F(OrderingTest, QuietMovesCollectKillerBonusesOnlyFromExistingRows) {
    set_position("4k3/8/8/8/8/8/8/4K3 w - -");
    const Move quiet = {sq("e1"), sq("d1"), MOVE_NORMAL, 0};
    enum { K1 = 1, K1_BACK = 2, K2 = 4, K2_BACK = 8, MATE_K = 16 };
    struct Case {
        int ply;
        int tables;
        int score;
    } cases[] = {
        {2, 0, 7},
        {2, K1, 300007},
        {2, K1_BACK, 200007},
        {2, K2, 100007},
        {2, K2_BACK, 50007},
        {2, K1 | K1_BACK | K2 | K2_BACK, 650007},
        {2, MATE_K, 1500000}, // replaces the history count
        {2, MATE_K | K1, 1800000},
        {3, K1 | K1_BACK | K2 | K2_BACK, 650007},
        // Rows two plies back do not exist at plies 0 and 1.
        {0, K1 | K1_BACK | K2 | K2_BACK, 400007},
        {1, K1 | K1_BACK | K2 | K2_BACK, 400007},
        {63, K1 | K1_BACK | K2 | K2_BACK | MATE_K, 2150000},
    };
    for (const Case &c : cases) {
        clear_ordering_tables();
        history_table[quiet.from][quiet.to] = 7;
        if (c.tables & K1)
            killer1[c.ply] = quiet;
        if (c.tables & K2)
            killer2[c.ply] = quiet;
        if (c.tables & MATE_K)
            mate_killer[c.ply] = quiet;
        // The row two plies up; at plies 0 and 1, where there is none, the rows an index that
        // wrapped around would reach.
        for (int back : {c.ply - 2, c.ply == 0 ? 62 : -1, c.ply == 1 ? 63 : -1}) {
            if (back < 0)
                continue;
            if (c.tables & K1_BACK)
                killer1[back] = quiet;
            if (c.tables & K2_BACK)
                killer2[back] = quiet;
        }
        search_ply = c.ply;
        EXPECT_EQ(order_score(quiet.from, quiet.to), c.score)
            << "ply " << c.ply << " tables " << c.tables;
        search_ply = 0;
    }
}

TEST_F(OrderingTest, KillersOnlyMatchQuietMovesAndHistoryIsNotCapped) {
    set_position("4k3/8/8/3p4/2Q5/8/8/4K3 w - -");
    Move capture = {sq("c4"), sq("d5"), MOVE_NORMAL, 0};
    killer1[0] = capture;
    mate_killer[0] = capture;
    EXPECT_EQ(order_score(capture.from, capture.to), 1000000 - QUEEN);
    // A history count above the capture band puts a quiet move before the captures.
    history_table[sq("e1")][sq("d1")] = 1000001;
    EXPECT_GT(order_score(sq("e1"), sq("d1")), order_score(capture.from, capture.to));
}

TEST_F(OrderingTest, PromotionScoresAndTheirOrder) {
    set_position("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    std::vector<std::pair<std::string, int>> promotions;
    for (int i = 0; i < count; i++)
        if (moves[i].type >= MOVE_PROMO_Q)
            promotions.emplace_back(move_name(moves[i]), moves[i].score);
    std::vector<std::pair<std::string, int>> expected = {
        {"b7a8q", 1000075}, {"b7a8r", 30000}, {"b7a8b", 20000}, {"b7a8n", 40000},
        {"b7b8q", 1000050}, {"b7b8r", 30000}, {"b7b8b", 20000}, {"b7b8n", 40000}};
    EXPECT_EQ(promotions, expected);

    // A quiet move with a history count above 40000 comes before the knight promotions.
    history_table[sq("e1")][sq("d1")] = 40001;
    PickList picked;
    count = generate_moves(side_to_move, picked);
    pad_move_list(picked, count);
    int knight_rank = -1;
    int quiet_rank = -1;
    for (int i = 0; i < count; i++) {
        pick_move(picked, i, count);
        std::string name = move_name(picked[i]);
        if (name == "b7a8n")
            knight_rank = i;
        if (name == "e1d1")
            quiet_rank = i;
    }
    EXPECT_LT(quiet_rank, knight_rank);
}

TEST_F(OrderingTest, EnPassantInTheCaptureGeneratorScoresBelowEveryCapture) {
    set_position("4k3/8/8/3pP3/8/8/3q4/4K3 w - d6");
    MoveList moves;
    int count = generate_captures(side_to_move, moves);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(move_name(moves[0]), "e1d2");
    EXPECT_EQ(moves[0].score, 1000000 + 100 * QUEEN - KING);
    EXPECT_EQ(move_name(moves[1]), "e5d6");
    EXPECT_EQ(moves[1].type, MOVE_EP);
    EXPECT_EQ(moves[1].score, 0);
    // In the full generator it is scored like a quiet move.
    history_table[sq("e5")][sq("d6")] = 11;
    EXPECT_EQ(generated("e5d6").score, 11);
}

TEST_F(OrderingTest, SelectionTakesTheFirstOfEqualScoresAndSwapsWholeRecords) {
    Move list[4 + PICK_PADDING] = {
        {1, 2, MOVE_NORMAL, 5}, {3, 4, MOVE_NORMAL, 1}, {5, 6, MOVE_CASTLE, 9}, {7, 8, MOVE_EP, 9}};
    pad_move_list(list, 4);
    pick_move(list, 0, 4);
    EXPECT_EQ(list[0].from, 5);
    EXPECT_EQ(list[0].type, MOVE_CASTLE);
    EXPECT_EQ(list[2].from, 1); // swapped, not shifted
    EXPECT_EQ(list[2].score, 5);
    pick_move(list, 1, 4);
    EXPECT_EQ(list[1].from, 7);
    EXPECT_EQ(list[1].type, MOVE_EP);
    EXPECT_EQ(list[3].from, 3);
    pick_move(list, 2, 4);
    EXPECT_EQ(list[2].from, 1);
    pick_move(list, 3, 4); // the last one stays
    EXPECT_EQ(list[3].from, 3);
}

// Lists of every length up to 40, and one of MAX_MOVES, with few distinct scores, so that ties
// fall anywhere (negative scores and the bonused ones among them): each selection step takes the
// first move of the highest score from its index on and swaps it with the one there, as a plain
// scan with a strict comparison does; so does the selection by kept ranks.
TEST_F(OrderingTest, SelectionMatchesAPlainScanOnListsFullOfTies) {
    std::mt19937 random(23);
    const int scores[4] = {-40001, 0, 3, BONUS_HASH + BONUS_PV + 1000500};
    std::vector<int> lengths;
    for (int count = 1; count <= 40; count++)
        lengths.push_back(count);
    lengths.push_back(MAX_MOVES);
    for (int count : lengths) {
        for (int round = 0; round < 20; round++) {
            PickList list;
            Move ranked_list[MAX_MOVES];
            Move expected[MAX_MOVES];
            for (int i = 0; i < count; i++)
                list[i] = ranked_list[i] = expected[i] =
                    Move{i, i, MOVE_NORMAL, scores[random() % 4]};
            pad_move_list(list, count);
            RankedPicks ranks;
            ranks.start(ranked_list, count);
            for (int index = 0; index < count; index++) {
                int best = index;
                for (int j = index + 1; j < count; j++)
                    if (expected[j].score > expected[best].score)
                        best = j;
                std::swap(expected[index], expected[best]);
                pick_move(list, index, count);
                ranks.pick(ranked_list, index, count);
                for (int i = 0; i < count; i++) {
                    ASSERT_EQ(list[i].from, expected[i].from)
                        << "length " << count << ", step " << index << ", place " << i;
                    ASSERT_EQ(ranked_list[i].from, expected[i].from)
                        << "ranked, length " << count << ", step " << index << ", place " << i;
                }
            }
        }
    }
}

TEST_F(OrderingTest, LineBonusMatchesSquaresOnlyAndKeepsTheLineFlag) {
    set_position("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    Move before[MAX_MOVES];
    std::copy(moves, moves + count, before);

    // The line holds the knight promotion; the first move with its squares, the queen
    // promotion, takes the bonus.
    pv_table[0][0] = {sq("b7"), sq("b8"), MOVE_PROMO_N, 0};
    on_pv = 1;
    boost_pv_move(moves, count);
    EXPECT_EQ(on_pv, 1);
    for (int i = 0; i < count; i++) {
        int bonus = move_name(before[i]) == "b7b8q" ? 10000000 : 0;
        EXPECT_EQ(moves[i].score, before[i].score + bonus) << move_name(before[i]);
    }

    // No match, and an empty list, clear the flag.
    std::copy(before, before + count, moves);
    pv_table[0][0] = {sq("a1"), sq("a2"), MOVE_NORMAL, 0};
    on_pv = 1;
    boost_pv_move(moves, count);
    EXPECT_EQ(on_pv, 0);
    for (int i = 0; i < count; i++)
        EXPECT_EQ(moves[i].score, before[i].score);
    on_pv = 1;
    boost_pv_move(moves, 0);
    EXPECT_EQ(on_pv, 0);

    // Rows are read at the current ply.
    search_ply = 3;
    pv_table[0][3] = {sq("e1"), sq("f2"), MOVE_NORMAL, 0};
    on_pv = 1;
    boost_pv_move(moves, count);
    EXPECT_EQ(on_pv, 1);
    search_ply = 0;
}

TEST_F(OrderingTest, HashBonusGoesToTheFirstMoveWithTheHashSquares) {
    set_position("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    PickList moves;
    int count = generate_moves(side_to_move, moves);
    Move before[MAX_MOVES];
    std::copy(moves, moves + count, before);

    give_hash_bonus(moves, count, no_move);
    for (int i = 0; i < count; i++)
        EXPECT_EQ(moves[i].score, before[i].score);

    give_hash_bonus(moves, count, {sq("b7"), sq("a8"), MOVE_PROMO_B, 0});
    for (int i = 0; i < count; i++) {
        int bonus = move_name(before[i]) == "b7a8q" ? 20000000 : 0;
        EXPECT_EQ(moves[i].score, before[i].score + bonus) << move_name(before[i]);
    }

    // pick_move_with_hash gives it at the first step only; with the line bonus as well the
    // move carries both.
    std::copy(before, before + count, moves);
    pv_table[0][0] = {sq("e1"), sq("d1"), MOVE_NORMAL, 0};
    on_pv = 1;
    boost_pv_move(moves, count);
    pad_move_list(moves, count);
    const Move hash_move = {sq("e1"), sq("d1"), MOVE_NORMAL, 0};
    pick_move_with_hash(moves, 0, count, hash_move);
    EXPECT_EQ(move_name(moves[0]), "e1d1");
    EXPECT_EQ(moves[0].score, 10000000 + 20000000);
    pick_move_with_hash(moves, 1, count, hash_move);
    EXPECT_EQ(move_name(moves[1]), "b7a8q");
    EXPECT_EQ(moves[1].score, 1000075);
}

TEST_F(OrderingTest, CutoffsFillKillersWithQuietMovesAndMateKillersWithAny) {
    set_position("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6");
    struct Case {
        const char *move;
        int score;
        bool killer;
        bool mate;
    } cases[] = {
        {"a1a2", 50, true, false},
        {"e1g1", 50, true, false},  // castling: empty target
        {"e5d6", 50, true, false},  // en passant: empty target
        {"a1a8", 50, false, false}, // capture
        {"b7b8q", 50, false, false},
        {"b7b8n", 50, false, false},
        {"a1a8", MATE_THRESHOLD + 1, false, true},
        {"a1a2", -MATE_THRESHOLD - 1, true, true},
        {"a1a2", MATE_THRESHOLD, true, false},
    };
    const Move earlier = {sq("h1"), sq("h2"), MOVE_NORMAL, 0};
    for (const Case &c : cases) {
        clear_ordering_tables();
        killer1[0] = earlier;
        Move m = generated(c.move);
        record_cutoff(m, c.score);
        if (c.killer) {
            EXPECT_TRUE(same_squares(killer1[0], m)) << c.move;
            EXPECT_TRUE(same_squares(killer2[0], earlier)) << c.move;
        } else {
            EXPECT_TRUE(same_squares(killer1[0], earlier)) << c.move;
            EXPECT_TRUE(same_squares(killer2[0], no_move)) << c.move;
        }
        EXPECT_EQ(same_squares(mate_killer[0], m), c.mate) << c.move << " " << c.score;
    }

    // The same move twice fills both slots; the row is the current ply's.
    clear_ordering_tables();
    Move quiet = generated("a1a2");
    search_ply = 5;
    record_cutoff(quiet, 10);
    record_cutoff(quiet, 10);
    search_ply = 0;
    EXPECT_TRUE(same_squares(killer1[5], quiet));
    EXPECT_TRUE(same_squares(killer2[5], quiet));
    EXPECT_TRUE(same_squares(killer1[0], no_move));

    record_good_move(quiet, 4);
    record_good_move(quiet, 3);
    EXPECT_EQ(history_table[quiet.from][quiet.to], 7);
    clear_ordering_tables();
    EXPECT_EQ(history_table[quiet.from][quiet.to], 0);
    EXPECT_TRUE(same_squares(killer1[5], no_move));
}

} // namespace
