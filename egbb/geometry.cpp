// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Board geometry of the bitbase component: attack tables, lines between squares, rays, the
// board's symmetries and the attack tests on a position of a few men.
#include "egbb/egbb.h"

namespace egbb {

// Fills the lookup tables once, through init_egbb, and then answers attack questions by reading
// them. Squares are numbered rank * 8 + file, so a1 is 0 and h8 is 63. A check test runs from
// in_check through is_attacked, which asks attacks_square about the men of the attacking colour
// against one occupancy mask. init_egbb has to come first: the globals start as zero, and with
// zero tables no man would attack anything.
uint64_t king_attacks[64];
uint64_t knight_attacks[64];
uint64_t pawn_attacks[2][64];
// Holds the squares strictly between two squares of a common line. It is zero for neighbours but
// also for pairs on no common line, so zero means a clear path only when rook_line or bishop_line
// is set too.
uint64_t between[64][64];
uint8_t rook_line[64][64];
uint8_t bishop_line[64][64];
// Only the first ray_length entries of a ray are filled; the rest stay 0, which is also a real
// square, so loops must stop at ray_length.
int8_t ray_square[64][8][7];
int8_t ray_length[64][8];
int8_t symmetric_square[8][64];

// File and rank steps of the eight directions, rook directions first.
static const int DIRECTION_FILE[8] = {1, -1, 0, 0, 1, 1, -1, -1};
static const int DIRECTION_RANK[8] = {0, 0, 1, -1, 1, -1, 1, -1};

static int on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The set of squares one step away by each of the given steps.
static uint64_t step_targets(int square, const int (*steps)[2], int count) {
    uint64_t targets = 0;
    for (int i = 0; i < count; i++) {
        int file = file_of(square) + steps[i][0];
        int rank = rank_of(square) + steps[i][1];
        // File and rank are tested apart so that no step wraps round the edge: from h1 (7) the
        // knight step {1, 2} gives file 8 and is dropped, where 7 + 17 = 24 would land on a4.
        if (on_board(file, rank))
            targets |= bit(rank * 8 + file);
    }
    return targets;
}

static void init_steps() {
    static const int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                         {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                           {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int WHITE_PAWN_STEPS[2][2] = {{-1, 1}, {1, 1}};
    static const int BLACK_PAWN_STEPS[2][2] = {{-1, -1}, {1, -1}};
    for (int square = 0; square < 64; square++) {
        king_attacks[square] = step_targets(square, KING_STEPS, 8);
        knight_attacks[square] = step_targets(square, KNIGHT_STEPS, 8);
        pawn_attacks[WHITE][square] = step_targets(square, WHITE_PAWN_STEPS, 2);
        pawn_attacks[BLACK][square] = step_targets(square, BLACK_PAWN_STEPS, 2);
    }
}

// Walks every ray once: each square met gets its line flag and the squares passed so far.
static void init_rays() {
    for (int square = 0; square < 64; square++) {
        for (int direction = 0; direction < 8; direction++) {
            int file = file_of(square) + DIRECTION_FILE[direction];
            int rank = rank_of(square) + DIRECTION_RANK[direction];
            uint64_t passed = 0;
            int length = 0;
            while (on_board(file, rank)) {
                int target = rank * 8 + file;
                ray_square[square][direction][length++] = static_cast<int8_t>(target);
                // Stored before the target joins the mask, which keeps the target out. From a1
                // along the rank, target 3 gets bits 1 and 2, the value 6.
                between[square][target] = passed;
                if (direction < 4)
                    rook_line[square][target] = 1;
                else
                    bishop_line[square][target] = 1;
                passed |= bit(target);
                file += DIRECTION_FILE[direction];
                rank += DIRECTION_RANK[direction];
            }
            ray_length[square][direction] = static_cast<int8_t>(length);
        }
    }
}

static void init_symmetries() {
    for (int symmetry = 0; symmetry < 8; symmetry++) {
        for (int square = 0; square < 64; square++) {
            int image = square;
            // The swap of file and rank must come before the mirrorings, as another order gives
            // other images. Symmetry 5 takes b1 (1) to a2 (8) and then to h2 (15).
            if (symmetry & 4)
                image = (file_of(image) << 3) | rank_of(image);
            if (symmetry & 1)
                image ^= 7;
            if (symmetry & 2)
                image ^= 56;
            symmetric_square[symmetry][square] = static_cast<int8_t>(image);
        }
    }
}

void init_egbb() {
    static int initialised = 0;
    if (initialised)
        return;
    init_steps();
    init_rays();
    init_symmetries();
    init_ending_registry();
    initialised = 1;
}

uint64_t occupied_squares(const Position &pos) {
    uint64_t occupied = 0;
    for (int i = 0; i < pos.count; i++)
        occupied |= bit(pos.square[i]);
    return occupied;
}

// The colour matters for pawns alone. Neither the attacker nor a man on the target square blocks
// the line, since between leaves out both ends.
int attacks_square(int kind, int color, int from, int to, uint64_t occupied) {
    switch (kind) {
    case KING:
        return (king_attacks[from] & bit(to)) != 0;
    case KNIGHT:
        return (knight_attacks[from] & bit(to)) != 0;
    case PAWN:
        return (pawn_attacks[color][from] & bit(to)) != 0;
    case BISHOP:
        return bishop_line[from][to] && (between[from][to] & occupied) == 0;
    case ROOK:
        return rook_line[from][to] && (between[from][to] & occupied) == 0;
    case QUEEN:
        return (rook_line[from][to] || bishop_line[from][to]) &&
               (between[from][to] & occupied) == 0;
    default:
        return 0;
    }
}

int is_attacked(const Position &pos, int square, int by_color) {
    uint64_t occupied = occupied_squares(pos);
    for (int i = 0; i < pos.count; i++) {
        if (pos.color[i] == by_color &&
            attacks_square(pos.kind[i], pos.color[i], pos.square[i], square, occupied))
            return 1;
    }
    return 0;
}

int in_check(const Position &pos, int color) {
    // Relies on the white king being man 0 and the black king man 1.
    return is_attacked(pos, pos.square[color == WHITE ? 0 : 1], 1 - color);
}

} // namespace egbb
