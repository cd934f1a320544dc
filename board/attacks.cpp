// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Attack detection. The test of one square looks outward from the target square along knight
// jumps, lines and diagonals; it never generates the attacker's moves. It finds the attacker's
// men of each kind in kind_squares, so that a ray without such a man is passed over with one
// mask test. The attack map of a side goes the other way and spreads the reach of all its
// pieces over the board at once, for the evaluation, which asks about many squares.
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

// 1 when the first occupied square along the ray from square is one of sliders (the attacker's
// sliders that move along this kind of ray). A ray without any of them is passed over at once.
template <int DIRECTION> int slider_on(int square, uint64_t all, uint64_t sliders) {
    const uint64_t on_ray = rays.ray_mask[square][DIRECTION] & all;
    if ((on_ray & sliders) == 0)
        return 0;
    const int t =
        DIRECTION == DIR_SE || DIRECTION == DIR_SW || DIRECTION == DIR_E || DIRECTION == DIR_S
            ? __builtin_ctzll(on_ray)
            : 63 - __builtin_clzll(on_ray);
    return (sliders & square_bit(t)) != 0;
}

// The attacker's queens and rooks, and its queens and bishops.
uint64_t line_sliders(int attacker) {
    return occupied[attacker] & (kind_squares[ROOK] | kind_squares[QUEEN]);
}
uint64_t diagonal_sliders(int attacker) {
    return occupied[attacker] & (kind_squares[BISHOP] | kind_squares[QUEEN]);
}

} // namespace

int direction_between(int from, int to) { return rays.direction[from][to]; }

int ray_attacked(int square, int direction, int defender) {
    const int a = opponent(defender);
    const uint64_t sliders = direction >= DIR_W ? line_sliders(a) : diagonal_sliders(a);
    if ((rays.ray_mask[square][direction] & sliders) == 0)
        return 0;
    const int t = first_on_ray(square, direction, occupied[WHITE] | occupied[BLACK]);
    return (sliders & square_bit(t)) != 0;
}

// The square's own content is not looked at: it may hold anything, also the defender's king.
// with_king tells whether the attacker's king counts; all is the occupancy the sliders' rays
// stop at.
static int attacked(int square, int defender, int with_king, uint64_t all) {
    const int a = opponent(defender);
    const uint64_t theirs = occupied[a];

    // 1. Pawns: a White pawn attacks from the squares south-west and south-east of the
    // square (+7, +9), a Black one from the north-west and north-east (-9, -7).
    const uint64_t target = square_bit(square);
    const uint64_t pawns_from = a == WHITE
                                    ? (step<7>(target) & ~FILE_H) | (step<9>(target) & ~FILE_A)
                                    : (step<-9>(target) & ~FILE_H) | (step<-7>(target) & ~FILE_A);
    if ((pawns_from & theirs & kind_squares[PAWN]) != 0)
        return 1;

    // 2. Knights, 3. the king on a neighbouring square.
    if ((rays.knight_mask[square] & theirs & kind_squares[KNIGHT]) != 0)
        return 1;
    if (with_king && (rays.king_mask[square] & theirs & kind_squares[KING]) != 0)
        return 1;

    // 4. Queens and rooks along the lines, queens and bishops along the diagonals; the rays of
    // a kind are passed over together when no such slider stands on any of them.
    const uint64_t line = line_sliders(a);
    if ((rays.reach_mask[ROOK][square] & line) != 0 &&
        (slider_on<DIR_W>(square, all, line) || slider_on<DIR_E>(square, all, line) ||
         slider_on<DIR_N>(square, all, line) || slider_on<DIR_S>(square, all, line)))
        return 1;
    const uint64_t diagonal = diagonal_sliders(a);
    if ((rays.reach_mask[BISHOP][square] & diagonal) != 0 &&
        (slider_on<DIR_NW>(square, all, diagonal) || slider_on<DIR_NE>(square, all, diagonal) ||
         slider_on<DIR_SE>(square, all, diagonal) || slider_on<DIR_SW>(square, all, diagonal)))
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
