// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The game and ponder searches: mates, stalemate and draws, the deepening and its windows, the
// null-move conditions, the capture extension of each family, the stop tests, and the position
// left exactly as it was found.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search/search.h"
#include "test_search_helpers.h"

namespace {

using Search = SearchTest;

// Writes entry, with its check, into the current position's slot.
void write_entry(HashEntry entry) {
    entry.check = hash_entry_check(entry);
    hash_table[position_key % hash_entries] = entry;
}

struct MateCase {
    const char *fen;
    int depth;
    const char *move;
    int score;
};

const MateCase MATE_CASES[] = {
    // mate in one: back rank for each side, smothered, with a capture, by promotion
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 2, "a1a8", MATE - 1},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", 2, "a8a1", MATE - 1},
    {"6rk/6pp/7N/8/8/8/8/6K1 w - -", 2, "h6f7", MATE - 1},
    {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -", 2, "f3f7", MATE - 1},
    {"k7/2P5/1K6/8/8/8/8/8 w - -", 2, "c7c8q", MATE - 1},
    // a deeper search still prefers the shortest mate
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 5, "a1a8", MATE - 1},
    // mate in two and in three
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -", 4, "d5f6", MATE - 3},
    {"r1b3kr/ppp1Bp1p/1b6/n2P4/2p3q1/2Q2N2/P4PPP/RN2R1K1 w - -", 6, "c3h8", MATE - 5},
    // every move of this mate checks: the check extension finds it at depth 3
    {"r1b3kr/ppp1Bp1p/1b6/n2P4/2p3q1/2Q2N2/P4PPP/RN2R1K1 w - -", 3, "c3h8", MATE - 5},
    {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", 6, "f6a6", MATE - 5},
};

TEST_F(Search, FindsMatesScoredByTheirDistanceFromTheRoot) {
    for (const MateCase &c : MATE_CASES) {
        set_position(c.fen);
        SearchOutcome outcome = search_with_score(c.depth);
        EXPECT_EQ(move_name(outcome.move), c.move) << c.fen;
        EXPECT_EQ(outcome.score, c.score) << c.fen;
        EXPECT_EQ(move_name(pv_table[0][0]), c.move) << c.fen;
    }
}

// Helper threads fill the shared table beside the main thread, mates among their entries: the
// move and the mate's distance from the root stay what one thread finds, in the last thinking
// line as in a search of the root that reads the table afterwards, and the node count takes in
// the helpers' nodes.
using ThreadedSearch = SearchTest;

TEST_F(ThreadedSearch, HelpersKeepTheMatesAndTheirDistancesFromTheRoot) {
    for (int threads : {2, 4}) {
        ASSERT_EQ(set_search_threads(threads), 1);
        for (const MateCase &c : MATE_CASES) {
            set_position(c.fen);
            SearchOutcome outcome = search_with_score(c.depth);
            EXPECT_EQ(move_name(outcome.move), c.move) << c.fen << ", " << threads << " threads";
            EXPECT_EQ(outcome.score, c.score) << c.fen << ", " << threads << " threads";
            std::istringstream last(
                outcome.output.substr(outcome.output.rfind('\n', outcome.output.size() - 2) + 1));
            int depth = 0;
            int score = 0;
            last >> depth >> score;
            EXPECT_EQ(score, c.score) << outcome.output << threads << " threads";
            EXPECT_GT(searched_nodes(), node_count) << c.fen << ", " << threads << " threads";
        }
    }
    set_search_threads(1);
}

TEST_F(Search, ARootWithoutLegalMovesScoresMateOrStalemate) {
    struct Case {
        const char *fen;
        int score;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", -MATE}, // mated at ply 0
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0},     // stalemate
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        SearchOutcome outcome = search_with_score(3);
        EXPECT_TRUE(same_squares(outcome.move, no_move)) << c.fen;
        EXPECT_EQ(outcome.move.type, 0) << c.fen;
        EXPECT_EQ(outcome.score, c.score) << c.fen;
    }
}

// White king h1 against queen a2 and king f3: the only move, Kg1, walks into Qg2 mate unless
// the position after it has been seen before.
constexpr const char *SHUFFLE_START = "8/8/8/8/8/5k2/1q6/6K1 w - -";
constexpr const char *SHUFFLE_ROOT = "8/8/8/8/8/5k2/q7/7K w - -";

// The game search takes the third occurrence for a draw, and the second as well when the first
// is a position of the game before the root; the ponder search only the third.
TEST_F(Search, RepetitionsOfTheGameAreDrawsForEachFamily) {
    struct Case {
        const char *what;
        std::vector<const char *> history;
        int score;
        int ponder_score;
    } cases[] = {
        {"no history", {}, -(MATE - 2), -(MATE - 2)},
        {"seen once", {"g1h1", "b2a2", "h1g1", "a2b2", "g1h1", "b2a2"}, 0, -(MATE - 2)},
        {"seen twice",
         {"g1h1", "b2a2", "h1g1", "a2b2", "g1h1", "b2a2", "h1g1", "a2b2", "g1h1", "b2a2"},
         0,
         0},
    };
    for (const Case &c : cases) {
        set_position(c.history.empty() ? SHUFFLE_ROOT : SHUFFLE_START);
        for (const char *move : c.history)
            ASSERT_EQ(play(move), 1) << c.what << ": " << move;
        search_ply = 0;
        SearchOutcome outcome = search_with_score(3);
        EXPECT_EQ(move_name(outcome.move), "h1g1") << c.what;
        EXPECT_EQ(outcome.score, c.score) << c.what;
        on_pv = 1;
        int pondered = 0;
        capture_stdout([&] { pondered = ponder_alpha_beta(-MATE, MATE, 3, 1); });
        EXPECT_EQ(pondered, c.ponder_score) << c.what;
    }
}

// The engine searched the shuffle's root before the position after Kg1 was part of the game and
// stored it as lost; back at the root, that position stands in the game and scores 0 before the
// stored score is looked at.
TEST_F(Search, AGamePositionIsADrawWhateverTheTableHoldsForIt) {
    set_position(SHUFFLE_START);
    for (const char *move : {"g1h1", "b2a2"})
        ASSERT_EQ(play(move), 1) << move;
    search_ply = 0;
    ASSERT_EQ(search_with_score(3).score, -(MATE - 2));
    for (const char *move : {"h1g1", "a2b2", "g1h1", "b2a2"})
        ASSERT_EQ(play(move), 1) << move;
    search_ply = 0;
    EXPECT_EQ(search_with_score(3).score, 0);
}

TEST_F(Search, TheRootIsNeverScoredAsARepetition) {
    set_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    for (const char *move : {"g1h1", "g8h8", "h1g1", "h8g8", "g1h1", "g8h8", "h1g1", "h8g8"})
        ASSERT_EQ(play(move), 1) << move;
    search_ply = 0;
    ASSERT_EQ(repetition_count(), 2);
    SearchOutcome outcome = search_with_score(3);
    EXPECT_EQ(move_name(outcome.move), "a1a8");
    EXPECT_EQ(outcome.score, MATE - 1);
}

TEST_F(Search, TheFiftyMoveRuleDrawsOnlyNodesThatHaveMoves) {
    struct Case {
        const char *fen;
        int fifty;
        const char *move;
        int score;
    } cases[] = {
        {SHUFFLE_ROOT, 98, "h1g1", -(MATE - 2)}, // the mate comes on the hundredth half-move
        {SHUFFLE_ROOT, 99, "h1g1", 0},           // the node after Kg1 has moves: a draw
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 99, "a1a8", MATE - 1}, // mate on the hundredth
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        fifty_count = c.fifty;
        SearchOutcome outcome = search_with_score(3);
        EXPECT_EQ(move_name(outcome.move), c.move) << c.fen << " " << c.fifty;
        EXPECT_EQ(outcome.score, c.score) << c.fen << " " << c.fifty;
    }
}

TEST_F(Search, TheRootIgnoresHashBoundsWhileDeeperNodesTakeThemWithTheirMove) {
    // A deep exact entry for the root itself changes nothing.
    set_position("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    write_entry({position_key, BOUND_EXACT, 50, 1234, find_move("g1f1"), 0});
    SearchOutcome outcome = search_with_score(2);
    EXPECT_EQ(move_name(outcome.move), "a1a8");
    EXPECT_EQ(outcome.score, MATE - 1);

    // One for the position after e2e4 cuts that node off, and its move joins the root's line.
    set_position(START_FEN);
    ASSERT_EQ(play("e2e4"), 1);
    Move reply = find_move("c7c5");
    write_entry({position_key, BOUND_EXACT, 50, -5000, reply, 0});
    unmake_move();
    search_ply = 0;
    outcome = search_with_score(3);
    EXPECT_EQ(move_name(outcome.move), "e2e4");
    EXPECT_EQ(outcome.score, 5000);
    EXPECT_EQ(move_name(pv_table[0][1]), "c7c5");
    EXPECT_NE(outcome.output.find(" e2e4  c7c5 \n"), std::string::npos) << outcome.output;
}

TEST_F(Search, MaxDepthIsThePlyLimitHeldToTheTables) {
    // Mate in two needs a node at ply 3 to see the mate.
    const char *mate_in_two = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -";
    set_position(mate_in_two);
    max_depth = 3;
    EXPECT_LT(search_with_score(4).score, MATE_THRESHOLD);
    set_position(mate_in_two);
    max_depth = 4;
    EXPECT_EQ(search_with_score(4).score, MATE - 3);

    // A root one ply above the tables' end: its children return at once however high
    // max_depth is.
    std::vector<int64_t> nodes;
    for (int limit : {MAX_PLY, MAX_PLY + 1, 1000}) {
        set_position(START_FEN);
        BoardSnapshot before = BoardSnapshot::take();
        clear_pv_table();
        clear_ordering_tables();
        max_depth = limit;
        search_ply = MAX_PLY - 1;
        on_pv = 0;
        node_count = 0;
        capture_stdout([] { alpha_beta(-MATE, MATE, 3, 1); });
        search_ply = 0;
        nodes.push_back(node_count);
        EXPECT_EQ(BoardSnapshot::take().diff(before), "") << limit;
        EXPECT_LE(pv_length[MAX_PLY - 1], MAX_PLY) << limit;
    }
    EXPECT_EQ(nodes[1], nodes[0]);
    EXPECT_EQ(nodes[2], nodes[0]);
}

const char *const VARIED_POSITIONS[] = {
    START_FEN,
    KIWIPETE_FEN,
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ -",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - -",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - -",
};

TEST_F(Search, ADepthLimitBelowOneSearchesNothing) {
    for (int limit : {0, -3}) {
        set_position(START_FEN);
        pv_table[0][0] = {52, 36, MOVE_DOUBLE, 0};
        killer1[3] = {52, 36, MOVE_DOUBLE, 0};
        history_table[52][36] = 9;
        node_count = 77;
        Move best = quiet_search(limit);
        EXPECT_TRUE(same_squares(best, no_move));
        EXPECT_EQ(node_count, 0);
        EXPECT_EQ(search_ply, 0);
        // The tables are fresh all the same.
        EXPECT_TRUE(same_squares(pv_table[0][0], no_move));
        EXPECT_TRUE(same_squares(killer1[3], no_move));
        EXPECT_EQ(history_table[52][36], 0);
    }
}

TEST_F(Search, DepthOneIsASingleFullWindowIteration) {
    for (const char *fen : VARIED_POSITIONS) {
        set_position(fen);
        Move best = quiet_search(1);
        int64_t nodes = node_count;

        set_position(fen); // empties the tables again
        clear_pv_table();
        clear_ordering_tables();
        node_count = 0;
        on_pv = 1;
        capture_stdout([] { alpha_beta(-MATE, MATE, 1, 1); });
        EXPECT_EQ(node_count, nodes) << fen;
        EXPECT_TRUE(same_squares(pv_table[0][0], best)) << fen;
        EXPECT_NE(best.type, MOVE_NONE) << fen;
    }
}

// The window sequence of the deepening, replayed with root searches of the test's own: the
// node counts agree only if every iteration had the same window.
TEST_F(Search, IterationsFollowTheAspirationWindows) {
    int failures = 0;
    for (const char *fen : VARIED_POSITIONS) {
        const int limit = 5;
        set_position(fen);
        Move best = quiet_search(limit);
        int64_t nodes = node_count;

        set_position(fen);
        clear_pv_table();
        clear_ordering_tables();
        node_count = 0;
        int alpha = -MATE;
        int beta = MATE;
        int fail_low = 0;
        int fail_high = 0;
        for (int depth = 1; depth <= limit;) {
            on_pv = 1;
            int v = 0;
            capture_stdout([&] { v = alpha_beta(alpha, beta, depth, 1); });
            if (v <= alpha) {
                fail_low += 1;
                failures += 1;
                alpha = fail_low == 2 ? -MATE : v - 150;
            } else if (v >= beta) {
                fail_high += 1;
                failures += 1;
                beta = fail_high == 2 ? MATE : v + 150;
            } else {
                alpha = v - 15;
                beta = v + 15;
                depth += 1;
                fail_low = 0;
                fail_high = 0;
            }
        }
        EXPECT_EQ(node_count, nodes) << fen;
        EXPECT_TRUE(same_squares(pv_table[0][0], best)) << fen;
    }
    // Otherwise the widening would go untested.
    EXPECT_GT(failures, 0);
}

TEST_F(Search, TheRootLeavesAnExactEntryWithItsMove) {
    for (const char *fen : VARIED_POSITIONS) {
        set_position(fen);
        SearchOutcome outcome = search_with_score(4);
        const HashEntry &entry = hash_table[position_key % hash_entries];
        EXPECT_EQ(entry.key, position_key) << fen;
        EXPECT_EQ(entry.bound, BOUND_EXACT) << fen;
        EXPECT_EQ(entry.depth, 4) << fen;
        EXPECT_EQ(entry.score, outcome.score) << fen;
        EXPECT_TRUE(same_squares(entry.move, outcome.move)) << fen;
    }
}

TEST_F(Search, ThinkingLinesComeFromIterationsAfterTheFirst) {
    set_position(START_FEN);
    SearchOutcome outcome = search_with_score(1);
    EXPECT_EQ(outcome.output, "");
    set_position(START_FEN);
    std::string output = capture_stdout([] { search_position(3); });
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.rfind("2 ", 0), 0u) << output;
    EXPECT_EQ(output.back(), '\n');
}

// A null move leaves its depth in null_move_depth, so a value other than the planted one tells
// that one was tried. Each root here is searched with the line flag clear, so only the node's
// own conditions decide, and with a window that a null move always fails high against.
TEST_F(Search, NullMoveIsTriedOnlyWhenAllowedAndGivesTheReducedDepth) {
    constexpr int NOT_TRIED = 777;
    struct Case {
        const char *what;
        const char *fen;
        int depth;
        int allow_null;
        int line_flag;
        int expected;
    } cases[] = {
        {"a knight is enough", "4k3/8/8/8/8/8/8/3NK3 w - -", 1, 1, 0, 1 - 3},
        {"depth 4", "4k3/8/8/8/8/8/8/3NK3 w - -", 4, 1, 0, 4 - 3},
        {"a bishop", "4k3/8/8/8/8/8/8/3BK3 w - -", 1, 1, 0, 1 - 3},
        {"rich position, depth 1", START_FEN, 1, 1, 0, 1 - 3 - 1},
        {"rich position, depth 4", START_FEN, 4, 1, 0, 4 - 3 - 1},
        {"rich position, depth 5", START_FEN, 5, 1, 0, 5 - 3 - 1},
        {"only pawns", "4k3/8/8/8/8/8/4P3/4K3 w - -", 1, 1, 0, NOT_TRIED},
        {"in check", "4k3/8/8/8/8/8/8/r3K2N w - -", 0, 1, 0, NOT_TRIED},
        {"on the line", "4k3/8/8/8/8/8/8/3NK3 w - -", 1, 1, 1, NOT_TRIED},
        {"after a null move", "4k3/8/8/8/8/8/8/3NK3 w - -", 1, 0, 0, NOT_TRIED},
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        clear_pv_table();
        clear_ordering_tables();
        null_move_depth = NOT_TRIED;
        on_pv = c.line_flag;
        capture_stdout([&] { alpha_beta(-MATE, -MATE + 1, c.depth, c.allow_null); });
        EXPECT_EQ(null_move_depth, c.expected) << c.what;
        EXPECT_EQ(search_ply, 0) << c.what;
    }
}

TEST_F(Search, DeepNullMovesNeedMoreThanQueenAndKnightToSkipVerification) {
    struct Case {
        const char *what;
        const char *fen;
        int last_null_depth;
    } cases[] = {
        // verified at depth 7 - 6
        {"queen and knight, 1265", "4k3/8/8/8/8/8/8/2QNK3 w - -", 1},
        // accepted: only the null moves inside the null-move search, at depths below 3, were
        // tried, and none of those reduces to 1
        {"queen and bishop, 1270", "4k3/8/8/8/8/8/8/2QBK3 w - -", -1},
    };
    for (const Case &c : cases) {
        set_position(c.fen);
        clear_pv_table();
        clear_ordering_tables();
        on_pv = 0;
        int v = 0;
        capture_stdout([&] { v = alpha_beta(-MATE, -MATE + 1, 7, 1); });
        EXPECT_EQ(v, -MATE + 1) << c.what;
        if (c.last_null_depth == 1) {
            EXPECT_EQ(null_move_depth, 1) << c.what;
        } else {
            EXPECT_NE(null_move_depth, 1) << c.what;
        }
    }
}

// Nodes of a search from emptied tables, by family.
int64_t nodes_of(const char *fen, int depth, int family) {
    EXPECT_EQ(setup(fen), 1) << fen;
    capture_stdout([&] {
        if (family == PONDER_SEARCH)
            ponder(depth);
        else
            search_position(depth);
    });
    return node_count;
}

TEST_F(Search, PonderSearchesLikeTheGameSearchButExtendsPawnEndingCapturesLess) {
    // No capture into a pawn ending within reach: the two trees are the same.
    for (const char *fen : {START_FEN, KIWIPETE_FEN,
                            "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ -"})
        EXPECT_EQ(nodes_of(fen, 4, PONDER_SEARCH), nodes_of(fen, 4, GAME_SEARCH)) << fen;

    // Pawn takes the last rook: two plies more in the game search, one in the ponder search.
    const char *rook_into_pawn_ending = "4k3/8/8/3r4/4P3/8/8/4K3 w - -";
    int64_t game = nodes_of(rook_into_pawn_ending, 4, GAME_SEARCH);
    int64_t pondering = nodes_of(rook_into_pawn_ending, 4, PONDER_SEARCH);
    EXPECT_GT(game, pondering);
    // A knight gives one ply in both.
    const char *knight_into_pawn_ending = "4k3/8/8/3n4/4P3/8/8/4K3 w - -";
    EXPECT_EQ(nodes_of(knight_into_pawn_ending, 4, PONDER_SEARCH),
              nodes_of(knight_into_pawn_ending, 4, GAME_SEARCH));
}

// A game line with castling rights, an en-passant square and a capture behind the root.
void set_game_line() {
    ASSERT_EQ(setup(START_FEN), 1);
    ASSERT_EQ(play_line({"e2e4", "d7d5", "e4d5", "g8f6", "c2c4", "c7c5", "d5c6"}), 1);
    ASSERT_EQ(play_line({"b8c6", "b1c3", "e7e5"}), 1);
    search_ply = 0;
}

TEST_F(Search, EverySearchLeavesThePositionAsItFoundIt) {
    struct Case {
        const char *what;
        int family;
        int depth;
        int checks; // 1: stopped by the clock at the first test
    } cases[] = {
        {"game search", GAME_SEARCH, 5, 0},
        {"ponder search", PONDER_SEARCH, 5, 0},
        {"stopped game search", GAME_SEARCH, 64, 1},
    };
    for (const Case &c : cases) {
        set_game_line();
        BoardSnapshot before = BoardSnapshot::take();
        search_checks_enabled = c.checks;
        move_time_ms = c.checks ? 0 : UNLIMITED_TIME_MS;
        capture_stdout([&] {
            if (c.family == PONDER_SEARCH)
                ponder(c.depth);
            else
                search_position(c.depth);
        });
        search_checks_enabled = 0;
        EXPECT_EQ(BoardSnapshot::take().diff(before), "") << c.what;
        if (c.checks) {
            EXPECT_EQ(search_stopped, 1) << c.what;
            EXPECT_LT(node_count, 20000) << c.what;
        }
    }
}

// Drains what a test left on its stand-in standard input, so the next test starts empty.
void drain_input(StdinPipe &input) {
    input.close_writer();
    char line[PROTOCOL_LINE_SIZE];
    while (read_input_line(line, sizeof line)) {
    }
}

// The count is set so that the stop test fires in the root's first child: the root returns
// 0 without taking that move into its line or the table.
TEST_F(Search, AStopInTheFirstRootMoveLeavesTheLineEmpty) {
    enum Trigger { CLOCK, INPUT };
    for (Trigger trigger : {CLOCK, INPUT}) {
        set_position(START_FEN);
        BoardSnapshot before = BoardSnapshot::take();
        clear_pv_table();
        clear_ordering_tables();
        StdinPipe input;
        if (trigger == INPUT)
            input.write("force\n");
        search_checks_enabled = 1;
        move_time_ms = trigger == CLOCK ? 0 : UNLIMITED_TIME_MS;
        search_start_ms = clock_ms();
        search_stopped = 0;
        on_pv = 1;
        node_count = 1022; // the root counts 1023, its first child 1024
        int v = 0;
        capture_stdout([&] { v = alpha_beta(-MATE, MATE, 3, 1); });
        search_checks_enabled = 0;
        drain_input(input);
        EXPECT_EQ(v, 0) << trigger;
        EXPECT_EQ(search_stopped, 1) << trigger;
        EXPECT_EQ(node_count, 1024) << trigger;
        EXPECT_TRUE(same_squares(pv_table[0][0], no_move)) << trigger;
        EXPECT_EQ(pv_length[0], 0) << trigger;
        EXPECT_EQ(hash_slot_depth(), 0) << trigger; // nothing stored for the root
        EXPECT_EQ(BoardSnapshot::take().diff(before), "") << trigger;
    }
}

TEST_F(Search, ALaterStopReturnsTheLineMoveOfTheInterruptedWork) {
    set_position(START_FEN);
    search_checks_enabled = 1;
    move_time_ms = 0;
    Move best = quiet_search(MAX_PLY);
    search_checks_enabled = 0;
    EXPECT_EQ(search_stopped, 1);
    EXPECT_TRUE(same_squares(best, pv_table[0][0]));
    // A legal move of the position, which is still there.
    EXPECT_EQ(play(move_name(best)), 1);
    unmake_move();
}

TEST_F(Search, PonderStopsOnWaitingInputButNeverOnTheClock) {
    // Input waiting: the search ends at its first test.
    set_position(START_FEN);
    BoardSnapshot before = BoardSnapshot::take();
    {
        StdinPipe input;
        input.write("usermove e2e4\n");
        search_checks_enabled = 1;
        capture_stdout([] { ponder(MAX_PLY); });
        search_checks_enabled = 0;
        drain_input(input);
    }
    EXPECT_EQ(ponder_stopped, 1);
    EXPECT_LT(node_count, 20000);
    EXPECT_EQ(BoardSnapshot::take().diff(before), "");

    // No input and no time at all: the ponder search runs to its depth limit, the same tree
    // as without any tests.
    int64_t unchecked = nodes_of(START_FEN, 4, PONDER_SEARCH);
    set_position(START_FEN);
    {
        StdinPipe input;
        search_checks_enabled = 1;
        move_time_ms = 0;
        search_stopped = 0;
        capture_stdout([] { ponder(4); });
        search_checks_enabled = 0;
        drain_input(input);
    }
    EXPECT_EQ(ponder_stopped, 0);
    EXPECT_EQ(search_stopped, 0); // the game search's flag is not the ponder search's
    EXPECT_EQ(node_count, unchecked);
}

} // namespace
