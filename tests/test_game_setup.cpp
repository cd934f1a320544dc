// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// A new game and a set-up with their game-wide effects: the game flags, the depth limit and the
// emptied tables, which the board's setups leave alone.
#include <cstring>

#include "eval/eval.h"
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"
#include "test_board_helpers.h"

namespace {

// Stand-in tables filled with a pattern, put in place of the engine's for one test.
class GameSetupTest : public ::testing::Test {
  protected:
    // Points the engine's global tables at the fixture's own small arrays, after saving the
    // pointers and sizes for TearDown. Each entry count must match its array's length, or code
    // that walks the table would run past the end.
    void SetUp() override {
        init_keys();
        saved_hash_ = hash_table;
        saved_hash_entries_ = hash_entries;
        saved_cache_ = eval_cache;
        saved_cache_entries_ = eval_cache_entries;
        hash_table = hash_;
        hash_entries = 4;
        eval_cache = cache_;
        eval_cache_entries = 4;
        fill_tables();
    }
    // The globals must be handed back before the fixture and its arrays are destroyed, or they
    // would dangle. The two game settings are not saved but put to fixed values.
    void TearDown() override {
        hash_table = saved_hash_;
        hash_entries = saved_hash_entries_;
        eval_cache = saved_cache_;
        eval_cache_entries = saved_cache_entries_;
        game_over = 0;
        max_depth = MAX_PLY;
    }
    void fill_tables() {
        // The pattern only has to be non-zero, so that a table left alone can be told from an
        // emptied one.
        std::memset(static_cast<void *>(hash_), 0x5a, sizeof hash_);
        std::memset(static_cast<void *>(cache_), 0x5a, sizeof cache_);
    }
    // Samples the first byte of each table, while tables_empty goes through them byte by byte.
    int tables_filled() const {
        return reinterpret_cast<const unsigned char *>(hash_)[0] == 0x5a &&
               reinterpret_cast<const unsigned char *>(cache_)[0] == 0x5a;
    }
    int tables_empty() const {
        const unsigned char *h = reinterpret_cast<const unsigned char *>(hash_);
        const unsigned char *e = reinterpret_cast<const unsigned char *>(cache_);
        for (size_t i = 0; i < sizeof hash_; i++)
            if (h[i] != 0)
                return 0;
        for (size_t i = 0; i < sizeof cache_; i++)
            if (e[i] != 0)
                return 0;
        return 1;
    }

    HashEntry hash_[4];
    EvalCacheEntry cache_[4];
    HashEntry *saved_hash_ = nullptr;
    uint32_t saved_hash_entries_ = 0;
    EvalCacheEntry *saved_cache_ = nullptr;
    uint32_t saved_cache_entries_ = 0;
};

TEST_F(GameSetupTest, ANewGameResetsTheGameAndEmptiesTheTables) {
    // Each setting starts at a value other than the one expected below, so a reset that did
    // nothing would fail.
    max_depth = 5;
    game_over = 1;
    from_start_position = 0;
    start_new_game();
    EXPECT_EQ(max_depth, MAX_PLY);
    EXPECT_EQ(game_over, 0);
    EXPECT_EQ(from_start_position, 1);
    EXPECT_TRUE(tables_empty());
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_TRUE(board_is_consistent());
}

TEST_F(GameSetupTest, ASetUpKeepsTheGameSettingsEndsTheBookAndEmptiesTheTables) {
    start_new_game();
    // These differ from the MAX_PLY and 0 that start_new_game leaves, so a set-up that reset them
    // would show. The tables are refilled because the new game has just emptied them.
    max_depth = 9;
    game_over = 1;
    fill_tables();
    ASSERT_EQ(set_up_position_record(START_FEN), 1);
    // Even START_FEN clears the flag.
    EXPECT_EQ(from_start_position, 0);
    EXPECT_EQ(max_depth, 9);
    EXPECT_EQ(game_over, 1);
    EXPECT_TRUE(tables_empty());

    // The first set-up cleared the flag and the tables, so both are primed again before the other
    // entry point is tried.
    from_start_position = 1;
    fill_tables();
    ASSERT_EQ(set_up_position(joined_fen(KIWIPETE_FEN).c_str()), 1);
    EXPECT_EQ(from_start_position, 0);
    EXPECT_TRUE(tables_empty());
}

TEST_F(GameSetupTest, ARefusedSetUpChangesNothing) {
    start_new_game();
    from_start_position = 1;
    fill_tables();
    // In turn: no text, a board without kings, and a black king attacked by the rook on e7 with
    // White to move.
    for (const char *text : {"", "8/8/8/8/8/8/8/8w-", "4k3/4R3/8/8/8/8/8/4K3w-"}) {
        EXPECT_EQ(set_up_position(text), 0) << text;
        EXPECT_EQ(from_start_position, 1) << text;
        EXPECT_TRUE(tables_filled()) << text;
    }
    // The record form refuses an unknown side letter, and a null pointer is refused like bad text.
    EXPECT_EQ(set_up_position_record("4k3/8/8/8/8/8/8/4K3 x - -"), 0);
    EXPECT_EQ(set_up_position(nullptr), 0);
    EXPECT_EQ(from_start_position, 1);
    EXPECT_TRUE(tables_filled());
}

TEST_F(GameSetupTest, TheBoardsSetupsLeaveTheGameAndTheTablesAlone) {
    max_depth = 5;
    game_over = 1;
    from_start_position = 1;
    // new_game and load_fen_record work on the board alone; start_new_game and the set_up
    // functions add the game-wide effects tested above.
    new_game();
    ASSERT_EQ(load_fen_record(KIWIPETE_FEN), 1);
    EXPECT_EQ(max_depth, 5);
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(from_start_position, 1);
    EXPECT_TRUE(tables_filled());
}

TEST_F(GameSetupTest, SetUpsWorkWithoutTables) {
    // Null tables with a count of zero stand for an engine without table memory; emptying them
    // must be harmless. TearDown still restores the saved pointers.
    hash_table = nullptr;
    hash_entries = 0;
    eval_cache = nullptr;
    eval_cache_entries = 0;
    start_new_game();
    EXPECT_EQ(set_up_position_record(KIWIPETE_FEN), 1);
    EXPECT_TRUE(board_is_consistent());
}

} // namespace
