// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Shared set-up for the evaluation tests: positions from FEN, the term state, a private cache.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "resources/resources.h"

// Sets up the position (the keys are built once per process); the test fails on a refusal.
inline void set_position(const std::string &fen) {
    static bool keys_ready = false;
    if (!keys_ready) {
        init_keys();
        keys_ready = true;
    }
    ASSERT_EQ(load_fen_record(fen.c_str()), 1) << fen;
}

// What evaluate sets up before its terms run: total_material, the pawn rows, and accumulators
// at zero so that a term's own contribution can be read off directly.
inline void prepare_terms() {
    total_material =
        piece_material[WHITE] + piece_material[BLACK] + pawn_material[WHITE] + pawn_material[BLACK];
    build_pawn_rows();
    eval_score[WHITE] = 0;
    eval_score[BLACK] = 0;
}

// Runs the tests with a cache of their own (or none), and puts the engine's back afterwards.
class EvalTest : public ::testing::Test {
  protected:
    static constexpr uint32_t CACHE_SLOTS = 1024;

    void SetUp() override {
        saved_cache_ = eval_cache;
        saved_entries_ = eval_cache_entries;
        saved_bitbase_ = bitbase_available;
        use_no_cache();
        bitbase_available = 0;
    }
    void TearDown() override {
        eval_cache = saved_cache_;
        eval_cache_entries = saved_entries_;
        bitbase_available = saved_bitbase_;
    }
    void use_no_cache() {
        eval_cache = nullptr;
        eval_cache_entries = 0;
    }
    // An empty private cache of CACHE_SLOTS slots.
    void use_own_cache() {
        for (EvalCacheEntry &entry : cache_)
            entry = EvalCacheEntry{0, 0, 0};
        eval_cache = cache_;
        eval_cache_entries = CACHE_SLOTS;
    }
    EvalCacheEntry &slot() { return cache_[position_key % CACHE_SLOTS]; }

  private:
    EvalCacheEntry cache_[CACHE_SLOTS];
    EvalCacheEntry *saved_cache_ = nullptr;
    uint32_t saved_entries_ = 0;
    int saved_bitbase_ = 0;
};
