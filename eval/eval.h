// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The static evaluation: driver, cache and terms. Scores are centipawns from the side to
// move's point of view.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int PHASE_LIMIT = 2500;
constexpr int LAZY_MARGIN = 150;
constexpr int NO_EVAL = -9999;
constexpr int MIDDLEGAME = 0;
constexpr int ENDGAME = 1;

struct EvalCacheEntry {
    uint64_t key;
    int32_t score;
    int32_t unused;
};

extern PER_THREAD EvalCacheEntry *eval_cache;
extern PER_THREAD uint32_t eval_cache_entries;
extern PER_THREAD int total_material;
extern PER_THREAD int eval_score[2];
extern PER_THREAD int rear_pawn_row[2][10];
extern PER_THREAD uint64_t kind_mask[2][6];

// The rear_pawn_row value meaning "no pawn of this colour on the file".
inline int no_pawn_row(int color) { return color == WHITE ? 0 : 7; }

// Tables are written from White's view; Black reads them at the mirrored square (mirror).
// table[index] with the index held inside the table, so that no count can read past its end.
template <int N> inline int table_entry(const int (&table)[N], int index) {
    return table[index < 0 ? 0 : (index >= N ? N - 1 : index)];
}

// ---- Driver (eval/evaluate.cpp) ----
// The middlegame evaluation past its lazy exit (the cache, then the terms), and the endgame
// evaluation; white and black are the colours' material, piece and pawn.
int evaluate_middlegame_terms(int white, int black);
int evaluate_endgame();
// The static score of the current position from the side to move's view. alpha and beta serve
// only the middlegame's lazy exit, taken here at the caller: material alone far enough outside
// the window gives beta above it, alpha below it. The side's sign is applied without a branch,
// and both tests end in one.
inline int evaluate(int alpha, int beta) {
    const int white = piece_material[WHITE] + pawn_material[WHITE];
    const int black = piece_material[BLACK] + pawn_material[BLACK];
    total_material = white + black;
    if (total_material <= PHASE_LIMIT)
        return evaluate_endgame();
    // M1, M2. lazy exit
    static_assert(WHITE == 1 && BLACK == 0, "the colours' numbers");
    // 0 with White to move, -1 with Black
    const int black_to_move = side_to_move - WHITE;
    const int material = ((white - black) ^ black_to_move) - black_to_move;
    const bool above = material - LAZY_MARGIN >= beta;
    const bool below = alpha >= material + LAZY_MARGIN;
    if (above | below)
        return above ? beta : alpha;
    return evaluate_middlegame_terms(white, black);
}
int recognize_draw();
// kind_mask from the board; build_pawn_rows builds it and rear_pawn_row from it.
void build_kind_masks();
void build_pawn_rows();

// ---- Cache (eval/eval_cache.cpp) ----
// Replaces the block by a zero-filled one of entries slots from table_allocator. 1, or 0 when
// the block cannot be had (the cache is then missing).
int allocate_eval_cache(uint32_t entries);
// Zero-fills the block, if there is one.
void clear_eval_cache();
// Releases the block; the cache is then missing (null, 0 entries).
void free_eval_cache();
// The stored score on a hit, NO_EVAL on a miss.
int eval_cache_probe();
// The slot index of a key in a cache of entries slots (more than 0): the key's remainder by
// entries, which for a power of two is the key's low bits.
uint32_t eval_cache_index_by_division(uint64_t key, uint32_t entries);
inline uint32_t eval_cache_index(uint64_t key, uint32_t entries) {
    if ((entries & (entries - 1)) == 0)
        return static_cast<uint32_t>(key) & (entries - 1);
    return eval_cache_index_by_division(key, entries);
}
// Starts loading the current position's slot into the processor's cache; changes nothing.
inline void eval_cache_prefetch() {
    if (eval_cache != nullptr && eval_cache_entries != 0)
        __builtin_prefetch(&eval_cache[eval_cache_index(position_key, eval_cache_entries)]);
}
void eval_cache_store(int score);

// ---- Pieces (eval/pieces.cpp) ----
// The piece loops read kind_mask: build_kind_masks comes first. Each adds the pawns' placement
// and structure of pawn_scores too; the middlegame loop scales pawn_scores' king shelter bases.
// The middlegame loop also gives each colour's attack map (as side_attacks gives it), which its
// mobility counts walk.
void eval_pieces_middle(SideAttacks (&maps)[2]);
void eval_pieces_end();
int knight_mobility(int s);
int bishop_mobility(int s);
int rook_mobility(int s);
int queen_mobility(int s);
// The piece-square values of the colour's pawns, summed.
int pawn_placement(int color);
// 1 when no enemy pawn on a file beside s can still advance to attack a knight of this colour
// there.
int outpost_safe(int s, int color);

// ---- Pawns (eval/pawns.cpp) ----
int pawn_structure_term(int s, int phase);
// The sum of pawn_structure_term over the pawns of one colour, worked out from the pawn masks of
// kind_mask for all of them at once.
int pawn_structure(int color, int phase);
// Both colours' pawn_structure for the phase, pawn_placement and, in the middlegame,
// king_shelter_base of their king (0 in the endgame), by colour; each far inside 16 bits.
struct PawnScores {
    int16_t score[2];
    int16_t placement[2];
    int16_t shelter[2];
};
// The PawnScores of the position, remembered by everything they depend on (the pawn masks of
// kind_mask, the king squares, the phase and whether total_material is below PHASE_LIMIT).
// The answer stays as it is until the next call.
const PawnScores &pawn_scores(int phase);
void blocked_centre_pawns();

// ---- King (eval/king.cpp) ----
// The middlegame king term for the king on s: the wing bonus, plus placement and pawn shelter
// scaled down with the enemy's pieces. king_shelter_base is the unscaled placement and shelter
// (read from rear_pawn_row), king_shelter_from the term for a given base.
int king_shelter(int s);
int king_shelter_base(int color, int s);
int king_shelter_from(int s, int base);
// maps: the colours' attack maps of side_attacks.
void king_attack(const SideAttacks (&maps)[2]);

// ---- Material (eval/material.cpp) ----
void bishop_pair(int side, int phase);
void trapped_bishops();
void trapped_knights();
void material_balance(int phase);
// All of these for the phase: both colours' bishop_pair, trapped_bishops, trapped_knights and
// material_balance.
void whole_board_terms(int phase);
