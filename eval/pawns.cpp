// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Pawn structure: doubled, isolated, backward, passed and side-by-side pawns, and the centre
// pawns blocked on their home squares. The structure scores of a full evaluation are
// remembered by the pawns, the kings and what else they depend on.

#include "eval/eval.h"

// Tables from White's view, rank 8 first; Black reads them at the mirrored square. Pawns never
// stand on ranks 1 and 8, whose entries are 0.
// clang-format off
static const int doubled_penalty[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
     8,  8,  8, 10, 10,  8,  8,  8, // 7
     8,  8,  8, 10, 10,  8,  8,  8, // 6
     8,  8,  8, 10, 10,  8,  8,  8, // 5
     8,  8,  8, 10, 10,  8,  8,  8, // 4
     8,  8,  8, 10, 10,  8,  8,  8, // 3
     8,  8,  8, 10, 10,  8,  8,  8, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

static const int isolated_penalty[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
    16, 16, 16, 20, 20, 16, 16, 16, // 7
    16, 16, 16, 20, 20, 16, 16, 16, // 6
    16, 16, 16, 20, 20, 16, 16, 16, // 5
    16, 16, 16, 20, 20, 16, 16, 16, // 4
    16, 16, 16, 20, 20, 16, 16, 16, // 3
    16, 16, 16, 20, 20, 16, 16, 16, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

static const int backward_penalty[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
     8, 10, 12, 16, 16, 12, 10,  8, // 7
     8, 10, 12, 16, 16, 12, 10,  8, // 6
     8, 10, 12, 16, 16, 12, 10,  8, // 5
     8, 10, 12, 16, 16, 12, 10,  8, // 4
     8, 10, 12, 16, 16, 12, 10,  8, // 3
     8, 10, 12, 16, 16, 12, 10,  8, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

static const int passed_bonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0, // 8
    120, 120, 120, 120, 120, 120, 120, 120, // 7
     90,  90,  90,  90,  90,  90,  90,  90, // 6
     50,  50,  50,  50,  50,  50,  50,  50, // 5
     30,  30,  30,  30,  30,  30,  30,  30, // 4
     10,  10,  10,  10,  10,  10,  10,  10, // 3
     10,  10,  10,  10,  10,  10,  10,  10, // 2
      0,   0,   0,   0,   0,   0,   0,   0, // 1
};

static const int duo_bonus[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
    10, 10, 10, 10, 10, 10, 10, 10, // 7
     6,  6,  6,  6,  6,  6,  6,  6, // 6
     3,  3,  3,  3,  3,  3,  3,  3, // 5
     2,  2,  2,  2,  2,  2,  2,  2, // 4
     2,  2,  2,  2,  2,  2,  2,  2, // 3
     2,  2,  2,  2,  2,  2,  2,  2, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

// Closeness of a pawn to the enemy king (middlegame), by king distance 0 to 8.
constexpr int pawn_tropism[9] = {0, 2, 1, 1, 0, 0, 0, 0, 0};
// clang-format on
static_assert(pawn_tropism[4] == 0 && pawn_tropism[5] == 0 && pawn_tropism[6] == 0 &&
                  pawn_tropism[7] == 0 && pawn_tropism[8] == 0,
              "pawn_structure visits only the pawns within three steps of the enemy king");

// Extra bonus of a passed pawn that has a friendly pawn on a file beside it.
constexpr int PASSED_SUPPORTED_BONUS = 20;
// Penalty for a d- or e-pawn still on its home square, and for one whose advance is blocked.
constexpr int CENTRE_HOME_PENALTY = 10;
constexpr int CENTRE_BLOCKED_PENALTY = 20;

// A row, or a rear_pawn_row entry, as White sees the board: Black's rows are turned upside
// down. This maps Black's "no pawn" value 7 onto White's 0, so one set of comparisons, written
// for White, serves both colours.
static int relative_row(int color, int row) { return color == WHITE ? row : 7 - row; }

// The structure score of the pawn on s, in the form of the given phase.
int pawn_structure_term(int s, int phase) {
    int color = board_color[s];
    int other = opponent(color);
    int t = color == WHITE ? s : mirror(s);
    int row = row_of(t);
    int file = file_of(s);
    // Entries by rear_pawn_row index: file is the file on the left, file + 1 the pawn's own,
    // file + 2 the one on the right. Larger relative rows are nearer the pawn's first rank.
    auto own = [color](int index) { return relative_row(color, rear_pawn_row[color][index]); };
    auto enemy = [color, other](int index) {
        return relative_row(color, rear_pawn_row[other][index]);
    };
    int score = 0;
    if (own(file + 1) > row)
        score -= doubled_penalty[t];
    int isolated = own(file) == 0 && own(file + 2) == 0;
    if (isolated)
        score -= isolated_penalty[t];
    else if (own(file) < row && own(file + 2) < row)
        score -= backward_penalty[t];
    if (enemy(file) >= row && enemy(file + 1) >= row && enemy(file + 2) >= row) {
        score += passed_bonus[t];
        if (!isolated)
            score += PASSED_SUPPORTED_BONUS;
        if (total_material < PHASE_LIMIT) {
            int enemy_king = square_distance[s][king_square[other]];
            int own_king = square_distance[s][king_square[color]];
            score += 2 * (enemy_king - own_king);
        }
    }
    if (!isolated && own(file) == own(file + 1))
        score += duo_bonus[t];
    if (phase == MIDDLEGAME) {
        if (t == square_of(3, 2) || t == square_of(4, 2))
            score -= CENTRE_HOME_PENALTY;
        score += table_entry(pawn_tropism, square_distance[s][king_square[other]]);
    }
    return score;
}

namespace {

constexpr uint64_t FILE_A_SQUARES = 0x0101010101010101;
constexpr uint64_t FILE_H_SQUARES = FILE_A_SQUARES << 7;

// A mask moved one file towards the h-file or the a-file, squares leaving the board dropped.
uint64_t towards_h(uint64_t mask) { return (mask << 1) & ~FILE_A_SQUARES; }
uint64_t towards_a(uint64_t mask) { return (mask >> 1) & ~FILE_H_SQUARES; }
// A mask together with every square above its squares on their files (towards rank 8), or
// below them (towards rank 1).
uint64_t up_the_files(uint64_t mask) {
    mask |= mask >> 8;
    mask |= mask >> 16;
    return mask | mask >> 32;
}
uint64_t down_the_files(uint64_t mask) {
    mask |= mask << 8;
    mask |= mask << 16;
    return mask | mask << 32;
}
// The files a mask touches as one byte, bit f for file f; and all squares of such a byte's files.
uint64_t files_touched(uint64_t mask) {
    mask |= mask >> 32;
    mask |= mask >> 16;
    return (mask | mask >> 8) & 0xff;
}
uint64_t squares_of_files(uint64_t files) { return files * FILE_A_SQUARES; }

// For every square, the squares at most three king steps away.
struct NearSquares {
    uint64_t within_three[64];
};

constexpr NearSquares build_near_squares() {
    NearSquares near{};
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            int rows = (a >> 3) - (b >> 3);
            int files = (a & 7) - (b & 7);
            rows = rows < 0 ? -rows : rows;
            files = files < 0 ? -files : files;
            int distance = rows > files ? rows : files;
            if (distance <= 3)
                near.within_three[a] |= uint64_t{1} << b;
        }
    }
    return near;
}

constexpr NearSquares near_squares = build_near_squares();

} // namespace

// The same rules as pawn_structure_term, on masks seen from the colour's side: Black's masks
// turned upside down (the byte swap puts square s at mirror(s)), so that every mask bit is the
// table square t of its pawn and "in front" always means towards row 0. A rear_pawn_row
// comparison of pawn_structure_term becomes the question whether some pawn of a file stands in
// front of, level with or behind a square.
int pawn_structure(int color, int phase) {
    int other = opponent(color);
    uint64_t own = kind_mask[color][PAWN];
    uint64_t enemy = kind_mask[other][PAWN];
    int own_king = king_square[color];
    int enemy_king = king_square[other];
    if (color == BLACK) {
        own = __builtin_bswap64(own);
        enemy = __builtin_bswap64(enemy);
        own_king = mirror(own_king);
        enemy_king = mirror(enemy_king);
    }
    // Squares in front of an own pawn: a pawn there has another one behind it.
    uint64_t in_front = up_the_files(own >> 8);
    uint64_t doubled = own & in_front;
    uint64_t own_files = files_touched(own);
    uint64_t beside_own_files = squares_of_files(((own_files << 1) | (own_files >> 1)) & 0xff);
    uint64_t isolated = own & ~beside_own_files;
    // A pawn is backward when neither neighbouring file has an own pawn level with it or behind
    // it: the squares level with or in front of an own pawn, moved one file either way.
    uint64_t level_or_in_front = own | in_front;
    uint64_t backward =
        own & beside_own_files & ~(towards_h(level_or_in_front) | towards_a(level_or_in_front));
    // The squares in front of an enemy pawn as it moves (towards row 7): an own pawn there, or on
    // a file beside it, has that enemy pawn ahead of it and is not passed.
    uint64_t enemy_path = down_the_files(enemy << 8);
    uint64_t passed = own & ~(enemy_path | towards_h(enemy_path) | towards_a(enemy_path));
    // The rearmost pawn of each file; the pawns of a file whose rearmost pawn stands level with
    // the rearmost pawn of the file on its left (towards the a-file) get the duo bonus.
    uint64_t rear = own & ~doubled;
    uint64_t duo = own & squares_of_files(files_touched(rear & towards_h(rear)));

    int score = 0;
    for (uint64_t men = doubled; men != 0; men &= men - 1)
        score -= doubled_penalty[lowest_square(men)];
    for (uint64_t men = isolated; men != 0; men &= men - 1)
        score -= isolated_penalty[lowest_square(men)];
    for (uint64_t men = backward; men != 0; men &= men - 1)
        score -= backward_penalty[lowest_square(men)];
    for (uint64_t men = passed; men != 0; men &= men - 1) {
        int t = lowest_square(men);
        score += passed_bonus[t];
        if ((isolated & square_bit(t)) == 0)
            score += PASSED_SUPPORTED_BONUS;
        if (total_material < PHASE_LIMIT)
            score += 2 * (square_distance[t][enemy_king] - square_distance[t][own_king]);
    }
    for (uint64_t men = duo; men != 0; men &= men - 1)
        score += duo_bonus[lowest_square(men)];
    if (phase == MIDDLEGAME) {
        constexpr uint64_t D2 = uint64_t{1} << square_of(3, 2), E2 = uint64_t{1} << square_of(4, 2);
        score -= CENTRE_HOME_PENALTY * square_count(own & (D2 | E2));
        for (uint64_t men = own & near_squares.within_three[enemy_king]; men != 0; men &= men - 1)
            score += pawn_tropism[square_distance[lowest_square(men)][enemy_king]];
    }
    return score;
}

namespace {

// One remembered PawnScores. The entry holds everything the scores depend on, so it answers only
// for exactly that: both colours' pawns, and in inputs the king squares, the phase, whether the
// passed pawns' king distances count and a bit telling a written entry from an empty one.
struct PawnMemoEntry {
    uint64_t pawns[2];
    uint32_t inputs;
    PawnScores scores;
};

constexpr int PAWN_MEMO_BITS = 12;
constexpr uint32_t PAWN_MEMO_WRITTEN = 1u << 14;

} // namespace

static_assert(sizeof(PawnMemoEntry) == 32, "the pawn memo keeps 32-byte entries");

// The memo of pawn_scores, by a hash of its inputs; a slot keeps the last answer written to it.
// Its entries start empty and are never stale, as each holds all its inputs.
static PER_THREAD PawnMemoEntry pawn_memo[1 << PAWN_MEMO_BITS];

static uint32_t pawn_memo_inputs(int phase) {
    return PAWN_MEMO_WRITTEN | static_cast<uint32_t>(phase) << 13 |
           static_cast<uint32_t>(total_material < PHASE_LIMIT) << 12 |
           static_cast<uint32_t>(king_square[WHITE] << 6 | king_square[BLACK]);
}

static PawnMemoEntry &pawn_memo_slot(uint64_t white, uint64_t black, uint32_t inputs) {
    const uint64_t mixed = (white ^ (black >> 5 | black << 59) ^ inputs) * 0x9e3779b97f4a7c15;
    return pawn_memo[mixed >> (64 - PAWN_MEMO_BITS)];
}

// The PawnScores worked out afresh; the shelter bases read rear_pawn_row, built here.
static PawnScores pawn_scores_afresh(int phase) {
    PawnScores scores{};
    if (phase == MIDDLEGAME)
        build_pawn_rows();
    for (int color = BLACK; color <= WHITE; color++) {
        scores.score[color] = static_cast<int16_t>(pawn_structure(color, phase));
        scores.placement[color] = static_cast<int16_t>(pawn_placement(color));
        if (phase == MIDDLEGAME)
            scores.shelter[color] =
                static_cast<int16_t>(king_shelter_base(color, king_square[color]));
    }
    return scores;
}

const PawnScores &pawn_scores(int phase) {
    const uint64_t white = kind_mask[WHITE][PAWN];
    const uint64_t black = kind_mask[BLACK][PAWN];
    const uint32_t inputs = pawn_memo_inputs(phase);
    PawnMemoEntry &entry = pawn_memo_slot(white, black, inputs);
    if (entry.inputs == inputs && entry.pawns[WHITE] == white && entry.pawns[BLACK] == black) {
#if QUILLET_BOARD_CHECKS
        const PawnScores fresh = pawn_scores_afresh(phase);
        for (int color = BLACK; color <= WHITE; color++)
            if (entry.scores.score[color] != fresh.score[color] ||
                entry.scores.placement[color] != fresh.placement[color] ||
                entry.scores.shelter[color] != fresh.shelter[color])
                board_check_failed(__FILE__, __LINE__);
#endif
        return entry.scores;
    }
    entry.pawns[WHITE] = white;
    entry.pawns[BLACK] = black;
    entry.inputs = inputs;
    entry.scores = pawn_scores_afresh(phase);
    return entry.scores;
}

// The d- and e-pawns on their home squares with the square in front of them occupied.
void blocked_centre_pawns() {
    for (int color = BLACK; color <= WHITE; color++) {
        int forward = color == WHITE ? -8 : 8;
        for (int file = 3; file <= 4; file++) {
            int home = color == WHITE ? square_of(file, 2) : square_of(file, 7);
            if (board_kind[home] == PAWN && board_color[home] == color &&
                board_color[home + forward] != EMPTY)
                eval_score[color] -= CENTRE_BLOCKED_PENALTY;
        }
    }
}
