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

// The middlegame king term for the king on s: the wing bonus, plus placement and pawn shelter
// scaled down with the enemy's pieces.
int king_shelter(int s) {
    int color = board_color[s];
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
    // 32-bit product, truncating division; |v| < 200, so the product stays far inside 32 bits.
    int scaled = v * piece_material[opponent(color)] / FULL_ARMY;
    return wing_bonus(s, color) + scaled;
}

// The attack count of one neighbour q of the king of colour m. The defence matters only on an
// attacked square, so it is tested only there.
static int neighbour_count(int q, int m, int front) {
    if (!is_attacked(q, m))
        return front && board_color[q] != m ? 1 : 0;
    int defended = is_attacked_except_king(q, opponent(m));
    if (!front)
        return defended ? 1 : 2;
    int count = board_color[q] != m ? 3 : (board_kind[q] == PAWN ? 1 : 2);
    return count + (defended ? 0 : 1);
}

// Adds to the enemy's accumulator the bonus for its attack on the king of colour m.
static void score_king_zone(int m) {
    int k = king_square[m];
    int count = king_zone_base[m == WHITE ? k : mirror(k)];
    int front_row = row_of(k) + (m == WHITE ? -1 : 1);
    for (int row_step = -1; row_step <= 1; row_step++) {
        for (int file_step = -1; file_step <= 1; file_step++) {
            int row = row_of(k) + row_step;
            int file = file_of(k) + file_step;
            if ((row_step == 0 && file_step == 0) || row < 0 || row > 7 || file < 0 || file > 7)
                continue;
            count += neighbour_count(file + 8 * row, m, row == front_row);
        }
    }
    int enemy = opponent(m);
    eval_score[enemy] += table_entry(king_attack_weight, count);
    if (is_attacked(k, m))
        eval_score[enemy] += CHECK_BONUS;
}

// The attack on each king whose enemy still has a queen: White's king first, then Black's.
void king_attack() {
    if (piece_count[BLACK][QUEEN] > 0)
        score_king_zone(WHITE);
    if (piece_count[WHITE][QUEEN] > 0)
        score_king_zone(BLACK);
}
