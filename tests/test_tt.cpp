// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The transposition table: probe results, mate-distance adjustment, bound clamping, the
// depth-preferred replacement, the full-key check, the check of mixed entries and the absence
// of a table.
#include <gtest/gtest.h>

#include <vector>

#include "resources/resources.h"
#include "search/search.h"
#include "test_search_helpers.h"

namespace {

constexpr uint64_t KEY_A = 0x123456789abcdef0ull;
const Move MOVE_E2E4 = {52, 36, MOVE_DOUBLE, 7};
const Move MOVE_G1F3 = {62, 45, MOVE_NORMAL, 3};

class HashTableTest : public SearchTest {
  protected:
    // The slot of the current position_key.
    static const HashEntry &slot() { return hash_table[position_key % hash_entries]; }
};

TEST_F(HashTableTest, ProbeAnswersWithTheStoredBoundOnlyAtSufficientDepth) {
    position_key = KEY_A;
    null_move_depth = 99; // keeps the avoid-null answer out of this test
    hash_store(40, 10, 50, 5, MOVE_E2E4);
    ASSERT_EQ(slot().bound, BOUND_EXACT);

    struct Case {
        int depth;
        int code;
    } cases[] = {{3, BOUND_EXACT}, {5, BOUND_EXACT}, {6, PROBE_MISS}, {20, PROBE_MISS}};
    for (const Case &c : cases) {
        ProbeResult r = hash_probe(c.depth, 100);
        EXPECT_EQ(r.code, c.code) << "depth " << c.depth;
        // The move comes back whatever the depth.
        EXPECT_TRUE(same_squares(r.hash_move, MOVE_E2E4)) << "depth " << c.depth;
        EXPECT_EQ(r.hash_move.type, MOVE_DOUBLE);
        if (c.code == BOUND_EXACT) {
            EXPECT_EQ(r.score, 40);
        }
    }
}

TEST_F(HashTableTest, StoreClassifiesTheScoreAgainstTheWindow) {
    struct Case {
        int score;
        int alpha;
        int beta;
        int bound;
        int stored;
    } cases[] = {
        {10, 10, 50, BOUND_UPPER, 10}, // equal to alpha
        {-300, 10, 50, BOUND_UPPER, -300},
        {50, 10, 50, BOUND_LOWER, 50}, // equal to beta
        {11, 10, 50, BOUND_EXACT, 11},
        {MATE - 9, 0, 100, BOUND_LOWER, MATE_THRESHOLD},       // lower bound clamped
        {-(MATE - 9), 0, 100, BOUND_UPPER, -MATE_THRESHOLD},   // upper bound clamped
        {MATE_THRESHOLD, 0, 100, BOUND_LOWER, MATE_THRESHOLD}, // at the threshold: kept
        {-MATE_THRESHOLD - 1, 0, 100, BOUND_UPPER, -MATE_THRESHOLD},
    };
    for (const Case &c : cases) {
        position_key = KEY_A;
        hash_table[position_key % hash_entries] = HashEntry{};
        hash_store(c.score, c.alpha, c.beta, 4, MOVE_G1F3);
        EXPECT_EQ(slot().key, KEY_A);
        EXPECT_EQ(slot().bound, c.bound) << "score " << c.score;
        EXPECT_EQ(slot().score, c.stored) << "score " << c.score;
        EXPECT_EQ(slot().depth, 4);
        EXPECT_TRUE(same_squares(slot().move, MOVE_G1F3));
    }
}

TEST_F(HashTableTest, ExactMateScoresCountFromTheStoredPosition) {
    position_key = KEY_A;
    null_move_depth = 99;
    // Mate 4 plies from the root, found 3 plies below it: 1 ply from the stored position.
    search_ply = 3;
    hash_store(MATE - 4, -MATE, MATE, 6, MOVE_E2E4);
    EXPECT_EQ(slot().bound, BOUND_EXACT);
    EXPECT_EQ(slot().score, MATE - 1);
    // Reached again 5 plies below the root: mate 6 plies away.
    search_ply = 5;
    ProbeResult r = hash_probe(6, MATE);
    EXPECT_EQ(r.code, BOUND_EXACT);
    EXPECT_EQ(r.score, MATE - 6);

    // The mated side, likewise.
    search_ply = 2;
    hash_store(-(MATE - 7), -MATE, MATE, 6, no_move);
    EXPECT_EQ(slot().score, -(MATE - 5));
    search_ply = 4;
    EXPECT_EQ(hash_probe(1, MATE).score, -(MATE - 9));
    search_ply = 0;
}

TEST_F(HashTableTest, AClampedLowerBoundStillCutsOffAtThreshold) {
    position_key = KEY_A;
    null_move_depth = 99;
    search_ply = 7;
    hash_store(MATE - 9, 0, 100, 3, MOVE_G1F3);
    ProbeResult r = hash_probe(3, MATE_THRESHOLD);
    EXPECT_EQ(r.code, BOUND_LOWER);
    EXPECT_EQ(r.score, MATE_THRESHOLD); // not adjusted by the ply
    EXPECT_GE(r.score, MATE_THRESHOLD);
    search_ply = 0;
}

// With the bitbases loaded, a score of a win or loss the library knows counts plies to the mate
// like a mate score: stored from the position, read from the root, bounds included (they are
// never clamped). Without the library the same numbers are plain scores.
TEST_F(HashTableTest, BitbaseDistancesCountFromTheStoredPositionWithTheLibraryOnly) {
    struct Case {
        int score;
        int alpha;
        int beta;
        int bound;
        int stored; // stored at ply 3
        int read;   // read back at ply 5
    } cases[] = {
        {8990, -MATE, MATE, BOUND_EXACT, 8993, 8988},
        {8990, 9000, 9100, BOUND_UPPER, 8993, 8988},
        {8990, 8000, 8990, BOUND_LOWER, 8993, 8988},
        {-8990, -MATE, MATE, BOUND_EXACT, -8993, -8988},
        {-8990, -8990, 0, BOUND_UPPER, -8993, -8988},
        {BITBASE_DISTANCE_LOW, -MATE, MATE, BOUND_EXACT, BITBASE_DISTANCE_LOW + 3,
         BITBASE_DISTANCE_LOW - 2},
        {BITBASE_DISTANCE_LOW - 1, -MATE, MATE, BOUND_EXACT, BITBASE_DISTANCE_LOW - 1,
         BITBASE_DISTANCE_LOW - 1},
        // Mate scores keep their own rule: exact ones adjusted, bounds clamped.
        {MATE - 4, -MATE, MATE, BOUND_EXACT, MATE - 1, MATE - 6},
        {MATE - 9, 0, 100, BOUND_LOWER, MATE_THRESHOLD, MATE_THRESHOLD},
    };
    null_move_depth = 99;
    for (int library : {1, 0}) {
        bitbase_available = library;
        for (const Case &c : cases) {
            position_key = KEY_A;
            hash_table[position_key % hash_entries] = HashEntry{};
            search_ply = 3;
            hash_store(c.score, c.alpha, c.beta, 4, MOVE_G1F3);
            EXPECT_EQ(slot().bound, c.bound) << "score " << c.score;
            bool plain = !library && c.score < MATE_THRESHOLD && c.score > -MATE_THRESHOLD;
            EXPECT_EQ(slot().score, plain ? c.score : c.stored) << "score " << c.score;
            search_ply = 5;
            ProbeResult r = hash_probe(4, MATE);
            EXPECT_EQ(r.code, c.bound) << "score " << c.score;
            EXPECT_EQ(r.score, plain ? c.score : c.read) << "score " << c.score;
        }
    }
    bitbase_available = 0;
    search_ply = 0;
}

TEST_F(HashTableTest, DeeperEntriesAreKeptAndEqualOrDeeperOnesReplace) {
    const uint64_t key_b = KEY_A + hash_entries; // same slot, other position
    position_key = KEY_A;
    hash_store(20, 0, 100, 5, MOVE_E2E4);
    EXPECT_EQ(hash_slot_depth(), 5);

    position_key = key_b; // the slot depth is the slot's, whatever position it holds
    EXPECT_EQ(hash_slot_depth(), 5);
    hash_store(30, 0, 100, 3, MOVE_G1F3);
    EXPECT_EQ(slot().key, KEY_A);
    EXPECT_EQ(slot().score, 20);

    hash_store(30, 0, 100, 5, MOVE_G1F3);
    EXPECT_EQ(slot().key, key_b);
    EXPECT_EQ(slot().score, 30);

    // The same position at a shallower depth does not replace either.
    hash_store(60, 0, 100, 4, MOVE_E2E4);
    EXPECT_EQ(slot().score, 30);
    EXPECT_EQ(slot().depth, 5);
}

TEST_F(HashTableTest, ACollidingKeyIsNotTakenForTheStoredPosition) {
    const uint64_t key_b = KEY_A + hash_entries;
    position_key = KEY_A;
    hash_store(20, 0, 100, 5, MOVE_E2E4);
    position_key = key_b;
    ProbeResult r = hash_probe(1, 100);
    EXPECT_EQ(r.code, PROBE_MISS);
    EXPECT_TRUE(same_squares(r.hash_move, no_move));
    position_key = KEY_A;
    EXPECT_EQ(hash_probe(1, 100).code, BOUND_EXACT);
}

TEST_F(HashTableTest, AvoidNullNeedsADeeperFailedLowUpperBoundBelowBeta) {
    struct Case {
        const char *what;
        int bound_score; // stored against the window (0, 100)
        int entry_depth;
        int null_depth;
        int probe_depth;
        int beta;
        int code;
    } cases[] = {
        {"deeper than the null search", -50, 5, 3, 6, 0, PROBE_AVOID_NULL},
        {"as deep as the null search", -50, 3, 3, 6, 0, PROBE_MISS},
        {"score not below beta", -50, 5, 3, 6, -50, PROBE_MISS},
        {"lower bound", 200, 5, 3, 6, 300, PROBE_MISS},
        {"deep enough: the bound wins", -50, 5, 3, 5, 0, BOUND_UPPER},
    };
    for (const Case &c : cases) {
        position_key = KEY_A;
        hash_table[position_key % hash_entries] = HashEntry{};
        hash_store(c.bound_score, 0, 100, c.entry_depth, MOVE_G1F3);
        null_move_depth = c.null_depth;
        ProbeResult r = hash_probe(c.probe_depth, c.beta);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_TRUE(same_squares(r.hash_move, MOVE_G1F3)) << c.what;
    }
}

TEST_F(HashTableTest, AnEntryNeverWrittenGivesNoBoundEvenWhenItsZeroKeyMatches) {
    position_key = 0;
    null_move_depth = 0;
    ProbeResult r = hash_probe(0, 100);
    EXPECT_NE(r.code, BOUND_UPPER);
    EXPECT_NE(r.code, BOUND_LOWER);
    EXPECT_NE(r.code, BOUND_EXACT);
    EXPECT_NE(r.code, PROBE_AVOID_NULL);
    EXPECT_TRUE(same_squares(r.hash_move, no_move));
}

TEST_F(HashTableTest, WithoutATableNothingIsFoundOrStored) {
    HashEntry *table = hash_table;
    for (uint32_t entries : {0u, TEST_HASH_ENTRIES}) {
        hash_entries = entries;
        hash_table = entries == 0 ? table : nullptr;
        position_key = KEY_A;
        hash_store(20, 0, 100, 5, MOVE_E2E4);
        EXPECT_EQ(hash_probe(0, 100).code, PROBE_MISS);
        EXPECT_EQ(hash_slot_depth(), 0);
    }
    hash_table = table;
    hash_entries = TEST_HASH_ENTRIES;
    EXPECT_EQ(slot().key, 0u); // the count of 0 kept the block untouched
}

// Search threads write the table at once, field by field: a slot may hold the fields of two
// entries. Whichever field came from the other entry, the slot is a miss and gives no move.
TEST_F(HashTableTest, AnEntryMixedFromTwoWritesIsAMiss) {
    const struct {
        const char *field;
        void (*change)(HashEntry &);
    } cases[] = {
        {"bound", [](HashEntry &e) { e.bound = BOUND_LOWER; }},
        {"depth", [](HashEntry &e) { e.depth = 9; }},
        {"score", [](HashEntry &e) { e.score = -MATE + 3; }},
        {"move", [](HashEntry &e) { e.move = MOVE_G1F3; }},
        {"move type", [](HashEntry &e) { e.move.type = MOVE_PROMO_Q; }},
        {"check", [](HashEntry &e) { e.check ^= 1; }},
    };
    for (const auto &c : cases) {
        position_key = KEY_A;
        hash_table[position_key % hash_entries] = HashEntry{};
        hash_store(40, 10, 50, 5, MOVE_E2E4);
        ASSERT_EQ(hash_probe(5, 100).code, BOUND_EXACT);
        c.change(hash_table[position_key % hash_entries]);
        ProbeResult r = hash_probe(1, 100);
        EXPECT_EQ(r.code, PROBE_MISS) << c.field;
        EXPECT_TRUE(is_no_move(r.hash_move)) << c.field;
    }
}

} // namespace

// The slot arithmetic is the remainder itself, for every entry count a table can have, keys at
// both ends of the range and an entry count that changes between two calls.
TEST(SlotIndex, GivesTheRemainderOfTheKey) {
    const uint32_t counts[] = {1,           2,           3,          5,         4096,
                               131072,      419430,      26843545,   107374182, 0x7fffffffu,
                               0x80000000u, 0xfffffffeu, 0xffffffffu};
    std::vector<uint64_t> keys = {0,
                                  1,
                                  2,
                                  0xffffffffull,
                                  0x100000000ull,
                                  UINT64_MAX,
                                  UINT64_MAX - 1,
                                  0x8000000000000000ull,
                                  KEY_A};
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 200; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        keys.push_back(x);
    }
    SlotIndex index;
    for (uint32_t entries : counts)
        for (uint64_t key : keys) {
            ASSERT_EQ(index.of(key, entries), key % entries) << key << " % " << entries;
            // Near a multiple of the count, where a one-off quotient shows.
            const uint64_t near = key - key % entries;
            ASSERT_EQ(index.of(near, entries), 0u) << near << " % " << entries;
            if (near > 0) {
                ASSERT_EQ(index.of(near - 1, entries), entries - 1) << near - 1 << " % " << entries;
            }
        }
}
