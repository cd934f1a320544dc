// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Piece placement and activity: the piece-square tables, mobility, rook files and the seventh
// rank, knight outposts, development, trapped rooks and closeness to the enemy king.

#include "eval/eval.h"

// Piece-square tables from White's view, rank 8 first (a8 .. h8 on the first line); Black reads
// them at the mirrored square.
// clang-format off
static constexpr int pst_pawn[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
     5, 10, 15, 20, 20, 15, 10,  5, // 7
     4,  8, 12, 16, 16, 12,  8,  4, // 6
     3,  6,  9, 12, 12,  9,  6,  3, // 5
     2,  4,  6,  8,  8,  6,  4,  2, // 4
     1,  2,  3,  4,  4,  3,  2,  1, // 3
     0,  0,  0, -5, -5,  0,  0,  0, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

static constexpr int pst_knight[64] = {
   -15, -9, -6, -6, -6, -6, -9,-15, // 8
   -10, -2,  0,  1,  1,  0, -2,-10, // 7
    -6,  0,  5,  6,  6,  5,  0, -6, // 6
    -6,  0,  6,  8,  8,  6,  0, -6, // 5
    -6,  0,  5,  6,  6,  5,  0, -6, // 4
    -6,  0,  4,  5,  5,  4,  0, -6, // 3
    -9, -2,  0,  1,  1,  0, -2, -9, // 2
   -15, -9, -6, -6, -6, -6, -9,-15, // 1
};

static constexpr int pst_bishop[64] = {
     0,  2,  0,  0,  0,  0,  2,  0, // 8
     0,  4,  3,  2,  2,  3,  4,  0, // 7
     2,  4,  7,  5,  5,  7,  4,  2, // 6
     2,  5,  7,  8,  8,  7,  5,  2, // 5
     2,  5,  7,  8,  8,  7,  5,  2, // 4
     2,  4,  7,  5,  5,  7,  4,  2, // 3
     0,  6,  2,  0,  0,  2,  6,  0, // 2
     2,  0, -2, -4, -4, -2,  0,  2, // 1
};

static constexpr int pst_rook[64] = {
     4,  6,  8, 10, 10,  8,  6,  4, // 8
     8, 10, 12, 14, 14, 12, 10,  8, // 7
     4,  6,  8, 10, 10,  8,  6,  6, // 6
    -1,  1,  3,  5,  5,  3,  1, -1, // 5
    -1,  1,  3,  5,  5,  3,  1, -1, // 4
    -1,  1,  3,  5,  5,  3,  1, -1, // 3
    -1,  1,  3,  5,  5,  3,  1, -1, // 2
    -1,  1,  3,  5,  5,  3,  1, -1, // 1
};

static constexpr int pst_queen[64] = {
    -2,  0,  2,  3,  3,  2,  0, -2, // 8
     2,  4,  6,  7,  7,  6,  4,  2, // 7
     2,  4,  6,  7,  7,  6,  4,  2, // 6
     1,  3,  5,  6,  6,  6,  5,  1, // 5
     1,  2,  4,  5,  5,  4,  2,  1, // 4
     0,  1,  3,  4,  4,  3,  1,  0, // 3
    -2,  0,  2,  2,  2,  2,  0, -2, // 2
    -4, -2, -2,  0,  0, -2, -2, -4, // 1
};

// The same for both colours and read at the square itself (symmetric both ways).
static const int pst_king_end[64] = {
    -5, -3, -1,  0,  0, -1, -3, -5, // 8
    -3,  5,  5,  5,  5,  5,  5, -3, // 7
    -1,  5, 10, 10, 10, 10,  5, -1, // 6
     0,  5, 10, 15, 15, 10,  5,  0, // 5
     0,  5, 10, 15, 15, 10,  5,  0, // 4
    -1,  5, 10, 10, 10, 10,  5, -1, // 3
    -3,  5,  5,  5,  5,  5,  5, -3, // 2
    -5, -3, -1,  0,  0, -1, -3, -5, // 1
};

// Outpost bonus of a knight no enemy pawn can chase away; 0 marks the squares that are no
// outposts at all.
static constexpr int knight_outpost[64] = {
     0,  0,  0,  0,  0,  0,  0,  0, // 8
     0,  0,  0,  0,  0,  0,  0,  0, // 7
     0,  0,  0,  2,  2,  0,  0,  0, // 6
     0,  0,  3,  4,  4,  3,  0,  0, // 5
     0,  0,  3,  4,  4,  3,  0,  0, // 4
     0,  0,  0,  1,  1,  0,  0,  0, // 3
     0,  0,  0,  0,  0,  0,  0,  0, // 2
     0,  0,  0,  0,  0,  0,  0,  0, // 1
};

// Mobility bonuses by the number of empty squares reached (at most 8, 13, 14 and 27).
static const int knight_mobility_bonus[9] = {-10, -4, 2, 8, 14, 18, 22, 24, 25};
static const int bishop_mobility_bonus[16] = {
    -20, -10, 0, 10, 20, 30, 38, 44, 48, 52, 54, 57, 58, 59, 60, 60};
static const int rook_mobility_middle[16] = {
    -12, -8, -4, 0, 4, 8, 11, 14, 16, 18, 19, 20, 21, 22, 23, 24};
static const int rook_mobility_end[16] = {
    -20, -12, -4, 4, 12, 20, 28, 36, 44, 50, 54, 56, 57, 58, 59, 60};
static const int queen_mobility_middle[32] = {
    -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12, 13, 14, 15, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
static const int queen_mobility_end[32] = {
    -20, -15, -10, -5, 0, 5, 10, 15, 19, 23, 27, 29, 30, 30, 30, 30,
     30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

// Closeness to the enemy king (middlegame), by king distance 0 to 8.
static const int knight_tropism[9] = {0, 2, 2, 2, 0, 0, 0, 0, 0};
static const int rook_tropism[9] = {0, 2, 2, 1, 0, 0, 0, 0, 0};
static const int queen_tropism[9] = {0, 3, 2, 2, 1, 0, 0, 0, 0};
// clang-format on

// The mobility counts and king distances read these tables directly: no count reaches past their
// ends (a knight reaches at most 8 squares, a bishop 13, a rook 14, a queen 27; two squares are
// at most 7 king steps apart).
template <int N> constexpr bool holds_entries(const int (&)[N], int largest) { return largest < N; }
static_assert(holds_entries(knight_mobility_bonus, 8) && holds_entries(bishop_mobility_bonus, 13) &&
                  holds_entries(rook_mobility_middle, 14) && holds_entries(rook_mobility_end, 14) &&
                  holds_entries(queen_mobility_middle, 27) && holds_entries(queen_mobility_end, 27),
              "a mobility table is shorter than the largest count");
static_assert(holds_entries(knight_tropism, 7) && holds_entries(rook_tropism, 7) &&
                  holds_entries(queen_tropism, 7),
              "a closeness table is shorter than the largest king distance");

// Penalty for a rook shut in by its own king, for a queen leaving before the minor pieces.
constexpr int TRAPPED_ROOK_PENALTY = 70;
constexpr int QUEEN_EARLY_PENALTY = 10;
// Penalty for a knight or bishop still on its home square (middlegame).
constexpr int MINOR_HOME_PENALTY = 5;

// The mobility counts for the occupied squares men: the empty squares a knight reaches, and
// those along a slider's rays, each ray counted up to the edge or the first occupied square.
static int knight_moves(int s, uint64_t men) { return square_count(rays.knight_mask[s] & ~men); }
static int bishop_moves(int s, uint64_t men) { return square_count(bishop_attacks(s, men) & ~men); }
static int rook_moves(int s, uint64_t men) { return square_count(rook_attacks(s, men) & ~men); }
static int queen_moves(int s, uint64_t men) { return square_count(queen_attacks(s, men) & ~men); }

static uint64_t all_men() { return occupied[WHITE] | occupied[BLACK]; }

// Squares of the a- and h-files: a pawn's capture that changes the file by one must not land
// on the far file, where the square number would have wrapped round.
constexpr uint64_t FILE_A_SQUARES = 0x0101010101010101;
constexpr uint64_t FILE_H_SQUARES = FILE_A_SQUARES << 7;

int knight_mobility(int s) { return knight_moves(s, all_men()); }
int bishop_mobility(int s) { return bishop_moves(s, all_men()); }
int rook_mobility(int s) { return rook_moves(s, all_men()); }
int queen_mobility(int s) { return queen_moves(s, all_men()); }

// Square s as White sees it: s for a white piece, its mirror for a black one.
static int table_square(int s, int color) { return color == WHITE ? s : mirror(s); }

// 1 on the piece's seventh rank (rank 7 for White, rank 2 for Black).
static int on_seventh_rank(int t) { return row_of(t) == 1; }

// 15 on an open file, 10 on a half-open one, 0 when the rook's own pawns share the file.
static int rook_file_bonus(int s, int color) {
    const uint64_t file = FILE_A_SQUARES << file_of(s);
    if ((kind_mask[color][PAWN] & file) != 0)
        return 0;
    return (kind_mask[opponent(color)][PAWN] & file) == 0 ? 15 : 10;
}

// The rook on s (table square t) blocked in on the wing by its own king.
static int rook_trapped(int t, int color) {
    int king_t = table_square(king_square[color], color);
    const int A1 = square_of(0, 1), A2 = square_of(0, 2), B1 = square_of(1, 1);
    const int C1 = square_of(2, 1), F1 = square_of(5, 1), G1 = square_of(6, 1);
    const int H1 = square_of(7, 1), H2 = square_of(7, 2);
    if ((king_t == B1 || king_t == C1) && (t == A1 || t == A2 || t == B1))
        return 1;
    if ((king_t == F1 || king_t == G1) && (t == H1 || t == H2 || t == G1))
        return 1;
    return 0;
}

// 1 when a knight or bishop of this colour still stands on one of its home squares.
template <int color> static int minor_piece_at_home() {
    constexpr int rank = color == WHITE ? 1 : 8;
    constexpr uint64_t b_file = uint64_t{1} << square_of(1, rank);
    constexpr uint64_t c_file = uint64_t{1} << square_of(2, rank);
    constexpr uint64_t f_file = uint64_t{1} << square_of(5, rank);
    constexpr uint64_t g_file = uint64_t{1} << square_of(6, rank);
    constexpr uint64_t knight_homes = b_file | g_file, bishop_homes = c_file | f_file;
    return ((kind_mask[color][KNIGHT] & knight_homes) |
            (kind_mask[color][BISHOP] & bishop_homes)) != 0;
}

// For each colour and square, the squares from which an enemy pawn could still advance to
// attack a knight of that colour there: those on the files beside it, behind it as the enemy
// pawns move (rows above it for White's knight, below it for Black's).
struct OutpostChasers {
    uint64_t squares[2][64];
};

static constexpr OutpostChasers build_outpost_chasers() {
    OutpostChasers chasers{};
    for (int s = 0; s < 64; s++) {
        for (int q = 0; q < 64; q++) {
            const int files = (q & 7) - (s & 7); // file_of and row_of, at compile time
            if (files != 1 && files != -1)
                continue;
            if (q >> 3 < s >> 3)
                chasers.squares[WHITE][s] |= uint64_t{1} << q;
            if (q >> 3 > s >> 3)
                chasers.squares[BLACK][s] |= uint64_t{1} << q;
        }
    }
    return chasers;
}

static constexpr OutpostChasers outpost_chasers = build_outpost_chasers();

int outpost_safe(int s, int color) {
    return (kind_mask[opponent(color)][PAWN] & outpost_chasers.squares[color][s]) == 0;
}

// Per colour and square, a piece's middlegame values that depend on nothing but its square: the
// piece-square value with the home-square penalty of a minor piece and the seventh-rank bonus of
// a rook, a queen or a knight off the outpost squares; and the knight's outpost bonus.
struct MiddleSquareValues {
    int knight[2][64];
    int bishop[2][64];
    int rook[2][64];
    int queen[2][64];
    int outpost[2][64];
};

static constexpr MiddleSquareValues build_middle_square_values() {
    MiddleSquareValues values{};
    for (int color = BLACK; color <= WHITE; color++) {
        for (int s = 0; s < 64; s++) {
            const int t = color == WHITE ? s : s ^ 56; // table_square, at compile time
            const int seventh = t >> 3 == 1 ? 10 : 0;
            const int file = t & 7;
            const int home_row = t >> 3 == 7;
            const int knight_home = home_row && (file == 1 || file == 6);
            const int bishop_home = home_row && (file == 2 || file == 5);
            values.knight[color][s] = pst_knight[t] - (knight_home ? MINOR_HOME_PENALTY : 0) +
                                      (knight_outpost[t] == 0 ? seventh : 0);
            values.bishop[color][s] = pst_bishop[t] - (bishop_home ? MINOR_HOME_PENALTY : 0);
            values.rook[color][s] = pst_rook[t] + seventh;
            values.queen[color][s] = pst_queen[t] + seventh;
            values.outpost[color][s] = knight_outpost[t];
        }
    }
    return values;
}

static constexpr MiddleSquareValues middle_square_values = build_middle_square_values();

// The middlegame terms of one piece on s that reaches the squares reach, whose enemy king is
// distance king steps away.
template <int color> static int knight_middle(int s, int distance, uint64_t reach, uint64_t men) {
    int score =
        middle_square_values.knight[color][s] + knight_mobility_bonus[square_count(reach & ~men)];
    const int outpost = middle_square_values.outpost[color][s];
    if (outpost != 0) {
        if (outpost_safe(s, color))
            score += outpost;
        return score + knight_tropism[distance];
    }
    // Off the outpost squares a knight takes the queen's closeness (and seventh-rank) terms.
    return score + queen_tropism[distance];
}

template <int color> static int bishop_middle(int s, uint64_t reach, uint64_t men) {
    return middle_square_values.bishop[color][s] +
           bishop_mobility_bonus[square_count(reach & ~men)];
}

template <int color> static int rook_middle(int s, int distance, uint64_t reach, uint64_t men) {
    int score =
        middle_square_values.rook[color][s] + rook_mobility_middle[square_count(reach & ~men)];
    score += rook_file_bonus(s, color);
    if (rook_trapped(table_square(s, color), color))
        score -= TRAPPED_ROOK_PENALTY;
    return score + rook_tropism[distance];
}

template <int color> static int queen_middle(int s, int distance, uint64_t reach, uint64_t men) {
    int score =
        middle_square_values.queen[color][s] + queen_mobility_middle[square_count(reach & ~men)];
    if (s != (color == WHITE ? square_of(3, 1) : square_of(3, 8)) && minor_piece_at_home<color>())
        score -= QUEEN_EARLY_PENALTY;
    return score + queen_tropism[distance];
}

// The squares of the colour's men of a kind, from the masks build_kind_masks keeps.
static uint64_t men_of(int color, int kind) { return kind_mask[color][kind]; }

// Middlegame placement and activity of the colour's pieces. Every term is a sum over the pieces,
// so the pieces are visited kind by kind. The squares each piece reaches, which its mobility
// counts, are gathered into attacks with those of the pawns: the side's map as side_attacks
// gives it.
template <int color> static int pieces_middle(SideAttacks &map, const PawnScores &scores) {
    const uint64_t men = all_men();
    const uint64_t pawns = men_of(color, PAWN);
    // A White pawn takes towards a8 (-9, -7), a Black one towards h1 (+7, +9).
    uint64_t attacks = color == WHITE
                           ? ((pawns >> 9) & ~FILE_H_SQUARES) | ((pawns >> 7) & ~FILE_A_SQUARES)
                           : ((pawns << 7) & ~FILE_H_SQUARES) | ((pawns << 9) & ~FILE_A_SQUARES);
    const int *const king_distance = square_distance[king_square[opponent(color)]];
    int score = scores.score[color] + scores.placement[color];
    for (uint64_t pieces = men_of(color, KNIGHT); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        const uint64_t reach = rays.knight_mask[s];
        attacks |= reach;
        score += knight_middle<color>(s, king_distance[s], reach, men);
    }
    for (uint64_t pieces = men_of(color, BISHOP); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        const uint64_t reach = bishop_attacks(s, men);
        attacks |= reach;
        score += bishop_middle<color>(s, reach, men);
    }
    for (uint64_t pieces = men_of(color, ROOK); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        const uint64_t reach = rook_attacks(s, men);
        attacks |= reach;
        score += rook_middle<color>(s, king_distance[s], reach, men);
    }
    for (uint64_t pieces = men_of(color, QUEEN); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        const uint64_t reach = queen_attacks(s, men);
        attacks |= reach;
        score += queen_middle<color>(s, king_distance[s], reach, men);
    }
    score += king_shelter_from(king_square[color], scores.shelter[color]);
    map = SideAttacks{attacks, pawns};
    return score;
}

// Middlegame placement and activity of every piece and the pawn structure, added to the
// colours' accumulators.
void eval_pieces_middle(SideAttacks (&maps)[2]) {
    const PawnScores &pawns = pawn_scores(MIDDLEGAME);
    eval_score[WHITE] += pieces_middle<WHITE>(maps[WHITE], pawns);
    eval_score[BLACK] += pieces_middle<BLACK>(maps[BLACK], pawns);
}

int pawn_placement(int color) {
    int score = 0;
    for (uint64_t pieces = men_of(color, PAWN); pieces != 0; pieces &= pieces - 1)
        score += pst_pawn[table_square(lowest_square(pieces), color)];
    return score;
}

template <int color> static int pieces_end(const PawnScores &scores) {
    const uint64_t men = all_men();
    int score = scores.score[color] + scores.placement[color];
    for (uint64_t pieces = men_of(color, KNIGHT); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        score += pst_knight[table_square(s, color)] + knight_mobility_bonus[knight_moves(s, men)];
    }
    for (uint64_t pieces = men_of(color, BISHOP); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        score += pst_bishop[table_square(s, color)] + bishop_mobility_bonus[bishop_moves(s, men)];
    }
    for (uint64_t pieces = men_of(color, ROOK); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        int t = table_square(s, color);
        score += pst_rook[t] + rook_mobility_end[rook_moves(s, men)] +
                 (on_seventh_rank(t) ? 20 : 0) + rook_file_bonus(s, color);
    }
    for (uint64_t pieces = men_of(color, QUEEN); pieces != 0; pieces &= pieces - 1) {
        int s = lowest_square(pieces);
        int t = table_square(s, color);
        score +=
            pst_queen[t] + queen_mobility_end[queen_moves(s, men)] + (on_seventh_rank(t) ? 10 : 0);
    }
    for (uint64_t pieces = men_of(color, KING); pieces != 0; pieces &= pieces - 1)
        score += pst_king_end[lowest_square(pieces)];
    return score;
}

// Endgame placement and activity of every piece and the pawn structure, added to the colours'
// accumulators.
void eval_pieces_end() {
    const PawnScores &pawns = pawn_scores(ENDGAME);
    eval_score[WHITE] += pieces_end<WHITE>(pawns);
    eval_score[BLACK] += pieces_end<BLACK>(pawns);
}
