// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move validation and repetition: the type a move given as text must have, playing the generated
// move a text or a line names, and how often the current position occurred before within the
// fifty-move window.
#include <cstring>

#include "board/board.h"

// One castling move as text, with what it needs to be played.
struct CastleText {
    const char *text;
    int right;
    int empty[3]; // -1 ends the list
    int safe[2];  // tested in this order
    int defender;
};

static const CastleText CASTLE_TEXTS[4] = {
    {"e1g1", CASTLE_WK, {61, 62, -1}, {60, 61}, WHITE},
    {"e1c1", CASTLE_WQ, {59, 58, 57}, {60, 59}, WHITE},
    {"e8g8", CASTLE_BK, {5, 6, -1}, {4, 5}, BLACK},
    {"e8c8", CASTLE_BQ, {3, 2, 1}, {4, 3}, BLACK},
};

static int castle_allowed(const CastleText &c) {
    if (!(castle_rights & c.right))
        return 0;
    for (int square : c.empty)
        if (square >= 0 && board_color[square] != EMPTY)
            return 0;
    for (int square : c.safe)
        if (is_attacked(square, c.defender))
            return 0;
    return 1;
}

static int pawn_of(int square, int color) {
    return square >= 0 && square < 64 && board_kind[square] == PAWN && board_color[square] == color;
}

// The piece on from is examined only for the double push and en passant; castling looks at the
// rights and the squares alone. Squares outside the board give MOVE_NONE.
int special_move_type(int from, int to, const char *text) {
    if (text == nullptr || from < 0 || from >= 64 || to < 0 || to >= 64)
        return MOVE_NONE;
    // The first four characters, padded so that a short text reads as no match.
    char t[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4 && text[i] != '\0'; i++)
        t[i] = text[i];

    // 1.-2. Double push.
    int result = MOVE_NONE;
    if (board_kind[from] == PAWN) {
        if (board_color[from] == WHITE && t[1] == '2' && t[3] == '4' && from - 8 >= 0 &&
            board_color[from - 8] == EMPTY)
            result = board_color[to] == EMPTY ? MOVE_DOUBLE : MOVE_NONE;
        if (board_color[from] == BLACK && t[1] == '7' && t[3] == '5' && from + 8 < 64 &&
            board_color[from + 8] == EMPTY && board_color[to] == EMPTY)
            result = MOVE_DOUBLE;
    }

    // 3. Castling.
    if (t[0] == 'e') {
        for (const CastleText &c : CASTLE_TEXTS)
            if (std::strcmp(t, c.text) == 0 && castle_allowed(c))
                result = MOVE_CASTLE;
    }

    // 4. En passant: every pawn move onto the en-passant square of a legal position.
    const int e = ep_square;
    if (e != NO_SQUARE && board_kind[from] == PAWN && to == e) {
        const int f = file_of(e);
        if ((f != 0 && pawn_of(e + 7, WHITE)) || (f != 7 && pawn_of(e + 9, WHITE)) ||
            (f != 0 && pawn_of(e - 9, BLACK)) || (f != 7 && pawn_of(e - 7, BLACK)))
            result = MOVE_EP;
    }
    return result;
}

// Only the records since the last capture or pawn move are compared; the null move of the
// searches raises fifty_count without a record, so the window is clipped at the stack's bottom.
int repetition_count() {
    int start = history_count - fifty_count;
    if (start < 0)
        start = 0;
    if (start >= history_count)
        return 0;
    const uint32_t low = static_cast<uint32_t>(position_key);
    const uint32_t high = static_cast<uint32_t>(position_key >> 32);
    int count = 0;
    for (int i = start; i < history_count; i++)
        if (static_cast<uint32_t>(history_stack[i].key_low) == low &&
            static_cast<uint32_t>(history_stack[i].key_high) == high)
            count++;
    return count;
}

// Whether a pawn of the side to move stands beside the pawn that has just made the double push
// over ep: the en-passant right as front ends count it, whether or not the capture would be
// legal. Only the pawns are looked at, and no pawn has moved since that push while the position
// lies inside the repetition window.
static int ep_capture_in_reach(int ep) {
    const int pushed = row_of(ep) == 5 ? ep - 8 : ep + 8;
    const int taker = board_color[pushed] == WHITE ? BLACK : WHITE;
    return (file_of(pushed) != 0 && pawn_of(pushed - 1, taker)) ||
           (file_of(pushed) != 7 && pawn_of(pushed + 1, taker));
}

// The key of a position with its en-passant square counted only where it is a right: always
// for a set-up position (there is no move before it to judge), after a double push only when a
// pawn could take.
static uint64_t claim_key(uint64_t key, int ep, int set_up) {
    if (ep == NO_SQUARE || set_up || ep_capture_in_reach(ep))
        return key;
    return key ^ ep_keys[ep];
}

int claim_repetition_count() {
    int start = history_count - fifty_count;
    if (start < 0)
        start = 0;
    if (start >= history_count)
        return 0;
    const uint64_t current = claim_key(position_key, ep_square, 0);
    int count = 0;
    for (int i = start; i < history_count; i++) {
        const UndoRecord &r = history_stack[i];
        if (r.rights == castle_rights && claim_key(record_key(r), r.ep, i == 0) == current)
            count++;
    }
    return count;
}

int play_generated_move(int from, int to, int type) {
    MoveList list;
    int count = generate_moves(side_to_move, list);
    for (int i = 0; i < count; i++) {
        const Move &m = list[i];
        if (m.from == from && m.to == to && m.type == type && make_move(m))
            return 1;
    }
    return 0;
}

int legal_move_count() {
    MoveList moves;
    int count = generate_moves(side_to_move, moves);
    int legal = 0;
    for (int i = 0; i < count; i++)
        legal += is_legal_move(moves[i]);
    return legal;
}
