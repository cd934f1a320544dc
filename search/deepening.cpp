// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Iterative deepening: the root is searched at depth 1, 2, 3, ... inside an aspiration window
// around the previous iteration's score, and the move kept is the first of the root's line.
#include "search/search.h"

// Half-width of the window around the last score, and how far a failing side moves past the
// failing score on the first failure (the second failure on that side opens it fully).
constexpr int ASPIRATION_WINDOW = 15;
constexpr int ASPIRATION_WIDENING = 150;

// Depth limit of the engine's searches, in plies, 1..MAX_PLY in play: the deepest iteration and
// the ply limit of every search. Written by the front end: "sd" (which refuses a depth below 1),
// back to MAX_PLY by "new" and "st"; the clock commands leave it, and an analysis runs at
// MAX_PLY and puts the limit back afterwards.
int max_depth;
// Written by the deepening loop at the start of every iteration; read by the status report of
// the analysis mode.
PER_THREAD int search_depth;
// Moves of the mate after whose proof the deepening stops; 0 for none. Written by the UCI
// protocol's "go mate" and cleared after its search.
int search_mate_limit;
// The root moves of "go searchmoves" (allowed_root_move_count of them; 0: every move), as the
// generator writes them (squares and type). Written by the UCI protocol, cleared after its
// search.
Move allowed_root_moves[MAX_MOVES];
int allowed_root_move_count;

int filter_root_moves(Move *moves, int count) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
        for (int j = 0; j < allowed_root_move_count; j++) {
            if (moves[i].from == allowed_root_moves[j].from &&
                moves[i].to == allowed_root_moves[j].to &&
                moves[i].type == allowed_root_moves[j].type) {
                moves[kept++] = moves[i];
                break;
            }
        }
    }
    return kept;
}

// Whether an iteration's exact score v proves a mate for the side to move within
// search_mate_limit moves: a mate at ply p scores MATE - p, and a mate in n moves lies at ply
// 2n - 1.
static bool mate_limit_reached(int v) {
    return search_mate_limit > 0 && v > MATE_THRESHOLD &&
           MATE - v <= 2 * static_cast<int64_t>(search_mate_limit) - 1;
}

// 1 while the game search chooses the engine's move on a clock (a budget from "time" or "st",
// no depth limit from "sd"): a root with a single legal move is then searched to depth 1 only,
// and a mate that a later iteration confirms ends the search. Written by the engine's turn; 0
// for the analysis, the ponder search and the tools.
int timed_play;

// Written by search_position: 1 when timed_play holds and the root has a single legal move.
static int forced_root;

// On a clock, whether the game search's iteration of this depth, which ended inside its window
// with score v after one that ended with previous, leaves nothing for deeper iterations to find.
// A forced root is done once its line holds the expected reply, at depth 1 (whose thinking line
// the root node does not print, so it is printed here) or else at depth 2. A mate is proved
// when two iterations in a row found it with the same length and this one searched deeper than
// that length.
static int search_settled(int depth, int v, int previous) {
    if (forced_root) {
        if (depth == 1 && pv_length[0] >= 2) {
            print_thinking(depth, v);
            return 1;
        }
        return depth >= 2;
    }
    if (v <= MATE_THRESHOLD && v >= -MATE_THRESHOLD)
        return 0;
    int mate_length = MATE - (v > 0 ? v : -v);
    return v == previous && depth > mate_length;
}

Move deepen(int family, int depth_limit) { return deepen_from(family, 1, depth_limit); }

Move deepen_from(int family, int first_depth, int depth_limit) {
    // 3. nothing to search
    if (depth_limit < first_depth)
        return no_move;
    // 4. the first iteration has the full window
    int alpha = -MATE;
    int beta = MATE;
    int depth = first_depth;
    int fail_low = 0;
    int fail_high = 0;
    // Score of the latest iteration that ended inside its window; 0 (no mate) before the first.
    int settled_score = 0;
    // 5. iterate
    for (;;) {
        // 5.1 the first path of the new tree follows the previous line
        on_pv = 1;
        search_depth = depth;
        // 5.2 search the root
        int v = full_width_node(family, alpha, beta, depth, 1);
        // 5.3 the root's line as it stands, whether or not the iteration finished
        Move result = pv_table[0][0];
        // 5.4 stopped: the iteration's score is dropped
        if (family_stopped(family)) {
            while (search_ply > 0)
                unmake_move();
            return result;
        }
        if (v <= alpha) {
            // 5.5 fail low: the same depth again with alpha lowered
            fail_low += 1;
            alpha = fail_low == 2 ? -MATE : v - ASPIRATION_WIDENING;
        } else if (v >= beta) {
            // 5.6 fail high: the same depth again with beta raised
            fail_high += 1;
            beta = fail_high == 2 ? MATE : v + ASPIRATION_WIDENING;
        } else {
            // 5.7 inside the window: on a clock the search may be settled; otherwise centre
            // the next iteration's window on the score
            if (family == GAME_SEARCH && timed_play && search_settled(depth, v, settled_score))
                return result;
            settled_score = v;
            alpha = v - ASPIRATION_WINDOW;
            beta = v + ASPIRATION_WINDOW;
            depth += 1;
            fail_low = 0;
            fail_high = 0;
            if (mate_limit_reached(v))
                return result;
        }
        // 5.8 depth limit passed
        if (depth > depth_limit)
            return result;
    }
}

// The move to play when the search has legal moves at its root but gives none: every root move
// scored at or below the root's starting score (a material lead beyond the mate range makes the
// evaluation answer with bounds of windows that lie beyond it too), or the search was stopped
// before its first root move was done. The root's table entry names the move of the latest
// cutoff there, if any; the first legal move of the root's search order is played. The
// search's own tables are left as the search left them.
static Move fallback_root_move() {
    search_ply = 0;
    Move hash_move = hash_probe(0, MATE).hash_move;
    PickList moves;
    int count = generate_moves(side_to_move, moves);
    if (allowed_root_move_count > 0)
        count = filter_root_moves(moves, count);
    pad_move_list(moves, count);
    for (int i = 0; i < count; i++) {
        pick_move_with_hash(moves, i, count, hash_move);
        if (make_move(moves[i])) {
            unmake_move();
            return moves[i];
        }
    }
    return no_move;
}

Move search_position(int depth_limit) {
    // 1. clock
    search_stopped = 0;
    search_start_ms = clock_ms();
    // The clock wraps modulo 2^32, and so does the deadline.
    search_deadline_ms = static_cast<int>(static_cast<uint32_t>(search_start_ms) +
                                          static_cast<uint32_t>(move_time_ms));
    // 2. counters and tables (the transposition table survives)
    search_ply = 0;
    node_count = 0;
    clear_pv_table();
    clear_ordering_tables();
    // 3. on a clock, a single legal move needs no deep search
    forced_root = timed_play && legal_move_count() == 1;
    start_helper_search(GAME_SEARCH, depth_limit);
    Move result = deepen(GAME_SEARCH, depth_limit);
    stop_helper_search();
    if (depth_limit >= 1 && is_no_move(result))
        result = fallback_root_move();
    return result;
}
