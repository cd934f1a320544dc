// Attack detection: looks outward from the target square along knight jumps, lines and
// diagonals; it never generates the attacker's moves.
#include "board/board.h"

// Walks from square by step while stay_on(next) holds; 1 when the first occupied square holds
// an attacker of one of the two kinds, or (adjacent square only) of near_kind.
template <typename StaysOn>
static int line_attack(int square, int step, int attacker, int far_kind1, int far_kind2,
                       int near_kind, StaysOn stays_on) {
    int t = square + step;
    if (!stays_on(t))
        return 0;
    if (board_color[t] != EMPTY)
        return board_color[t] == attacker &&
               (board_kind[t] == far_kind1 || board_kind[t] == far_kind2 ||
                board_kind[t] == near_kind);
    for (t += step; stays_on(t); t += step) {
        if (board_color[t] != EMPTY)
            return board_color[t] == attacker &&
                   (board_kind[t] == far_kind1 || board_kind[t] == far_kind2);
    }
    return 0;
}

// The square's own content is not looked at: it may hold anything, also the defender's king.
// king_kind is KING when the attacker's king counts, EMPTY (which no occupied square holds)
// when it does not.
static int attacked(int square, int defender, int king_kind) {
    const int a = opponent(defender);
    const int r = row_of(square);
    const int f = file_of(square);

    // 1. Knights; on the board is decided by row and file, not by index.
    if (f > 0 && r >= 2 && holds(square - 17, KNIGHT, a))
        return 1;
    if (f < 7 && r >= 2 && holds(square - 15, KNIGHT, a))
        return 1;
    if (f > 1 && r >= 1 && holds(square - 10, KNIGHT, a))
        return 1;
    if (f < 6 && r >= 1 && holds(square - 6, KNIGHT, a))
        return 1;
    if (f > 1 && r <= 6 && holds(square + 6, KNIGHT, a))
        return 1;
    if (f < 6 && r <= 6 && holds(square + 10, KNIGHT, a))
        return 1;
    if (f > 0 && r <= 5 && holds(square + 15, KNIGHT, a))
        return 1;
    if (f < 7 && r <= 5 && holds(square + 17, KNIGHT, a))
        return 1;

    // 2. Lines: a king (when it counts), queen or rook next to the square, a queen or rook further
    // along.
    const int row_start = square - f;
    const int row_end = row_start + 7;
    if (line_attack(square, 8, a, QUEEN, ROOK, king_kind, [](int t) { return t < 64; }))
        return 1;
    if (line_attack(square, -1, a, QUEEN, ROOK, king_kind, [=](int t) { return t >= row_start; }))
        return 1;
    if (line_attack(square, 1, a, QUEEN, ROOK, king_kind, [=](int t) { return t <= row_end; }))
        return 1;
    if (line_attack(square, -8, a, QUEEN, ROOK, king_kind, [](int t) { return t >= 0; }))
        return 1;

    // 3. Diagonals: a king, queen or bishop next to the square, a queen or bishop further
    // along. A pawn attacks from the adjacent square it captures from: White pawns from the
    // southern diagonals (+9, +7), Black pawns from the northern ones (-9, -7).
    auto not_file_0 = [](int t) { return t >= 0 && t < 64 && file_of(t) != 0; };
    auto not_file_7 = [](int t) { return t >= 0 && t < 64 && file_of(t) != 7; };
    if (line_attack(square, 9, a, QUEEN, BISHOP, king_kind, not_file_0) ||
        (a == WHITE && not_file_0(square + 9) && holds(square + 9, PAWN, a)))
        return 1;
    if (line_attack(square, 7, a, QUEEN, BISHOP, king_kind, not_file_7) ||
        (a == WHITE && not_file_7(square + 7) && holds(square + 7, PAWN, a)))
        return 1;
    if (line_attack(square, -9, a, QUEEN, BISHOP, king_kind, not_file_7) ||
        (a == BLACK && not_file_7(square - 9) && holds(square - 9, PAWN, a)))
        return 1;
    if (line_attack(square, -7, a, QUEEN, BISHOP, king_kind, not_file_0) ||
        (a == BLACK && not_file_0(square - 7) && holds(square - 7, PAWN, a)))
        return 1;
    return 0;
}

int is_attacked(int square, int defender) { return attacked(square, defender, KING); }

int is_attacked_except_king(int square, int defender) { return attacked(square, defender, EMPTY); }

int in_check(int side) {
    if (side == WHITE)
        return is_attacked(king_square[WHITE], WHITE);
    return is_attacked(king_square[BLACK], BLACK);
}
