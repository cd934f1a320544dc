// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The evaluation driver: the phase, the early exits, the cache and the terms in their fixed order.

#include "eval/eval.h"
#include "resources/resources.h"

// Both sides' piece and pawn material, 0 and up; written first thing by every evaluate and read
// by the terms (phase tests, the passed pawns' king-distance term).
PER_THREAD int total_material;
// Per-colour accumulators of the evaluation in progress, in centipawns. evaluate starts them at
// the side's material; every term adds into them in place. Between evaluations they mean nothing.
PER_THREAD int eval_score[2];
// Per colour, by file + 1: the row of that colour's rearmost pawn (White: largest row, 0 = none;
// Black: smallest row, 7 = none). Entries 0 and 9 stand for the files beyond the a- and h-files
// and always read "none". Rebuilt by build_pawn_rows when the pawn memo works out a new entry.
PER_THREAD int rear_pawn_row[2][10];
// Per colour and kind: the squares of that colour's men of that kind, bit = square as in
// occupied. Rebuilt by build_kind_masks before the terms of a full evaluation.
PER_THREAD uint64_t kind_mask[2][6];

// The squares of the a-file; shifted left by f, those of file f.
constexpr uint64_t FILE_A_SQUARES = 0x0101010101010101;

// The kind masks of both colours.
void build_kind_masks() {
    uint64_t by_kind[KING + 1];
    squares_by_kind(by_kind);
    for (int kind = PAWN; kind <= KING; kind++) {
        kind_mask[WHITE][kind] = by_kind[kind] & occupied[WHITE];
        kind_mask[BLACK][kind] = by_kind[kind] & occupied[BLACK];
    }
}

void build_pawn_rows() {
    build_kind_masks();
    const uint64_t white = kind_mask[WHITE][PAWN];
    const uint64_t black = kind_mask[BLACK][PAWN];
    rear_pawn_row[WHITE][0] = rear_pawn_row[WHITE][9] = no_pawn_row(WHITE);
    rear_pawn_row[BLACK][0] = rear_pawn_row[BLACK][9] = no_pawn_row(BLACK);
    for (int file = 0; file < 8; file++) {
        uint64_t squares = FILE_A_SQUARES << file;
        // The highest white pawn square and the lowest black one. The square added, a8 (the
        // lowest of all) for White and h1 (the highest) for Black, holds no pawn of that colour
        // and is found only on a file without one, where it gives row 0 or 7, "none".
        rear_pawn_row[WHITE][file + 1] = (63 ^ __builtin_clzll((white & squares) | 1)) >> 3;
        rear_pawn_row[BLACK][file + 1] = __builtin_ctzll((black & squares) | square_bit(63)) >> 3;
    }
}

// 1 when the material left is a recognised draw. Only positions without pawns and queens are
// ever drawn by these rules; any other position answers 0.
int recognize_draw() {
    const int *w = piece_count[WHITE];
    const int *b = piece_count[BLACK];
    if (w[PAWN] + b[PAWN] + w[QUEEN] + b[QUEEN] != 0)
        return 0;
    int w_minors = w[KNIGHT] + w[BISHOP];
    int b_minors = b[KNIGHT] + b[BISHOP];
    if (w[ROOK] == 1 && b[ROOK] == 1)
        return w_minors <= 1 && b_minors <= 1;
    if (w[ROOK] == 1 && b[ROOK] == 0)
        return w_minors == 0 && b_minors == 2;
    if (w[ROOK] == 0 && b[ROOK] == 1)
        return b_minors == 0 && w_minors == 2;
    if (w[ROOK] != 0 || b[ROOK] != 0)
        return 0;
    if (w[BISHOP] == 0 && b[BISHOP] == 0)
        return w[KNIGHT] <= 2 && b[KNIGHT] <= 2;
    int bishop_gap = w[BISHOP] - b[BISHOP];
    return w[KNIGHT] == 0 && b[KNIGHT] == 0 && bishop_gap <= 1 && bishop_gap >= -1;
}

// Starts both accumulators at their side's material.
static void start_scores() {
    for (int color = BLACK; color <= WHITE; color++)
        eval_score[color] = piece_material[color] + pawn_material[color];
}

// The accumulators' difference from the side to move's view.
static int score_for_side_to_move() {
    return eval_score[side_to_move] - eval_score[opponent(side_to_move)];
}

// Non-king pieces of both sides, pawns included.
static int men_on_board() {
    int count = 0;
    for (int color = BLACK; color <= WHITE; color++)
        for (int kind = PAWN; kind <= QUEEN; kind++)
            count += piece_count[color][kind];
    return count;
}

// 1 when each side has one bishop and nothing else but pawns, at most six pawns in all, and the
// two bishops stand on squares of different colours.
static int opposite_bishops() {
    for (int color = BLACK; color <= WHITE; color++) {
        const int *count = piece_count[color];
        if (count[BISHOP] != 1 || count[KNIGHT] != 0 || count[ROOK] != 0 || count[QUEEN] != 0)
            return 0;
    }
    if (piece_count[WHITE][PAWN] + piece_count[BLACK][PAWN] > 6)
        return 0;
    int bishop_colors[2] = {-1, -1};
    for (int square = 0; square < 64; square++)
        if (board_kind[square] == BISHOP)
            bishop_colors[board_color[square]] = square_color(square);
    return bishop_colors[WHITE] != bishop_colors[BLACK];
}

// The score of an opposite-bishops ending, drawn towards 0 as the pawns go: p pawns keep p/6 of
// it, truncated toward zero.
static int opposite_bishops_scale(int score) {
    return score * (piece_count[WHITE][PAWN] + piece_count[BLACK][PAWN]) / 6;
}

// Result and store: the accumulated score goes into the cache and back to the caller.
static int finish_evaluation() {
    int score = score_for_side_to_move();
    eval_cache_store(score);
    return score;
}

int evaluate_middlegame_terms(int white, int black) {
    eval_score[WHITE] = white;
    eval_score[BLACK] = black;
    // M3. cache
    int cached = eval_cache_probe();
    if (cached != NO_EVAL)
        return cached;
    // M4 to M10. the terms
    build_kind_masks();
    SideAttacks maps[2];
    eval_pieces_middle(maps);
    blocked_centre_pawns();
    whole_board_terms(MIDDLEGAME);
    king_attack(maps);
    return finish_evaluation();
}

// The library's answer for the current position as a score counted from the search's root: a
// win or a loss moves by the plies from the root to this position, so that the root sees the
// plies from itself to the mate; a draw and any other answer stand as they are.
static int bitbase_score(int answer) {
    if (answer >= BITBASE_DISTANCE_LOW && answer <= BITBASE_WIN)
        return answer - search_ply;
    if (answer <= -BITBASE_DISTANCE_LOW && answer >= -BITBASE_WIN)
        return answer + search_ply;
    return answer;
}

int evaluate_endgame() {
    // E1. bitbase: its answer, counted from the root, stands and is not cached
    if (bitbase_available && men_on_board() <= 2) {
        int answer = probe_bitbase();
        if (answer != BITBASE_NO_ANSWER)
            return bitbase_score(answer);
    }
    // E2. recognised draws
    if (recognize_draw())
        return 0;
    // E3. cache
    int cached = eval_cache_probe();
    if (cached != NO_EVAL)
        return cached;
    // E4 to E6. material, pawn rows, pieces
    start_scores();
    build_kind_masks();
    eval_pieces_end();
    // E7. opposite-coloured bishops: returned at once, not cached
    if (opposite_bishops())
        return opposite_bishops_scale(score_for_side_to_move());
    // E8 to E10. the whole-board terms
    whole_board_terms(ENDGAME);
    return finish_evaluation();
}
