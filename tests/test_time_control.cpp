// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The time-control settings and the arithmetic that turns "level", "st", "sd" and "time" into
// the budget of the engine's next search.
#include <gtest/gtest.h>

#include <climits>

#include "board/board.h"
#include "frontend/frontend.h"
#include "search/search.h"

namespace {

// The settings of one "level" plus where the game stands when it and "time" arrive.
struct ClockCase {
    const char *name;
    int moves_per_period; // first number of "level"
    int increment_ms;     // third number of "level", in milliseconds
    int level_history;    // half-moves of the game when "level" arrives
    int time_history;     // half-moves of the game when "time" arrives
    int engine;           // engine_side
    int centiseconds;     // the "time" command
    int expect_budget_ms;
    int expect_moves_to_go;
    int expect_moves_per_period;
};

void reset_settings() {
    max_depth = 0;
    move_time_ms = 0;
    moves_per_period = 0;
    level_moves = 0;
    increment_ms = 0;
    moves_to_go = 0;
    fixed_time_per_move = 0;
    fixed_move_time_ms = 0;
    history_count = 0;
    engine_side = BLACK;
}

class TimeControlTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_settings(); }
    void TearDown() override { reset_settings(); }
};

TEST_F(TimeControlTest, LevelStoresThePeriodAndTheMovesLeft) {
    struct {
        int moves, increment, history, engine, expect_moves_to_go;
    } cases[] = {
        {40, 0, 0, BLACK, 40}, // start of the game, engine Black
        {40, 0, 0, WHITE, 39}, // a White engine has one move more to make
        {40, 2000, 20, BLACK, 30}, {40, 0, 21, WHITE, 29}, // half-moves are counted in whole moves
        {0, 100, 10, BLACK, -5}, // no period: the count is kept but never used
    };
    for (const auto &c : cases) {
        history_count = c.history;
        engine_side = c.engine;
        set_level(c.moves, c.increment);
        EXPECT_EQ(moves_per_period, c.moves);
        EXPECT_EQ(level_moves, c.moves);
        EXPECT_EQ(increment_ms, c.increment);
        EXPECT_EQ(moves_to_go, c.expect_moves_to_go) << c.moves << " at " << c.history;
    }
}

TEST_F(TimeControlTest, TimeGivesTheBudgetOfOneMove) {
    const ClockCase cases[] = {
        // No period, no increment: a thirtieth of the clock (300 s give 10 s).
        {"clock share", 0, 0, 0, 0, BLACK, 30000, 10000, 0, 0},
        // No period, 2 s increment: the increment plus a twenty-fifth (2 + 12 s).
        {"increment plus share", 0, 2000, 0, 0, BLACK, 30000, 14000, 0, 0},
        // Clock below twice the increment: 95 percent of the increment.
        {"short clock", 0, 2000, 0, 0, BLACK, 100, 1900, 0, 0},
        // Exactly twice the increment is not short.
        {"clock at twice increment", 0, 2000, 0, 0, BLACK, 400, 2160, 0, 0},
        // Increment of 0.1 s with 10 s left.
        {"decimal increment", 0, 100, 0, 0, BLACK, 1000, 500, 0, 0},
        // A negative increment counts as none.
        {"negative increment", 0, -500, 0, 0, BLACK, 30000, 10000, 0, 0},
        // 40 moves per period, Black at the start: (300 - 300/40) / 40 s in whole ms.
        {"period as Black", 40, 0, 0, 0, BLACK, 30000, 7312, 40, 40},
        // The same as White: divided by the 39 moves left, and 39 stays.
        {"period as White", 40, 0, 0, 0, WHITE, 30000, 7500, 39, 40},
        // "level" in the middle of a game counts the moves already made.
        {"level mid game", 40, 0, 30, 30, BLACK, 30000, 292500 / 25, 25, 40},
        // The budget uses the count the previous command left; only then is it recounted.
        {"count from before", 40, 0, 0, 30, BLACK, 30000, 7312, 25, 40},
    };
    for (const ClockCase &c : cases) {
        reset_settings();
        history_count = c.level_history;
        engine_side = c.engine;
        set_level(c.moves_per_period, c.increment_ms);
        history_count = c.time_history;
        max_depth = 7;
        set_clock(c.centiseconds);
        EXPECT_EQ(move_time_ms, c.expect_budget_ms) << c.name;
        EXPECT_EQ(moves_to_go, c.expect_moves_to_go) << c.name;
        EXPECT_EQ(moves_per_period, c.expect_moves_per_period) << c.name;
        EXPECT_EQ(max_depth, 7) << c.name << ": the clock sets the budget only";
    }
}

TEST_F(TimeControlTest, PeriodEndsWhenItsMovesAreUsedUp) {
    // moves_to_go of 1, 0 or below: the period ends with this move, the next one begins.
    for (int left : {1, 0, -3}) {
        reset_settings();
        set_level(40, 0);
        moves_to_go = left;
        set_clock(30000); // 300 s, of which 292.5 s are not held back
        EXPECT_EQ(moves_per_period, 80) << left;
        EXPECT_EQ(move_time_ms, 292500 / 40) << left;
        EXPECT_EQ(moves_to_go, 40) << left;
    }
}

TEST_F(TimeControlTest, OneMovePeriodForWhiteNeverDividesByZero) {
    // "level 2" as White after two full moves leaves 2 - 1 - 1 = 0 moves to go.
    history_count = 2;
    engine_side = WHITE;
    set_level(2, 0);
    ASSERT_EQ(moves_to_go, 0);
    set_clock(30000);
    EXPECT_EQ(move_time_ms, 150000 / 2);
    EXPECT_EQ(moves_per_period, 4);
    EXPECT_EQ(moves_to_go, 2);
}

TEST_F(TimeControlTest, DepthLimitHoldsUntilNewDepthOrFixedTime) {
    set_search_depth(4);
    EXPECT_EQ(max_depth, 4);
    EXPECT_EQ(move_time_ms, UNLIMITED_TIME_MS);
    // The clock gives the budget and leaves the depth limit, also across a period's end.
    set_clock(30000);
    EXPECT_EQ(max_depth, 4);
    EXPECT_EQ(move_time_ms, 10000);
    set_level(40, 0);
    set_clock(30000);
    moves_to_go = 1;
    set_clock(30000);
    EXPECT_EQ(max_depth, 4);
    set_move_time(5);
    EXPECT_EQ(max_depth, MAX_PLY);

    // The search tables hold 64 plies; a depth below 1 is refused and changes nothing.
    struct {
        int depth, accepted, expect;
    } depths[] = {{64, 1, 64}, {65, 1, 64}, {1000000, 1, 64}, {1, 1, 1},
                  {0, 0, 1},   {-2, 0, 1},  {INT_MIN, 0, 1}};
    for (const auto &d : depths) {
        int budget = move_time_ms;
        EXPECT_EQ(set_search_depth(d.depth), d.accepted) << d.depth;
        EXPECT_EQ(max_depth, d.expect) << d.depth;
        if (!d.accepted) {
            EXPECT_EQ(move_time_ms, budget) << d.depth;
        }
    }
}

// "st" fixes the time per move until "level": its seconds less a margin, also when "time"
// reports the clock, and never more than that clock; "sd" keeps that budget.
TEST_F(TimeControlTest, FixedTimePerMoveHoldsUnderTheClock) {
    set_move_time(5);
    const int budget = move_time_ms;
    EXPECT_LT(budget, 5000);
    EXPECT_GE(budget, 4900);
    EXPECT_EQ(max_depth, MAX_PLY);
    set_clock(500); // the front end's clock shows the fixed time: the budget stays
    EXPECT_EQ(move_time_ms, budget);
    set_clock(100000);
    EXPECT_EQ(move_time_ms, budget);
    set_clock(300); // less on the clock than the fixed time: the clock, less the margin
    EXPECT_EQ(move_time_ms, budget - 2000);
    set_clock(3);
    EXPECT_EQ(move_time_ms, 0);
    set_clock(-50);
    EXPECT_EQ(move_time_ms, 0);
    set_search_depth(3);
    EXPECT_EQ(move_time_ms, budget);
    EXPECT_EQ(max_depth, 3);
    set_move_time(1);
    EXPECT_EQ(move_time_ms, budget - 4000);
    set_clock(100);
    EXPECT_EQ(move_time_ms, budget - 4000);

    // "level" ends the fixed time: "time" shares the clock out again, "sd" is unlimited.
    set_level(0, 0);
    set_clock(30000);
    EXPECT_EQ(move_time_ms, 10000);
    set_search_depth(3);
    EXPECT_EQ(move_time_ms, UNLIMITED_TIME_MS);
}

TEST_F(TimeControlTest, HugeValuesStayWithinRange) {
    set_move_time(3000000); // 3e9 ms would not fit
    EXPECT_GT(move_time_ms, 0);
    set_level(0, 2000000000);
    set_clock(2000000000);
    EXPECT_GT(move_time_ms, 0);
    set_level(0, 0);
    set_clock(-300); // a clock already run out gives no time at all
    EXPECT_LE(move_time_ms, 0);
}

} // namespace
