// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Whole-board terms: the bishop pair, trapped bishops and knights, and the corrections for a
// material lead, a minor-piece majority and a queen against none.

#include "eval/eval.h"

// Bonus of two bishops by the number of pawns of both sides, 0 to 16.
static const int bishop_pair_bonus[17] = {60, 60, 60, 60, 60, 55, 55, 50, 50,
                                          45, 45, 40, 40, 40, 40, 40, 40};

// Extra bonus of the pair when the opponent has no bishop, and more when no knight either.
constexpr int PAIR_NO_BISHOP_BONUS = 20;
constexpr int PAIR_NO_MINOR_BONUS = 10;
// piece_material of two bishops alone and of two knights alone.
constexpr int TWO_BISHOPS = 640;
constexpr int TWO_KNIGHTS = 630;

void bishop_pair(int side, int phase) {
    int other = opponent(side);
    if (piece_count[side][BISHOP] != 2)
        return;
    if (phase == ENDGAME && piece_material[side] == TWO_BISHOPS &&
        piece_material[other] == TWO_KNIGHTS)
        return;
    int pawns = piece_count[WHITE][PAWN] + piece_count[BLACK][PAWN];
    eval_score[side] += table_entry(bishop_pair_bonus, pawns);
    if (piece_count[other][BISHOP] == 0) {
        eval_score[side] += PAIR_NO_BISHOP_BONUS;
        if (piece_count[other][KNIGHT] == 0)
            eval_score[side] += PAIR_NO_MINOR_BONUS;
    }
}

// A piece shut in on the enemy side: the piece's colour, its square (and for bishops the second
// square looked at when the first holds no such bishop), the two enemy pawns that must both be
// there (or, with either_pawn, one of them suffices) and the penalty.
struct TrapPattern {
    int color;
    int square;
    int second_square; // NO_SQUARE when there is none
    int pawn_a;
    int pawn_b;
    int either_pawn;
    int penalty;
};

// The square of a name such as "a2".
static constexpr int sq(const char *name) { return square_of(name[0] - 'a', name[1] - '0'); }

static constexpr TrapPattern trapped_bishop_patterns[4] = {
    {BLACK, sq("a2"), sq("b1"), sq("b3"), sq("c2"), 0, 160},
    {BLACK, sq("h2"), sq("g1"), sq("g3"), sq("f2"), 0, 160},
    {WHITE, sq("a7"), sq("b8"), sq("b6"), sq("c7"), 0, 160},
    {WHITE, sq("h7"), sq("g8"), sq("g6"), sq("f7"), 0, 160},
};

static constexpr TrapPattern trapped_knight_patterns[8] = {
    {BLACK, sq("a2"), NO_SQUARE, sq("b2"), sq("c3"), 0, 120},
    {BLACK, sq("h2"), NO_SQUARE, sq("g2"), sq("f3"), 0, 120},
    {WHITE, sq("a7"), NO_SQUARE, sq("b7"), sq("c6"), 0, 120},
    {WHITE, sq("h7"), NO_SQUARE, sq("g7"), sq("f6"), 0, 120},
    {BLACK, sq("a1"), NO_SQUARE, sq("a2"), sq("c2"), 1, 60},
    {BLACK, sq("h1"), NO_SQUARE, sq("h2"), sq("f2"), 1, 60},
    {WHITE, sq("a8"), NO_SQUARE, sq("a7"), sq("c7"), 1, 60},
    {WHITE, sq("h8"), NO_SQUARE, sq("h7"), sq("f7"), 1, 60},
};

// The squares on which the patterns look for their piece.
template <int N> static constexpr uint64_t trap_squares(const TrapPattern (&patterns)[N]) {
    uint64_t squares = 0;
    for (const TrapPattern &trap : patterns) {
        squares |= uint64_t{1} << trap.square;
        if (trap.second_square != NO_SQUARE)
            squares |= uint64_t{1} << trap.second_square;
    }
    return squares;
}

// Subtracts the penalty of every pattern that matches; a pattern costs at most once. SQUARES
// are the patterns' trap_squares: without a piece of the kind on any of them, none can match.
template <uint64_t SQUARES, int N>
static void apply_traps(const TrapPattern (&patterns)[N], int kind) {
    if ((kind_squares[kind] & SQUARES) == 0)
        return;
    for (const TrapPattern &trap : patterns) {
        int enemy = opponent(trap.color);
        int placed =
            holds(trap.square, kind, trap.color) ||
            (trap.second_square != NO_SQUARE && holds(trap.second_square, kind, trap.color));
        if (!placed)
            continue;
        int pawn_a = holds(trap.pawn_a, PAWN, enemy);
        int pawn_b = holds(trap.pawn_b, PAWN, enemy);
        if (trap.either_pawn ? (pawn_a || pawn_b) : (pawn_a && pawn_b))
            eval_score[trap.color] -= trap.penalty;
    }
}

void trapped_bishops() {
    apply_traps<trap_squares(trapped_bishop_patterns)>(trapped_bishop_patterns, BISHOP);
}
void trapped_knights() {
    apply_traps<trap_squares(trapped_knight_patterns)>(trapped_knight_patterns, KNIGHT);
}

// Adds points (a negative number for a penalty) to the colour's accumulator.
static void award(int color, int points) { eval_score[color] += points; }

static void material_balance_middle(int d, int m) {
    if (d >= 500)
        award(WHITE, 200);
    else if (d <= -500)
        award(BLACK, 200);
    else if (d >= 315)
        award(WHITE, 100);
    else if (d <= -315)
        award(BLACK, 100);
    else if (d >= 180)
        award(WHITE, 25);
    else if (d <= -180)
        award(BLACK, 25);
    else if (m >= 3)
        award(WHITE, 75);
    else if (m <= -3)
        award(BLACK, 75);
    else if (m == 2)
        award(WHITE, 50);
    else if (m == -2)
        award(BLACK, 50);
}

static void material_balance_end(int d, int m) {
    if (d >= 315)
        award(WHITE, 50);
    else if (d <= -315)
        award(BLACK, 50);
    else if (d >= 180)
        award(WHITE, -25); // in the ending an exchange up costs the side ahead
    else if (d <= -180)
        award(BLACK, -25);
    else if (m >= 3)
        award(WHITE, 25);
    else if (m <= -3)
        award(BLACK, 25);
}

static void balance_terms(int phase) {
    int d = piece_material[WHITE] - piece_material[BLACK];
    int m = piece_count[WHITE][KNIGHT] + piece_count[WHITE][BISHOP] - piece_count[BLACK][KNIGHT] -
            piece_count[BLACK][BISHOP];
    if (phase == MIDDLEGAME)
        material_balance_middle(d, m);
    else
        material_balance_end(d, m);
    int queen_bonus = phase == MIDDLEGAME ? 75 : 25;
    int white_queens = piece_count[WHITE][QUEEN];
    int black_queens = piece_count[BLACK][QUEEN];
    if (white_queens > 0 && black_queens == 0)
        award(WHITE, queen_bonus);
    else if (black_queens > 0 && white_queens == 0)
        award(BLACK, queen_bonus);
}

void material_balance(int phase) { balance_terms(phase); }

void whole_board_terms(int phase) {
    bishop_pair(WHITE, phase);
    bishop_pair(BLACK, phase);
    trapped_bishops();
    trapped_knights();
    balance_terms(phase);
}
