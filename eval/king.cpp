// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// King safety (middlegame): the king's placement and pawn shelter, and the attack on the squares
// around a king when the other side still has a queen.

#include "eval/eval.h"

// clang-format off
// King placement in the middlegame, White's view, rank 8 first; Black reads the mirror.
static const int pst_king_middle[64] = {
   -55,-55,-89,-89,-89,-89,-55,-55, // 8
   -34,-34,-55,-55,-55,-55,-34,-34, // 7
   -21,-21,-34,-34,-34,-34,-21,-21, // 6
   -13,-13,-21,-21,-21,-21,-13,-13, // 5
    -8, -8,-13,-13,-13,-13, -8, -8, // 4
    -5, -5, -8, -8, -8, -8, -5, -5, // 3
    -3, -3, -5, -5, -5, -5, -3, -3, // 2
     2, 10,  4,  0,  0,  7, 10,  2, // 1
};

// Starting count of the attack on a king by its square, White's view; Black reads the mirror.
static const int king_zone_base[64] = {
     4,  4,  4,  4,  4,  4,  4,  4, // 8
     4,  4,  4,  4,  4,  4,  4,  4, // 7
     4,  4,  4,  4,  4,  4,  4,  4, // 6
     4,  4,  4,  4,  4,  4,  4,  4, // 5
     4,  4,  4,  4,  4,  4,  4,  4, // 4
     4,  3,  3,  3,  3,  3,  3,  4, // 3
     2,  1,  1,  1,  1,  1,  1,  2, // 2
     2,  0,  0,  0,  0,  0,  0,  2, // 1
};

// Bonus of the attacking side by the attack count (the count reaches at most 26).
static const int king_attack_weight[32] = {
      0,   1,   2,   4,  15,  30,  50,  60,  73,  85, 100, 125, 150, 175, 200, 225,
    250, 275, 300, 325, 350, 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 600};
// clang-format on

// Bonus of a king that has gone to a wing whose corner is free of own pieces and rooks.
constexpr int WING_BONUS = 30;
// piece_material of two knights, two bishops, two rooks and a queen: the full enemy army at
// which the king's placement and shelter count in full.
constexpr int FULL_ARMY = 3220;
// Bonus of the attacking side when the king is in check.
constexpr int CHECK_BONUS = 50;

// The shelter and storm value of one file for a king of this colour. Entries of rear_pawn_row
// are read as White sees them: Black's rows are turned upside down, which maps Black's "no pawn"
// value 7 onto White's 0.
static int file_shelter(int color, int file) {
    int own = rear_pawn_row[color][file + 1];
    int enemy = rear_pawn_row[opponent(color)][file + 1];
    if (color == BLACK) {
        own = 7 - own;
        enemy = 7 - enemy;
    }
    int shelter = own == 6 ? 0 : own == 5 ? -10 : own == 0 ? -25 : -20;
    int storm = enemy == 7 ? -15 : enemy == 5 ? -10 : enemy == 4 ? -5 : 0;
    return shelter + storm;
}

// 30 when the king is on a wing and that wing's corner holds neither an own piece nor a rook.
static int wing_bonus(int s, int color) {
    int file = file_of(s);
    if (file >= 3 && file <= 4)
        return 0;
    int corner_file = file <= 2 ? 0 : 7;
    int corner = color == WHITE ? square_of(corner_file, 1) : square_of(corner_file, 8);
    if (board_color[corner] == color || board_kind[corner] == ROOK)
        return 0;
    return WING_BONUS;
}

// The king's placement and pawn shelter before the scaling, for the king of this colour on s:
// it depends on the pawns and the king square only.
int king_shelter_base(int color, int s) {
    int file = file_of(s);
    int v = pst_king_middle[color == WHITE ? s : mirror(s)];
    if (file <= 2) {
        v += file_shelter(color, 0) + file_shelter(color, 1) + file_shelter(color, 2) / 2;
    } else if (file >= 5) {
        v += file_shelter(color, 7) + file_shelter(color, 6) + file_shelter(color, 5) / 2;
    } else {
        for (int f = file - 1; f <= file + 1; f++)
            if (rear_pawn_row[WHITE][f + 1] == no_pawn_row(WHITE) &&
                rear_pawn_row[BLACK][f + 1] == no_pawn_row(BLACK))
                v -= 10;
    }
    return v;
}

int king_shelter_from(int s, int base) {
    int color = board_color[s];
    // 32-bit product, truncating division; |base| < 200, so the product stays far inside 32 bits.
    int scaled = base * piece_material[opponent(color)] / FULL_ARMY;
    return wing_bonus(s, color) + scaled;
}

int king_shelter(int s) { return king_shelter_from(s, king_shelter_base(board_color[s], s)); }

// A mask of neighbours of k, turned round so that the 3 x 3 block centred on k comes to lie on
// the bits 0-2, 8-10 and 16-18: k - 9 goes to bit 0, and every neighbour, also on the board's
// edges, lands inside the block.
static uint64_t block_of(uint64_t mask, int k) {
    const int turn = (k - 9) & 63;
    return (mask >> turn) | (mask << ((64 - turn) & 63));
}

// Adds to the enemy's accumulator the bonus for its attack on the king of colour m. enemy holds
// the squares the enemy attacks with all its pieces, own those m's pieces other than the king
// attack. Each neighbour q of the king counts:
//   q not attacked: 1 on the row in front of the king when q holds no piece of m, else 0;
//   q attacked: 1, plus 1 when own does not defend q, plus, in front of the king, 1 when q
//   holds no pawn of m and 1 more when it holds no piece of m at all (3, 2 or 1 with the
//   defence's 1 on top).
// The front squares without a piece of m count 1 whether attacked or not, which leaves four
// sets of neighbours to count. Turned into k's block, they fit side by side into one mask (bits
// 0-5, 8-13 and 16-21 for the first two, the same 24 bits higher for the others), and one count
// of squares gives their sum.
static void score_king_zone(int m, uint64_t enemy, const SideAttacks &own) {
    const int k = king_square[m];
    const uint64_t around = rays.king_mask[k];
    const uint64_t row = uint64_t{0xff} << (8 * row_of(k));
    const uint64_t front = around & (m == WHITE ? row >> 8 : row << 8);
    const uint64_t hit = around & enemy;
    const uint64_t sets = block_of(front & ~occupied[m], k) | block_of(hit, k) << 3 |
                          block_of(hit & ~own.attacks, k) << 24 |
                          block_of(hit & front & ~own.pawns, k) << 27;
    const int count = king_zone_base[m == WHITE ? k : mirror(k)] + square_count(sets);
    const int other = opponent(m);
    eval_score[other] += table_entry(king_attack_weight, count);
    if ((enemy & square_bit(k)) != 0)
        eval_score[other] += CHECK_BONUS;
}

// The attack on each king whose enemy still has a queen: White's king first, then Black's.
void king_attack(const SideAttacks (&maps)[2]) {
    const int white_king = piece_count[BLACK][QUEEN] > 0;
    const int black_king = piece_count[WHITE][QUEEN] > 0;
    if (!white_king && !black_king)
        return;
    if (white_king)
        score_king_zone(WHITE, maps[BLACK].attacks | rays.king_mask[king_square[BLACK]],
                        maps[WHITE]);
    if (black_king)
        score_king_zone(BLACK, maps[WHITE].attacks | rays.king_mask[king_square[WHITE]],
                        maps[BLACK]);
}
