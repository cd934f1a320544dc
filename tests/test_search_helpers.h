// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Helpers shared by the search tests: a fixture with tables of its own and the stop tests off,
// and a search that also reports the root score.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "board/board.h"
#include "capture_stdout.h"
#include "eval/eval.h"
#include "frontend/frontend.h"
#include "search/search.h"
#include "test_board_helpers.h"

// Small tables, swapped in for the test and the previous ones put back afterwards, so that the
// tests neither need the configuration nor disturb tests that use it.
class SearchTest : public ::testing::Test {
  protected:
    static constexpr uint32_t TEST_HASH_ENTRIES = 1 << 16;
    static constexpr uint32_t TEST_EVAL_CACHE_ENTRIES = 1 << 14;

    void SetUp() override {
        saved_hash_table_ = hash_table;
        saved_hash_entries_ = hash_entries;
        saved_eval_cache_ = eval_cache;
        saved_eval_cache_entries_ = eval_cache_entries;
        saved_checks_ = search_checks_enabled;
        saved_max_depth_ = max_depth;
        saved_move_time_ = move_time_ms;
        hash_storage_.assign(TEST_HASH_ENTRIES, HashEntry{});
        eval_storage_.assign(TEST_EVAL_CACHE_ENTRIES, EvalCacheEntry{});
        hash_table = hash_storage_.data();
        hash_entries = TEST_HASH_ENTRIES;
        eval_cache = eval_storage_.data();
        eval_cache_entries = TEST_EVAL_CACHE_ENTRIES;
        init_keys();
        search_ply = 0;
        null_move_depth = 0;
        max_depth = MAX_PLY;
        move_time_ms = UNLIMITED_TIME_MS;
        // Only the depth ends a search unless a test switches the checks on.
        search_checks_enabled = 0;
    }

    void TearDown() override {
        hash_table = saved_hash_table_;
        hash_entries = saved_hash_entries_;
        eval_cache = saved_eval_cache_;
        eval_cache_entries = saved_eval_cache_entries_;
        search_checks_enabled = saved_checks_;
        max_depth = saved_max_depth_;
        move_time_ms = saved_move_time_;
        search_ply = 0;
    }

    // Sets up the position and fails the test at once when the text is refused.
    static void set_position(const std::string &fen) { ASSERT_EQ(setup(fen), 1) << fen; }

  private:
    std::vector<HashEntry> hash_storage_;
    std::vector<EvalCacheEntry> eval_storage_;
    HashEntry *saved_hash_table_ = nullptr;
    uint32_t saved_hash_entries_ = 0;
    EvalCacheEntry *saved_eval_cache_ = nullptr;
    uint32_t saved_eval_cache_entries_ = 0;
    int saved_checks_ = 1;
    int saved_max_depth_ = 0;
    int saved_move_time_ = 0;
};

struct SearchOutcome {
    Move move;
    int score;
    std::string output;
};

// The deepening to depth (its thinking lines captured), then the root searched once more at that
// depth in the full window, which gives the score the move was chosen for.
inline SearchOutcome search_with_score(int depth) {
    SearchOutcome outcome = {no_move, 0, ""};
    outcome.output = capture_stdout([&] {
        outcome.move = search_position(depth);
        on_pv = 1;
        outcome.score = alpha_beta(-MATE, MATE, depth, 1);
    });
    return outcome;
}

// search_position with its thinking lines captured and dropped.
inline Move quiet_search(int depth) {
    Move best = no_move;
    capture_stdout([&] { best = search_position(depth); });
    return best;
}
