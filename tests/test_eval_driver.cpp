// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The evaluation driver: phases, the lazy exit, the cache, draw recognition and the
// opposite-bishops rule.

#include "search/search.h"
#include "test_eval_helpers.h"

namespace {

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

using EvalDriver = EvalTest;

// Material plus the endgame piece loop, from the side to move's view: what the opposite-bishops
// rule scales.
int endgame_pieces_score() {
    prepare_terms();
    for (int color = BLACK; color <= WHITE; color++)
        eval_score[color] = piece_material[color] + pawn_material[color];
    eval_pieces_end();
    return eval_score[side_to_move] - eval_score[opponent(side_to_move)];
}

TEST_F(EvalDriver, LazyExitNeedsTheFullMarginOutsideTheWindow) {
    // Material is 315 for the side to move (Black's b8-knight is missing); -315 when Black moves.
    struct Case {
        const char *fen;
        int alpha, beta;
        bool lazy;
        int lazy_result;
    };
    const Case cases[] = {
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -MATE, 165, true, 165},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -MATE, 166, false, 0},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 465, MATE, true, 465},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 464, MATE, false, 0},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -MATE, -465, true, -465},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -MATE, -464, false, 0},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -165, MATE, true, -165},
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", -166, MATE, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " window " << c.alpha << " " << c.beta);
        set_position(c.fen);
        use_no_cache();
        int full = evaluate(-MATE, MATE);
        use_own_cache();
        int result = evaluate(c.alpha, c.beta);
        if (c.lazy) {
            EXPECT_NE(full, c.lazy_result);
            EXPECT_EQ(result, c.lazy_result);
            EXPECT_EQ(eval_cache_probe(), NO_EVAL) << "a lazy exit is not cached";
        } else {
            EXPECT_EQ(result, full);
            EXPECT_EQ(eval_cache_probe(), full);
        }
    }
}

TEST_F(EvalDriver, TotalMaterialOfExactly2500IsEndgame) {
    // Five rooks make 2500: no lazy exit however narrow the window. One pawn more and the
    // middlegame's lazy exit answers with beta.
    set_position("r5k1/r7/8/8/8/8/8/RRR3K1 w - -");
    int endgame = evaluate(-MATE, 0);
    EXPECT_EQ(total_material, PHASE_LIMIT);
    EXPECT_GT(endgame, 300);
    set_position("r5k1/r7/8/8/8/8/P7/RRR3K1 w - -");
    EXPECT_EQ(evaluate(-MATE, 0), 0);
    EXPECT_EQ(total_material, 2600);
}

TEST_F(EvalDriver, CacheTrustsTheKeyAndRefillsEmptyOrForeignSlots) {
    const char *positions[] = {START, "4k3/8/8/3p4/8/2N5/5PPP/6K1 b - -"}; // both phases
    for (const char *fen : positions) {
        SCOPED_TRACE(fen);
        set_position(fen);
        use_own_cache();
        int fresh = evaluate(-MATE, MATE);
        EXPECT_EQ(slot().key, position_key);
        EXPECT_EQ(slot().score, fresh);
        EXPECT_EQ(eval_cache_probe(), fresh);

        // A second evaluation under the same key returns whatever the slot holds.
        eval_cache_store(1234);
        EXPECT_EQ(evaluate(-MATE, MATE), 1234);

        // A slot holding NO_EVAL holds nothing: evaluated afresh and rewritten.
        eval_cache_store(NO_EVAL);
        EXPECT_EQ(eval_cache_probe(), NO_EVAL);
        EXPECT_EQ(evaluate(-MATE, MATE), fresh);
        EXPECT_EQ(slot().score, fresh);

        // Another key in the same slot is a miss, and the store takes the slot over.
        slot().key = position_key + CACHE_SLOTS;
        slot().score = 1234;
        EXPECT_EQ(eval_cache_probe(), NO_EVAL);
        EXPECT_EQ(evaluate(-MATE, MATE), fresh);
        EXPECT_EQ(slot().key, position_key);
        EXPECT_EQ(slot().score, fresh);
    }
}

TEST_F(EvalDriver, SlotIsTheKeysRemainderForAnySlotCount) {
    // Counts that are powers of two (the low bits of the key) and counts that are not.
    for (uint32_t entries : {1u, 2u, 512u, 1024u, 3u, 1000u, 1023u}) {
        SCOPED_TRACE(entries);
        set_position(START);
        use_own_cache();
        eval_cache_entries = entries;
        eval_cache_store(321);
        EvalCacheEntry *const cache = eval_cache;
        for (uint32_t index = 0; index < entries; index++)
            ASSERT_EQ(cache[index].score, index == position_key % entries ? 321 : 0) << index;
        EXPECT_EQ(eval_cache_probe(), 321);
    }
}

TEST_F(EvalDriver, NoCacheMeansEveryProbeMissesAndStoresNothing) {
    set_position(START);
    EvalCacheEntry lone[1] = {{position_key, 77, 0}};
    eval_cache = lone; // a block but no slots counted: still no cache
    eval_cache_entries = 0;
    EXPECT_EQ(eval_cache_probe(), NO_EVAL);
    eval_cache_store(55);
    EXPECT_EQ(lone[0].score, 77);
    use_no_cache();
    EXPECT_EQ(eval_cache_probe(), NO_EVAL);
    eval_cache_store(55); // must not crash
    int first = evaluate(-MATE, MATE);
    EXPECT_EQ(evaluate(-MATE, MATE), first);
}

TEST_F(EvalDriver, DrawRecognitionRows) {
    struct Case {
        const char *fen;
        int draw;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 1},       // bare kings: the knights-only row
        {"4k3/8/8/8/8/8/8/3BK3 w - -", 1},      // bishop against nothing
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 0},    // two bishops against nothing
        {"4k3/8/8/8/8/8/8/1N2K1N1 w - -", 1},   // two knights
        {"4k3/8/8/8/8/8/8/1NN1K1N1 w - -", 0},  // three knights
        {"1n2k3/8/8/8/8/8/8/1N2K1N1 w - -", 1}, // knights only, at most two a side
        {"3bk3/8/8/8/8/8/8/3BK3 w - -", 1},     // bishop against bishop
        {"2b1k3/8/8/8/8/8/8/2B1KB2 w - -", 1},  // bishop counts one apart
        {"2b1k3/8/8/8/8/8/8/1NB1K3 w - -", 0},  // a knight beside the bishops
        {"r3k3/8/8/8/8/8/8/R3K3 w - -", 1},     // rook against rook
        {"r3k3/8/8/8/8/8/8/R2NK3 w - -", 1},    // rook and knight against rook
        {"r3k3/8/8/8/8/8/8/RB1NK3 w - -", 0},   // rook and two minors against rook
        {"r3k3/8/8/8/8/8/8/RR2K3 w - -", 0},    // two rooks against one
        {"1n2kn2/8/8/8/8/8/8/R3K3 w - -", 1},   // rook against two minors
        {"4kn2/8/8/8/8/8/8/R3K3 w - -", 0},     // rook against one minor
        {"r3k3/8/8/8/8/8/8/1B2KN2 w - -", 1},   // two minors against rook
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0},     // a pawn: no rule at all
        {"4k3/8/8/8/8/8/8/3QK3 w - -", 0},      // a queen: no rule at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        use_own_cache();
        EXPECT_EQ(recognize_draw(), c.draw);
        int score = evaluate(-MATE, MATE);
        if (c.draw) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(eval_cache_probe(), NO_EVAL) << "a recognised draw is not cached";
            eval_cache_store(1234);
            EXPECT_EQ(evaluate(-MATE, MATE), 0) << "the draw rules come before the cache";
        } else {
            EXPECT_NE(score, 0);
        }
    }
}

TEST_F(EvalDriver, BitbaseAnswersFirstForTwoPiecesOrFewer) {
    // The stand-in library answers 1000 + the first piece's code (white rook 3, white knight 5,
    // black bishop 10, white pawn 6), negated when Black is to move, and 0 for bare kings.
    load_bitbase(FAKE_EGBB_DIR);
    ASSERT_EQ(bitbase_available, 1);
    struct Case {
        const char *fen;
        int expected; // 0 when the library is not asked
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 1003},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", -1003},   // returned as it is, side to move's view
        {"4k3/8/8/8/8/8/8/1N2K3 w - -", 1005},   // a recognised draw, but the library is first
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", 1010}, // opposite bishops, also first
        {"4k3/8/8/8/8/8/PP6/4K3 w - -", 1006},
        {"4k3/8/8/8/8/8/PPP5/4K3 w - -", 0}, // three pieces: evaluated as usual
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        use_own_cache();
        int score = evaluate(-MATE, MATE);
        if (c.expected != 0) {
            EXPECT_EQ(score, c.expected);
            EXPECT_EQ(eval_cache_probe(), NO_EVAL) << "the library's answer is not cached";
        } else {
            EXPECT_LT(score, 1000);
            EXPECT_EQ(eval_cache_probe(), score);
        }
    }
    // Without the flag the library is never asked.
    bitbase_available = 0;
    set_position("4k3/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_LT(evaluate(-MATE, MATE), 1000);
}

TEST_F(EvalDriver, OppositeBishopsScaleWithThePawns) {
    struct Case {
        const char *fen;
        bool applies;
        int pawns;
    };
    const Case cases[] = {
        // Dark-squared c1 bishop against the light-squared c8 bishop: the draw rule answers 0
        // first when no pawn is left.
        {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", true, 0},
        {"2b1k3/8/8/8/8/8/P7/2B1K3 w - -", true, 1},
        {"2b1k3/8/8/8/8/8/P7/2B1K3 b - -", true, 1},
        {"2b1k3/p7/8/8/8/8/PPP5/2B1K3 b - -", true, 4},
        {"2b1k3/pp6/8/8/8/8/PPPP4/2B1K3 w - -", true, 6},
        {"2b1k3/pp6/8/8/8/8/PPPPP3/2B1K3 w - -", false, 7},
        // Same-coloured bishops (c1 and f8 are both dark), or a knight beside them: no rule.
        {"4kb2/8/8/8/8/8/PPP5/2B1K3 w - -", false, 3},
        {"2b1k3/8/8/8/8/8/PPP5/1NB1K3 w - -", false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        set_position(c.fen);
        use_own_cache();
        int raw = endgame_pieces_score();
        int score = evaluate(-MATE, MATE);
        if (c.applies) {
            EXPECT_EQ(score, raw * c.pawns / 6);
            EXPECT_EQ(eval_cache_probe(), NO_EVAL) << "the scaled score is not cached";
        } else {
            EXPECT_EQ(eval_cache_probe(), score);
        }
    }
    // With seven pawns the score is the full evaluation, not seven sixths of it.
    set_position("2b1k3/pp6/8/8/8/8/PPPPP3/2B1K3 w - -");
    use_no_cache();
    int raw = endgame_pieces_score();
    ASSERT_GE(raw, 6);
    EXPECT_EQ(evaluate(-MATE, MATE), raw); // no bishop pair, trap or imbalance applies here
}

} // namespace
