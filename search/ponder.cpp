// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The ponder search: after the engine's move, the current position (the opponent to move) is
// searched on the opponent's time until a line is waiting. Its result is dropped; what it
// leaves is what it wrote into the shared transposition table.
//
// The ponder family runs the game search's nodes with these differences: the stop test asks
// only for waiting input and sets ponder_stopped; a capture into a pawn ending extends by one
// ply only; recursion stays in the family. The driver sets no deadline and its stop test reads
// no clock; the clock is read once at its start, as the origin of the time in its thinking
// lines. ponder_quiescence is defined beside quiescence, the node they share.
#include "search/search.h"

Move ponder(int depth_limit) {
    // 1. flag, counters and the origin of the thinking lines' time (every game search takes
    // its own origin again, so the stop test never sees this one)
    ponder_stopped = 0;
    search_start_ms = clock_ms();
    search_ply = 0;
    node_count = 0;
    // 2. fresh line and ordering tables (the transposition table survives)
    clear_pv_table();
    clear_ordering_tables();
    // 3. the game search's aspiration loop, with the helpers beside it
    start_helper_search(PONDER_SEARCH, depth_limit);
    Move result = deepen(PONDER_SEARCH, depth_limit);
    stop_helper_search();
    return result;
}

int ponder_alpha_beta(int alpha, int beta, int depth, int allow_null) {
    return full_width_node(PONDER_SEARCH, alpha, beta, depth, allow_null);
}

int ponder_verification_search(int alpha, int beta, int depth) {
    return verification_node(PONDER_SEARCH, alpha, beta, depth);
}
