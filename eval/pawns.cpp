// Pawn structure: doubled, isolated, backward, passed and side-by-side pawns, and the centre
// pawns blocked on their home squares. Recomputed on every full evaluation (no pawn cache).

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
static const int pawn_tropism[9] = {0, 2, 1, 1, 0, 0, 0, 0, 0};
// clang-format on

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
