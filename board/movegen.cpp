// Move generation. Both generators are pseudo-legal (make_move decides legality) and score
// each move as it is written, a non-promotion move by order_score from the search's history
// and killer tables. The order of generation is the tie-break of the move picker, so
// it is fixed: squares 0..63, per piece the offsets in the order below, then castling, then en
// passant.
#include "board/board.h"

// [from][to] counters, raised by the node depth when a move scores above alpha. Zeroed at
// the start of every search; they only grow within a search. Written by the search's ordering.
int history_table[64][64];
// Per ply: the last two quiet moves that cut off, newest in killer1. Only from and to are read.
// Written by the search's ordering, like mate_killer.
Move killer1[MAX_PLY];
Move killer2[MAX_PLY];
// Per ply: the last move that cut off with a mate score.
Move mate_killer[MAX_PLY];

// The scores order_score gives.
constexpr int SCORE_CAPTURE = 1000000;
constexpr int SCORE_MATE_KILLER = 1500000;
constexpr int BONUS_KILLER1 = 300000;
constexpr int BONUS_KILLER1_BACK = 200000;
constexpr int BONUS_KILLER2 = 100000;
constexpr int BONUS_KILLER2_BACK = 50000;

static bool matches(const Move &m, int from, int to) { return m.from == from && m.to == to; }

int order_score(int from, int to) {
    if (board_color[to] != EMPTY)
        return SCORE_CAPTURE + 100 * board_kind[to] - board_kind[from];
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return history_table[from][to];
    int score = history_table[from][to];
    if (matches(mate_killer[ply], from, to))
        score = SCORE_MATE_KILLER;
    if (matches(killer1[ply], from, to))
        score += BONUS_KILLER1;
    if (ply >= 2 && matches(killer1[ply - 2], from, to))
        score += BONUS_KILLER1_BACK;
    if (matches(killer2[ply], from, to))
        score += BONUS_KILLER2;
    if (ply >= 2 && matches(killer2[ply - 2], from, to))
        score += BONUS_KILLER2_BACK;
    return score;
}

// Scores of the promotions; a non-promotion move is scored by order_score.
constexpr int SCORE_PROMO_Q_CAPTURE = 1000075;
constexpr int SCORE_PROMO_Q_QUIET = 1000050;
constexpr int SCORE_PROMO_R = 30000;
constexpr int SCORE_PROMO_B = 20000;
constexpr int SCORE_PROMO_N = 40000;

namespace {

// A caller's list being filled. It never grows past MAX_MOVES: further moves, reachable only
// from absurd setups, are dropped.
struct Writer {
    Move *list;
    int count;
    bool captures_only;

    void add(int from, int to, int type, int score) {
        if (count < MAX_MOVES)
            list[count++] = Move{from, to, type, score};
    }

    // Non-promotion move: order_score, except that the capture generator gives 0 to a move
    // onto an empty square (en passant).
    void add_scored(int from, int to, int type) {
        int score = captures_only && board_color[to] == EMPTY ? 0 : order_score(from, to);
        add(from, to, type, score);
    }

    // A pawn single step or capture: promotions onto the last rank (all four, or the queen
    // alone for the capture generator), else one ordinary move.
    void add_pawn(int from, int to) {
        if (row_of(to) != 0 && row_of(to) != 7) {
            add_scored(from, to, MOVE_NORMAL);
            return;
        }
        add(from, to, MOVE_PROMO_Q,
            board_color[to] != EMPTY ? SCORE_PROMO_Q_CAPTURE : SCORE_PROMO_Q_QUIET);
        if (captures_only)
            return;
        add(from, to, MOVE_PROMO_R, SCORE_PROMO_R);
        add(from, to, MOVE_PROMO_B, SCORE_PROMO_B);
        add(from, to, MOVE_PROMO_N, SCORE_PROMO_N);
    }

    // A target that is not own: every one in the full generator, enemy ones only in the
    // capture generator.
    void add_target(int from, int to, int side) {
        int color = board_color[to];
        if (color == side)
            return;
        if (captures_only && color == EMPTY)
            return;
        add_scored(from, to, MOVE_NORMAL);
    }
};

// One slide along a ray: the full generator adds every target up to and including the first
// occupied square when it is an enemy; the capture generator adds only that enemy.
void slide(Writer &w, int from, int direction, int side) {
    const int8_t *ray = rays.ray[from][direction];
    const int length = rays.ray_length[from][direction];
    for (int i = 0; i < length; i++) {
        int s = ray[i];
        int color = board_color[s];
        if (color == EMPTY) {
            if (!w.captures_only)
                w.add_scored(from, s, MOVE_NORMAL);
            continue;
        }
        if (color != side)
            w.add_scored(from, s, MOVE_NORMAL);
        return;
    }
}

// The slides of the directions first..last for the capture generator: the first occupied square
// of each ray, when it holds an enemy.
void capture_slides(Writer &w, int from, int first, int last, int side) {
    const uint64_t men = occupied[WHITE] | occupied[BLACK];
    for (int direction = first; direction <= last; direction++) {
        int blocker = first_on_ray(from, direction, men);
        if (blocker >= 0 && board_color[blocker] != side)
            w.add_scored(from, blocker, MOVE_NORMAL);
    }
}

// All slides of one piece along the directions first..last.
void slides(Writer &w, int from, int first, int last, int side) {
    if (w.captures_only) {
        capture_slides(w, from, first, last, side);
        return;
    }
    for (int direction = first; direction <= last; direction++)
        slide(w, from, direction, side);
}

void pawn_moves(Writer &w, int s, int side) {
    const int enemy = opponent(side);
    const int f = file_of(s);
    const int push = side == WHITE ? -8 : 8;
    const int west = side == WHITE ? -9 : 7; // the capture towards the a-file
    const int east = side == WHITE ? -7 : 9; // the capture towards the h-file
    const int ahead = s + push;
    if (ahead < 0 || ahead >= 64)
        return; // only reachable from a setup with a pawn on its last rank
    const bool on_seventh = side == WHITE ? s <= 15 : s >= 48;
    if (w.captures_only && on_seventh && board_color[ahead] == EMPTY)
        w.add_pawn(s, ahead);
    if (f != 0 && board_color[s + west] == enemy)
        w.add_pawn(s, s + west);
    if (f != 7 && board_color[s + east] == enemy)
        w.add_pawn(s, s + east);
    if (w.captures_only || board_color[ahead] != EMPTY)
        return;
    w.add_pawn(s, ahead);
    const int start_row = side == WHITE ? 6 : 1;
    if (row_of(s) == start_row && board_color[ahead + push] == EMPTY)
        w.add_scored(s, ahead + push, MOVE_DOUBLE);
}

// Per piece the targets in a fixed order: knight jumps -6 -10 -15 -17 6 10 15 17, bishop
// diagonals -9 -7 9 7, rook lines -1 1 -8 8, a queen's diagonals before its lines, king steps
// -1 1 -8 8 -9 -7 7 9 (the orders of the ray tables).
void piece_moves(Writer &w, int s, int side) {
    switch (board_kind[s]) {
    case PAWN:
        pawn_moves(w, s, side);
        break;
    case KNIGHT:
        if (w.captures_only && (rays.knight_mask[s] & occupied[opponent(side)]) == 0)
            break;
        for (int i = 0; i < rays.knight_targets[s]; i++)
            w.add_target(s, rays.knight_target[s][i], side);
        break;
    case BISHOP:
        slides(w, s, DIR_NW, DIR_SW, side);
        break;
    case ROOK:
        slides(w, s, DIR_W, DIR_S, side);
        break;
    case QUEEN:
        slides(w, s, DIR_NW, DIR_S, side);
        break;
    case KING:
        for (int i = 0; i < rays.king_targets[s]; i++)
            w.add_target(s, rays.king_target[s][i], side);
        break;
    default:
        break;
    }
}

// Castling is offered on the rights alone; make_move tests the squares.
void castle_moves(Writer &w, int side) {
    if (side == WHITE) {
        if (castle_rights & CASTLE_WK)
            w.add_scored(60, 62, MOVE_CASTLE);
        if (castle_rights & CASTLE_WQ)
            w.add_scored(60, 58, MOVE_CASTLE);
    } else {
        if (castle_rights & CASTLE_BK)
            w.add_scored(4, 6, MOVE_CASTLE);
        if (castle_rights & CASTLE_BQ)
            w.add_scored(4, 2, MOVE_CASTLE);
    }
}

// The pawns of the side that stand beside the pawn that just pushed, the one towards the
// a-file first.
void ep_moves(Writer &w, int side) {
    const int e = ep_square;
    if (e < 0 || e >= 64)
        return;
    const int f = file_of(e);
    const int west = side == WHITE ? e + 7 : e - 9;
    const int east = side == WHITE ? e + 9 : e - 7;
    if (f != 0 && west >= 0 && west < 64 && board_color[west] == side && board_kind[west] == PAWN)
        w.add_scored(west, e, MOVE_EP);
    if (f != 7 && east >= 0 && east < 64 && board_color[east] == side && board_kind[east] == PAWN)
        w.add_scored(east, e, MOVE_EP);
}

int generate(int side, Move *list, bool captures_only) {
    Writer w{list, 0, captures_only};
    for (uint64_t pieces = occupied[side]; pieces != 0; pieces &= pieces - 1)
        piece_moves(w, lowest_square(pieces), side);
    if (!captures_only)
        castle_moves(w, side);
    ep_moves(w, side);
    return w.count;
}

} // namespace

int generate_moves(int side, Move *list) { return generate(side, list, false); }

int generate_captures(int side, Move *list) { return generate(side, list, true); }
