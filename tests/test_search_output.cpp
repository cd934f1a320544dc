// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The principal-variation table and the thinking line, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "search/search.h"
#include "test_search_helpers.h"

namespace {

class OutputTest : public SearchTest {
  protected:
    // The lines below are played from the initial position unless a test sets up another.
    void SetUp() override {
        SearchTest::SetUp();
        set_position(START_FEN);
        clear_pv_table();
    }
    void TearDown() override {
        clear_pv_table();
        node_count = 0;
        SearchTest::TearDown();
    }

    // Prints a thinking line with the clock started about elapsed_ms ago. Returns the line with
    // its time field replaced by "T", after checking that field against the clock readings
    // taken around the call.
    static std::string thinking_line(int depth, int score, int elapsed_ms) {
        int before = clock_ms();
        search_start_ms = before - elapsed_ms;
        std::string line = capture_stdout([&] { print_thinking(depth, score); });
        int after = clock_ms();
        if (line.empty())
            return line;
        // depth, score, then the time field
        size_t first = line.find(' ');
        size_t second = line.find(' ', first + 1);
        size_t third = line.find(' ', second + 1);
        EXPECT_NE(third, std::string::npos) << line;
        if (third == std::string::npos)
            return line;
        int centiseconds = std::atoi(line.substr(second + 1, third - second - 1).c_str());
        EXPECT_GE(centiseconds, elapsed_ms / 10) << line;
        EXPECT_LE(centiseconds, (after - search_start_ms) / 10) << line;
        return line.substr(0, second + 1) + "T" + line.substr(third);
    }
};

const Move E2E4 = {52, 36, MOVE_DOUBLE, 0};
const Move E7E5 = {12, 28, MOVE_DOUBLE, 0};
const Move G1F3 = {62, 45, MOVE_NORMAL, 0};

TEST_F(OutputTest, ThinkingLineListsDepthScoreTimeNodesAndTheLine) {
    pv_table[0][0] = E2E4;
    pv_table[0][1] = E7E5;
    pv_table[0][2] = G1F3;
    pv_length[0] = 3;
    node_count = 678;
    EXPECT_EQ(thinking_line(5, 31, 1230), "5 31 T 678 e2e4  e7e5  g1f3 \n");

    node_count = 5000000000LL; // node counts beyond 32 bits
    EXPECT_EQ(thinking_line(12, -9997, 0), "12 -9997 T 5000000000 e2e4  e7e5  g1f3 \n");
}

TEST_F(OutputTest, PromotionsEndInTheirLetterWithoutTrailingBlank) {
    struct Case {
        int type;
        const char *text;
        const char *fen; // with the piece on e7 that goes to e8
    } cases[] = {
        {MOVE_PROMO_Q, "e7e8q", "3r4/4P3/8/8/8/8/7k/K7 w - -"},
        {MOVE_PROMO_R, "e7e8r", "3r4/4P3/8/8/8/8/7k/K7 w - -"},
        {MOVE_PROMO_B, "e7e8b", "3r4/4P3/8/8/8/8/7k/K7 w - -"},
        {MOVE_PROMO_N, "e7e8n", "3r4/4P3/8/8/8/8/7k/K7 w - -"},
        {MOVE_NORMAL, "e7e8 ", "3r4/4R3/8/8/8/8/7k/K7 w - -"},
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        pv_table[0][0] = {12, 4, c.type, 0};
        pv_table[0][1] = {3, 59, MOVE_NORMAL, 0}; // d8d1
        pv_length[0] = 2;
        node_count = 9;
        EXPECT_EQ(thinking_line(3, 800, 0), std::string("3 800 T 9 ") + c.text + " d8d1 \n");
    }
}

TEST_F(OutputTest, TheLineEndsAtItsLengthOrAtTheFirstEmptyMove) {
    pv_table[0][0] = E2E4;
    pv_table[0][1] = no_move;
    pv_table[0][2] = G1F3;
    pv_length[0] = 3;
    node_count = 1;
    EXPECT_EQ(thinking_line(2, 0, 0), "2 0 T 1 e2e4 \n");

    pv_table[0][1] = E7E5;
    pv_length[0] = 2;
    EXPECT_EQ(thinking_line(2, 0, 0), "2 0 T 1 e2e4  e7e5 \n");

    pv_length[0] = 0;
    EXPECT_EQ(thinking_line(2, 0, 0), "");
}

// A row that a hash cutoff left stale may hold a move that cannot be played where it stands:
// the line printed ends before it, and the position is left as it was.
TEST_F(OutputTest, TheLineEndsBeforeTheFirstMoveThatCannotBePlayed) {
    const Move D7D6 = {11, 19, MOVE_NORMAL, 0};
    const Move E7E6 = {12, 20, MOVE_NORMAL, 0};
    const Move E4E5_AS_DOUBLE = {36, 28, MOVE_DOUBLE, 0};
    struct Case {
        const char *what;
        Move third;
        const char *printed;
    } cases[] = {
        // g1f3 fits, and the g1f3 behind it is White's move again where Black is to move
        {"a move that fits", G1F3, "e2e4  e7e5  g1f3 "},
        {"a square without a piece of the side", E7E6, "e2e4  e7e5 "},
        {"a blocked pawn", {36, 28, MOVE_NORMAL, 0}, "e2e4  e7e5 "},
        {"the right squares with the wrong type", E4E5_AS_DOUBLE, "e2e4  e7e5 "},
        {"a move of the other side", D7D6, "e2e4  e7e5 "},
    };
    for (const Case &c : cases) {
        pv_table[0][0] = E2E4;
        pv_table[0][1] = E7E5;
        pv_table[0][2] = c.third;
        pv_table[0][3] = G1F3; // after a cut nothing further is printed, even what would fit
        pv_length[0] = 4;
        node_count = 5;
        BoardSnapshot before = BoardSnapshot::take();
        EXPECT_EQ(thinking_line(4, 12, 0), std::string("4 12 T 5 ") + c.printed + "\n") << c.what;
        EXPECT_EQ(BoardSnapshot::take().diff(before), "") << c.what;
    }
    // A first move that cannot be played leaves the line without moves.
    pv_table[0][0] = E7E5;
    EXPECT_EQ(thinking_line(4, 12, 0), "4 12 T 5\n");
}

TEST_F(OutputTest, UpdateCopiesTheChildLineBehindTheMove) {
    search_ply = 2;
    pv_table[3][3] = E7E5;
    pv_table[3][4] = G1F3;
    pv_length[3] = 5;
    update_pv(E2E4);
    EXPECT_TRUE(same_squares(pv_table[2][2], E2E4));
    EXPECT_TRUE(same_squares(pv_table[2][3], E7E5));
    EXPECT_TRUE(same_squares(pv_table[2][4], G1F3));
    EXPECT_EQ(pv_length[2], 5);

    // An empty child line leaves the move alone.
    pv_length[3] = 3;
    update_pv(G1F3);
    EXPECT_TRUE(same_squares(pv_table[2][2], G1F3));
    EXPECT_EQ(pv_length[2], 3);
}

TEST_F(OutputTest, UpdateBeforeAnyDeeperNodeGivesTheMoveAlone) {
    // A hash cutoff at ply 1 before any node of this search reached ply 2.
    search_ply = 1;
    ASSERT_EQ(pv_length[2], 0);
    update_pv(E7E5);
    EXPECT_EQ(pv_length[1], 2);
    search_ply = 0;
    update_pv(E2E4);
    EXPECT_EQ(pv_length[0], 2);
    node_count = 4;
    EXPECT_EQ(thinking_line(2, 5, 0), "2 5 T 4 e2e4  e7e5 \n");
}

TEST_F(OutputTest, UpdateStaysInsideTheTableAtTheDeepestPlies) {
    search_ply = MAX_PLY - 1;
    pv_length[MAX_PLY] = MAX_PLY; // a node entered at the ply limit
    update_pv(G1F3);
    EXPECT_TRUE(same_squares(pv_table[MAX_PLY - 1][MAX_PLY - 1], G1F3));
    EXPECT_EQ(pv_length[MAX_PLY - 1], MAX_PLY);

    search_ply = MAX_PLY; // no row: nothing is written
    update_pv(E2E4);
    EXPECT_EQ(pv_length[MAX_PLY], MAX_PLY);
    search_ply = 0;
}

TEST_F(OutputTest, ClearEmptiesTableAndLengths) {
    pv_table[5][7] = E2E4;
    pv_length[9] = 12;
    clear_pv_table();
    EXPECT_TRUE(same_squares(pv_table[5][7], no_move));
    EXPECT_EQ(pv_table[5][7].type, 0);
    EXPECT_EQ(pv_length[9], 0);
}

} // namespace
