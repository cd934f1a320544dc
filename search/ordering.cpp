// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move ordering: the generation-time scores, the history and killer tables, the principal-
// variation and hash-move bonuses. The one-step selection of the next move to try is inline in
// search.h, at its callers.
#include "search/search.h"

// Set while the path being searched follows row 0 of pv_table (the previous iteration's line).
PER_THREAD int on_pv;

void clear_ordering_tables() {
    for (auto &row : history_table)
        for (int &counter : row)
            counter = 0;
    for (int ply = 0; ply < MAX_PLY; ply++) {
        killer1[ply] = no_move;
        killer2[ply] = no_move;
        mate_killer[ply] = no_move;
    }
}

void boost_pv_move(Move *moves, int count) {
    int ply = search_ply;
    // Outside the table there is no line to follow, so the flag drops before row 0 is read.
    if (ply < 0 || ply >= MAX_PLY) {
        on_pv = 0;
        return;
    }
    const Move &pv = pv_table[0][ply];
    for (int i = 0; i < count; i++) {
        if (same_squares(moves[i], pv)) {
            moves[i].score += BONUS_PV;
            on_pv = 1;
            return;
        }
    }
    // The line has no move in this list, so deeper nodes stop looking for it.
    on_pv = 0;
}

void give_hash_bonus(Move *moves, int count, Move hash_move) {
    if (is_no_move(hash_move))
        return;
    for (int i = 0; i < count; i++) {
        if (same_squares(moves[i], hash_move)) {
            moves[i].score += BONUS_HASH;
            return;
        }
    }
}

void record_good_move(Move m, int depth) { history_table[m.from][m.to] += depth; }

void record_cutoff(Move m, int score) {
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return;
    // Reads the target square as it stands before the move, so m must not be on the board when
    // this runs.
    if (board_kind[m.to] == EMPTY && m.type < MOVE_PROMO_Q) {
        // The older killer moves down before its slot is overwritten.
        killer2[ply] = killer1[ply];
        killer1[ply] = m;
    }
    if (score > MATE_THRESHOLD || score < -MATE_THRESHOLD)
        mate_killer[ply] = m;
}
