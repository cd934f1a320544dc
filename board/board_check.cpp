// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The board's consistency check, run by debug builds after every change of the position.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"

// Recomputes from the two arrays everything kept beside them, also the remembered check of the
// side to move.
//
// search_ply has no exact relation to history_count: the search drivers and the user-move
// reader reset it to 0 whatever the stack holds, and the null move raises it without a record
// (by at most the search's ply limit). So the check holds it between 0 and those margins.
int board_is_consistent() {
    int count[2][6] = {};
    int kings[2] = {0, 0};
    int kings_at[2] = {-1, -1};
    for (int square = 0; square < 64; square++) {
        int kind = board_kind[square];
        int color = board_color[square];
        if ((kind == EMPTY) != (color == EMPTY))
            return 0;
        if (color == EMPTY)
            continue;
        if (kind < PAWN || kind > KING || (color != WHITE && color != BLACK))
            return 0;
        if (kind == KING) {
            kings[color]++;
            kings_at[color] = square;
        } else {
            count[color][kind]++;
        }
    }
    for (int side = 0; side < 2; side++) {
        for (int kind = PAWN; kind <= KING; kind++)
            if (piece_count[side][kind] != count[side][kind])
                return 0;
        if (kings[side] != 1 || king_square[side] != kings_at[side])
            return 0;
        const int *c = count[side];
        if (piece_material[side] != VALUE_KNIGHT * c[KNIGHT] + VALUE_BISHOP * c[BISHOP] +
                                        VALUE_ROOK * c[ROOK] + VALUE_QUEEN * c[QUEEN])
            return 0;
        if (pawn_material[side] != VALUE_PAWN * c[PAWN])
            return 0;
    }
    if (side_to_move != WHITE && side_to_move != BLACK)
        return 0;
    if (castle_rights < 0 || castle_rights > 15)
        return 0;
    if (ep_square < NO_SQUARE || ep_square >= 64)
        return 0;
    if (fifty_count < 0)
        return 0;
    if (history_count < 0 || history_count > MAX_HISTORY)
        return 0;
    if (search_ply < 0 || search_ply > MAX_HISTORY + MAX_PLY)
        return 0;
    if (position_key != key_of_position())
        return 0;
    if (occupied[WHITE] != occupancy_of(WHITE) || occupied[BLACK] != occupancy_of(BLACK))
        return 0;
    for (int kind = PAWN; kind <= KING; kind++)
        if (kind_squares[kind] != kind_squares_of(kind))
            return 0;
    const CheckMemo &memo = check_memo[history_count];
    if (memo.key == position_key && memo.state != CHECK_UNKNOWN &&
        memo.state != is_attacked(king_square[side_to_move], side_to_move))
        return 0;
    return 1;
}

void board_check_failed(const char *file, int line) {
    std::fprintf(stderr, "%s:%d: board consistency check failed\n", file, line);
    std::abort();
}
