// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Attack detection. The test of one square looks outward from the target square along knight
// jumps, lines and diagonals; it never generates the attacker's moves. It relies on exact piece
// counts: a kind the attacker has none of is not looked for. The attack map of a side goes the
// other way and spreads the reach of all its pieces over the board at once, for the evaluation,
// which asks about many squares.
#include "board/board.h"

namespace {

// Squares of the a- and h-files. A step that changes the file by one must not land on the far
// file, where the square number would have wrapped round to the other edge of the board.
constexpr uint64_t FILE_A = 0x0101010101010101;
constexpr uint64_t FILE_H = FILE_A << 7;

// The mask moved by an offset of the ray tables' numbering (negative towards a8).
template <int OFFSET> uint64_t step(uint64_t mask) {
    return OFFSET > 0 ? mask << OFFSET : mask >> -OFFSET;
}

// Adds to reach the squares that sliders on the squares of from reach by moving along OFFSET
// over empty squares, up to and including the first occupied one, for both colours at once (the
// steps over the empty squares serve both). LAND holds the squares a single step may arrive on
// without wrapping round. The sliders' reach doubles with each round: 1, 2, 4.
template <int OFFSET, uint64_t LAND>
void slide(const uint64_t (&from)[2], uint64_t empty, uint64_t (&reach)[2]) {
    uint64_t through = empty & LAND;
    uint64_t black = from[BLACK];
    uint64_t white = from[WHITE];
    black |= through & step<OFFSET>(black);
    white |= through & step<OFFSET>(white);
    through &= step<OFFSET>(through);
    black |= through & step<2 * OFFSET>(black);
    white |= through & step<2 * OFFSET>(white);
    through &= step<2 * OFFSET>(through);
    black |= through & step<4 * OFFSET>(black);
    white |= through & step<4 * OFFSET>(white);
    reach[BLACK] |= step<OFFSET>(black) & LAND;
    reach[WHITE] |= step<OFFSET>(white) & LAND;
}

// Bits by piece kind: the sliders that move along lines, and those that move along diagonals.
constexpr int LINE_SLIDERS = 1 << ROOK | 1 << QUEEN;
constexpr int DIAGONAL_SLIDERS = 1 << BISHOP | 1 << QUEEN;

// 1 when the first occupied square along the ray from square holds a piece of theirs whose kind
// is one of KINDS. A ray without any of their pieces is passed over at once.
template <int DIRECTION, int KINDS> int slider_on(int square, uint64_t all, uint64_t theirs) {
    const uint64_t on_ray = rays.ray_mask[square][DIRECTION] & all;
    if ((on_ray & theirs) == 0)
        return 0;
    const int t =
        DIRECTION == DIR_SE || DIRECTION == DIR_SW || DIRECTION == DIR_E || DIRECTION == DIR_S
            ? __builtin_ctzll(on_ray)
            : 63 - __builtin_clzll(on_ray);
    return (theirs & square_bit(t)) != 0 && ((KINDS >> board_kind[t]) & 1) != 0;
}

} // namespace

// 1 when the first occupied square along the ray holds an attacker of one of the two kinds. A
// ray without any of the attacker's pieces is passed over at once.
static int ray_attack(int square, int direction, int attacker, int kind1, int kind2) {
    if ((rays.ray_mask[square][direction] & occupied[attacker]) == 0)
        return 0;
    const int t = first_on_ray(square, direction, occupied[WHITE] | occupied[BLACK]);
    return board_color[t] == attacker && (board_kind[t] == kind1 || board_kind[t] == kind2);
}

int direction_between(int from, int to) { return rays.direction[from][to]; }

int ray_attacked(int square, int direction, int defender) {
    const int a = opponent(defender);
    if (direction >= DIR_W)
        return ray_attack(square, direction, a, QUEEN, ROOK);
    return ray_attack(square, direction, a, QUEEN, BISHOP);
}

// The square's own content is not looked at: it may hold anything, also the defender's king.
// with_king tells whether the attacker's king counts; all is the occupancy the sliders' rays
// stop at.
static int attacked(int square, int defender, int with_king, uint64_t all) {
    const int a = opponent(defender);
    const int *count = piece_count[a];
    const uint64_t theirs = occupied[a];

    // 1. Pawns: a White pawn attacks from the squares south-west and south-east of the
    // square (+7, +9), a Black one from the north-west and north-east (-9, -7).
    if (count[PAWN] > 0) {
        const uint64_t target = square_bit(square);
        uint64_t from = a == WHITE ? (step<7>(target) & ~FILE_H) | (step<9>(target) & ~FILE_A)
                                   : (step<-9>(target) & ~FILE_H) | (step<-7>(target) & ~FILE_A);
        for (from &= theirs; from != 0; from &= from - 1)
            if (board_kind[lowest_square(from)] == PAWN)
                return 1;
    }

    // 2. Knights.
    if (count[KNIGHT] > 0)
        for (uint64_t from = rays.knight_mask[square] & theirs; from != 0; from &= from - 1)
            if (board_kind[lowest_square(from)] == KNIGHT)
                return 1;

    // 3. The king on a neighbouring square.
    if (with_king) {
        const int k = king_square[a];
        if ((rays.king_mask[square] & theirs & square_bit(k)) != 0 && board_kind[k] == KING)
            return 1;
    }

    // 4. Queens and rooks along the lines, queens and bishops along the diagonals.
    if (count[QUEEN] + count[ROOK] > 0 && (slider_on<DIR_W, LINE_SLIDERS>(square, all, theirs) ||
                                           slider_on<DIR_E, LINE_SLIDERS>(square, all, theirs) ||
                                           slider_on<DIR_N, LINE_SLIDERS>(square, all, theirs) ||
                                           slider_on<DIR_S, LINE_SLIDERS>(square, all, theirs)))
        return 1;
    if (count[QUEEN] + count[BISHOP] > 0 &&
        (slider_on<DIR_NW, DIAGONAL_SLIDERS>(square, all, theirs) ||
         slider_on<DIR_NE, DIAGONAL_SLIDERS>(square, all, theirs) ||
         slider_on<DIR_SE, DIAGONAL_SLIDERS>(square, all, theirs) ||
         slider_on<DIR_SW, DIAGONAL_SLIDERS>(square, all, theirs)))
        return 1;
    return 0;
}

static uint64_t all_men() { return occupied[WHITE] | occupied[BLACK]; }

int is_attacked(int square, int defender) { return attacked(square, defender, 1, all_men()); }

int is_attacked_except_king(int square, int defender) {
    return attacked(square, defender, 0, all_men());
}

int is_attacked_over(int square, int defender, uint64_t men) {
    return attacked(square, defender, 1, men);
}

// Per history index: whether the side to move of the position with the key stored beside it is
// in check, or CHECK_UNKNOWN. An entry counts only while its key is position_key, so a position
// changed any other way than by make_move (a setup, the null move, a reset history count) finds
// no stale answer. make_move clears the entry of the position it creates.
PER_THREAD CheckMemo check_memo[MAX_HISTORY + 1];

int side_to_move_in_check() {
    if (history_count < 0 || history_count > MAX_HISTORY)
        return is_attacked(king_square[side_to_move], side_to_move);
    CheckMemo &memo = check_memo[history_count];
    if (memo.key != position_key || memo.state == CHECK_UNKNOWN) {
        memo.key = position_key;
        memo.state = is_attacked(king_square[side_to_move], side_to_move);
    }
    return memo.state;
}

// Any value other than WHITE stands for Black.
int in_check(int side) {
    const int color = side == WHITE ? WHITE : BLACK;
    if (color == side_to_move)
        return side_to_move_in_check();
    return is_attacked(king_square[color], color);
}

// The squares of the pawns, the knights, the diagonal sliders (bishops and queens) and the line
// sliders (rooks and queens) of both colours.
struct KindSquares {
    uint64_t pawns;
    uint64_t knights;
    uint64_t diagonal;
    uint64_t line;
};

static KindSquares grouped_kinds() {
    uint64_t by_kind[KING + 1];
    squares_by_kind(by_kind);
    return KindSquares{by_kind[PAWN], by_kind[KNIGHT], by_kind[BISHOP] | by_kind[QUEEN],
                       by_kind[ROOK] | by_kind[QUEEN]};
}

void side_attacks(SideAttacks (&maps)[2]) {
    const KindSquares kinds = grouped_kinds();
    // A White pawn takes towards a8 (-9, -7), a Black one towards h1 (+7, +9).
    const uint64_t white_pawns = kinds.pawns & occupied[WHITE];
    const uint64_t black_pawns = kinds.pawns & occupied[BLACK];
    uint64_t reach[2];
    reach[WHITE] = (step<-9>(white_pawns) & ~FILE_H) | (step<-7>(white_pawns) & ~FILE_A);
    reach[BLACK] = (step<7>(black_pawns) & ~FILE_H) | (step<9>(black_pawns) & ~FILE_A);
    // A knight's colour is its bit in White's mask: WHITE is 1, BLACK 0.
    static_assert(WHITE == 1 && BLACK == 0, "colours index by White's bit");
    for (uint64_t left = kinds.knights; left != 0; left &= left - 1) {
        const int s = lowest_square(left);
        reach[(occupied[WHITE] >> s) & 1] |= rays.knight_mask[s];
    }
    const uint64_t empty = ~(occupied[WHITE] | occupied[BLACK]);
    const uint64_t diagonal[2] = {kinds.diagonal & occupied[BLACK],
                                  kinds.diagonal & occupied[WHITE]};
    slide<-9, ~FILE_H>(diagonal, empty, reach);
    slide<-7, ~FILE_A>(diagonal, empty, reach);
    slide<9, ~FILE_A>(diagonal, empty, reach);
    slide<7, ~FILE_H>(diagonal, empty, reach);
    const uint64_t line[2] = {kinds.line & occupied[BLACK], kinds.line & occupied[WHITE]};
    slide<-1, ~FILE_H>(line, empty, reach);
    slide<1, ~FILE_A>(line, empty, reach);
    slide<-8, ~uint64_t{0}>(line, empty, reach);
    slide<8, ~uint64_t{0}>(line, empty, reach);
    maps[WHITE] = SideAttacks{reach[WHITE], white_pawns};
    maps[BLACK] = SideAttacks{reach[BLACK], black_pawns};
}
