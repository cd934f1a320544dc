// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Coordinate notation: a square as its file letter and rank digit, a move as its two squares and
// a promotion letter.
#include "board/board.h"

int square_of_text(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return NO_SQUARE;
    return (file - 'a') + 8 * (8 - (rank - '0'));
}

void write_move_text(char *text, int from, int to, int type, int padded) {
    text[0] = static_cast<char>('a' + file_of(from));
    text[1] = static_cast<char>('0' + 8 - row_of(from));
    text[2] = static_cast<char>('a' + file_of(to));
    text[3] = static_cast<char>('0' + 8 - row_of(to));
    char letter = promotion_letter(type);
    text[4] = letter == ' ' && !padded ? '\0' : letter;
    text[5] = '\0';
}

int promotion_of_letter(char letter) {
    switch (letter) {
    case 'q':
    case 'Q':
        return MOVE_PROMO_Q;
    case 'r':
    case 'R':
        return MOVE_PROMO_R;
    case 'b':
    case 'B':
        return MOVE_PROMO_B;
    case 'n':
    case 'N':
        return MOVE_PROMO_N;
    default:
        return MOVE_NORMAL;
    }
}

// The text move_to_text hands out; overwritten by every call.
static char move_text[MOVE_TEXT_SIZE];

const char *move_to_text(int from, int to, int type) {
    write_move_text(move_text, from, to, type, 0);
    return move_text;
}
