// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Move generation. Both generators are pseudo-legal (make_move decides legality) and score
// each move as it is written, a non-promotion move by order_score from the search's history
// and killer tables. The order of generation is the tie-break of the move picker, so
// it is fixed: squares 0..63, per piece the offsets in the order below, then castling, then en
// passant.
#include "board/board.h"

// [from][to] counters, raised by the node depth when a move scores above alpha. Zeroed at
// the start of every search; they only grow within a search. Written by the search's ordering.
PER_THREAD int history_table[64][64];
// Per ply: the last two quiet moves that cut off, newest in killer1. Only from and to are read.
// Written by the search's ordering, like mate_killer.
PER_THREAD Move killer1[MAX_PLY];
PER_THREAD Move killer2[MAX_PLY];
// Per ply: the last move that cut off with a mate score.
PER_THREAD Move mate_killer[MAX_PLY];

// The scores order_score gives.
constexpr int SCORE_CAPTURE = 1000000;
constexpr int SCORE_MATE_KILLER = 1500000;
constexpr int BONUS_KILLER1 = 300000;
constexpr int BONUS_KILLER1_BACK = 200000;
constexpr int BONUS_KILLER2 = 100000;
constexpr int BONUS_KILLER2_BACK = 50000;

static bool matches(const Move &m, int from, int to) { return m.from == from && m.to == to; }

// The score of a capture: the most valuable victim first, among equal victims the least
// valuable attacker.
static int capture_score(int to, int attacker) {
    return SCORE_CAPTURE + 100 * board_kind[to] - attacker;
}

int order_score(int from, int to) {
    if (board_color[to] != EMPTY)
        return capture_score(to, board_kind[from]);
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

// A mask of the destination squares of the killer moves order_score looks at for the current
// search_ply (0 when it looks at none). A quiet move onto a square outside it matches no killer,
// so its order_score is its history counter alone.
uint64_t killer_targets() {
    const int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return 0;
    // Only the bit of a square is wanted; a destination outside the board just sets some bit.
    auto bit = [](const Move &m) { return uint64_t{1} << (m.to & 63); };
    uint64_t targets = bit(mate_killer[ply]) | bit(killer1[ply]) | bit(killer2[ply]);
    if (ply >= 2)
        targets |= bit(killer1[ply - 2]) | bit(killer2[ply - 2]);
    return targets;
}

// The squares of the rank a side's pawns promote from (the 7th for White, the 2nd for Black).
constexpr uint64_t WHITE_SEVENTH = uint64_t{0xff} << 8;
constexpr uint64_t BLACK_SEVENTH = uint64_t{0xff} << 48;
constexpr uint64_t FILE_A = 0x0101010101010101;
constexpr uint64_t FILE_H = FILE_A << 7;

// Whether a ray direction runs towards higher squares (its first square is the lowest bit).
constexpr bool runs_up(int direction) {
    return direction == DIR_SE || direction == DIR_SW || direction == DIR_E || direction == DIR_S;
}

// A caller's list being filled by the generator of the side SIDE (WHITE or BLACK), all moves or
// (CAPTURES) the capture generator's. It never grows past MAX_MOVES: further moves, reachable
// only from absurd setups, are dropped.
template <int SIDE, bool CAPTURES> struct Writer {
    static constexpr int ENEMY = 1 - SIDE;
    // Pawn steps of the side: the push and the captures towards the a-file and the h-file.
    static constexpr int PUSH = SIDE == WHITE ? -8 : 8;
    static constexpr int WEST = SIDE == WHITE ? -9 : 7;
    static constexpr int EAST = SIDE == WHITE ? -7 : 9;

    Move *list;
    int count;
    uint64_t men;            // both sides' occupancy
    uint64_t enemies;        // the opponent's occupancy
    uint64_t killer_squares; // killer_targets(), for the full generator
    // The full generator's pawn sets, found for all pawns at once: the pawns that take towards
    // the a-file and towards the h-file, that step ahead, and that also step twice.
    uint64_t pawn_west, pawn_east, pawn_step, pawn_double;

    void add(int from, int to, int type, int score) {
        if (count < MAX_MOVES)
            list[count++] = Move{from, to, type, score};
    }

    // order_score of a move onto an empty square.
    int quiet_score(int from, int to) const {
        if ((killer_squares >> to) & 1)
            return order_score(from, to);
        return history_table[from][to];
    }

    void add_quiet(int from, int to, int type) { add(from, to, type, quiet_score(from, to)); }
    // A capture by a man of the kind attacker.
    void add_capture(int from, int to, int attacker) {
        add(from, to, MOVE_NORMAL, capture_score(to, attacker));
    }

    // A pawn single step or capture: promotions onto the last rank (all four, or the queen
    // alone for the capture generator), else one ordinary move.
    void add_pawn(int from, int to, bool capture) {
        if (row_of(to) != 0 && row_of(to) != 7) {
            if (capture)
                add_capture(from, to, PAWN);
            else
                add_quiet(from, to, MOVE_NORMAL);
            return;
        }
        add(from, to, MOVE_PROMO_Q, capture ? SCORE_PROMO_Q_CAPTURE : SCORE_PROMO_Q_QUIET);
        if (CAPTURES)
            return;
        add(from, to, MOVE_PROMO_R, SCORE_PROMO_R);
        add(from, to, MOVE_PROMO_B, SCORE_PROMO_B);
        add(from, to, MOVE_PROMO_N, SCORE_PROMO_N);
    }

    // A knight or king target of the full generator: every one not own.
    void add_target(int from, int to, int kind) {
        const int color = board_color[to];
        if (color == ENEMY)
            add_capture(from, to, kind);
        else if (color == EMPTY)
            add_quiet(from, to, MOVE_NORMAL);
    }

    // Finds the full generator's pawn sets.
    void find_pawn_moves() {
        // A pawn on its last rank, only from a setup, has no moves.
        const uint64_t pawns = occupied[SIDE] & kind_squares[PAWN] &
                               ~(SIDE == WHITE ? uint64_t{0xff} : uint64_t{0xff} << 56);
        if (SIDE == WHITE) {
            pawn_west = pawns & (enemies << 9) & ~FILE_A;
            pawn_east = pawns & (enemies << 7) & ~FILE_H;
            pawn_step = pawns & ~(men << 8);
            pawn_double = pawn_step & (uint64_t{0xff} << 48) & ~(men << 16);
        } else {
            pawn_west = pawns & (enemies >> 7) & ~FILE_A;
            pawn_east = pawns & (enemies >> 9) & ~FILE_H;
            pawn_step = pawns & ~(men >> 8);
            pawn_double = pawn_step & (uint64_t{0xff} << 8) & ~(men >> 16);
        }
    }

    // A pawn's moves in the full generator: its captures, then its pushes.
    void pawn_moves(int s) {
        if ((pawn_west >> s) & 1)
            add_pawn(s, s + WEST, true);
        if ((pawn_east >> s) & 1)
            add_pawn(s, s + EAST, true);
        if (((pawn_step >> s) & 1) == 0)
            return;
        add_pawn(s, s + PUSH, false);
        if ((pawn_double >> s) & 1)
            add_quiet(s, s + 2 * PUSH, MOVE_DOUBLE);
    }

    // One slide of the full generator along a ray: every target up to and including the first
    // occupied square when it is an enemy.
    template <int DIRECTION> void slide(int from) {
        const uint64_t on_ray = rays.ray_mask[from][DIRECTION] & men;
        if (on_ray == 0) {
            const int8_t *ray = rays.ray[from][DIRECTION];
            const int length = rays.ray_length[from][DIRECTION];
            for (int i = 0; i < length; i++)
                add_quiet(from, ray[i], MOVE_NORMAL);
            return;
        }
        const int blocker =
            runs_up(DIRECTION) ? __builtin_ctzll(on_ray) : 63 - __builtin_clzll(on_ray);
        // The empty squares before the blocker: as many as the rows between them, or on a rank
        // as many as the files between them.
        const int steps = DIRECTION == DIR_W || DIRECTION == DIR_E ? blocker - from
                                                                   : row_of(blocker) - row_of(from);
        const int empty = (steps < 0 ? -steps : steps) - 1;
        const int8_t *ray = rays.ray[from][DIRECTION];
        for (int i = 0; i < empty; i++)
            add_quiet(from, ray[i], MOVE_NORMAL);
        if ((enemies >> blocker) & 1)
            add_capture(from, blocker, board_kind[from]);
    }

    void diagonals(int from) {
        slide<DIR_NW>(from);
        slide<DIR_NE>(from);
        slide<DIR_SE>(from);
        slide<DIR_SW>(from);
    }

    void lines(int from) {
        slide<DIR_W>(from);
        slide<DIR_E>(from);
        slide<DIR_N>(from);
        slide<DIR_S>(from);
    }

    // A knight's captures in the order of its jumps: those onto lower squares (-6 -10 -15 -17)
    // from the highest down, then those onto higher squares (6 10 15 17) from the lowest up.
    void knight_captures(int s, uint64_t targets) {
        for (uint64_t below = targets & (square_bit(s) - 1); below != 0;) {
            const int to = 63 - __builtin_clzll(below);
            add_capture(s, to, KNIGHT);
            below ^= square_bit(to);
        }
        for (uint64_t above = targets & ~(square_bit(s) - 1); above != 0; above &= above - 1)
            add_capture(s, lowest_square(above), KNIGHT);
    }

    // Per piece the targets in a fixed order: knight jumps -6 -10 -15 -17 6 10 15 17, bishop
    // diagonals -9 -7 9 7, rook lines -1 1 -8 8, a queen's diagonals before its lines, king
    // steps -1 1 -8 8 -9 -7 7 9 (the orders of the ray tables).
    // Pawns, the most common men, are told apart before the other kinds.
    void piece_moves(int s) {
        const int kind = board_kind[s];
        if (kind == PAWN) {
            pawn_moves(s);
            return;
        }
        switch (kind) {
        case KNIGHT:
            for (int i = 0; i < rays.knight_targets[s]; i++)
                add_target(s, rays.knight_target[s][i], KNIGHT);
            break;
        case BISHOP:
            diagonals(s);
            break;
        case ROOK:
            lines(s);
            break;
        case QUEEN:
            diagonals(s);
            lines(s);
            break;
        case KING:
            for (int i = 0; i < rays.king_targets[s]; i++)
                add_target(s, rays.king_target[s][i], KING);
            break;
        default:
            break;
        }
    }

    // Castling is offered on the rights alone; make_move tests the squares.
    void castle_moves() {
        const int rights = castle_rights;
        if (SIDE == WHITE) {
            if (rights & CASTLE_WK)
                add(60, 62, MOVE_CASTLE, order_score(60, 62));
            if (rights & CASTLE_WQ)
                add(60, 58, MOVE_CASTLE, order_score(60, 58));
        } else {
            if (rights & CASTLE_BK)
                add(4, 6, MOVE_CASTLE, order_score(4, 6));
            if (rights & CASTLE_BQ)
                add(4, 2, MOVE_CASTLE, order_score(4, 2));
        }
    }

    // The pawns of the side that stand beside the pawn that just pushed, the one towards the
    // a-file first. The capture generator scores a move onto an empty square 0, everything
    // else by order_score.
    static int ep_score(int from, int to) {
        return CAPTURES && board_color[to] == EMPTY ? 0 : order_score(from, to);
    }

    void ep_moves() {
        const int e = ep_square;
        if (e < 0 || e >= 64)
            return;
        const int f = file_of(e);
        const int west = e - EAST;
        const int east = e - WEST;
        if (f != 0 && west >= 0 && west < 64 && board_color[west] == SIDE &&
            board_kind[west] == PAWN)
            add(west, e, MOVE_EP, ep_score(west, e));
        if (f != 7 && east >= 0 && east < 64 && board_color[east] == SIDE &&
            board_kind[east] == PAWN)
            add(east, e, MOVE_EP, ep_score(east, e));
    }

    // The captures of a slider of the kind from its enemy targets, at most one on each ray, in
    // the order of the directions: the diagonals before the lines.
    void slider_captures(int from, int kind, uint64_t targets) {
        const int last = kind == BISHOP ? DIR_SW : DIR_S;
        for (int d = kind == ROOK ? DIR_W : DIR_NW; d <= last; d++) {
            const uint64_t on_ray = targets & rays.ray_mask[from][d];
            if (on_ray != 0)
                add_capture(from, lowest_square(on_ray), kind);
        }
    }

    // The king's captures of its enemy targets in the order of its steps.
    void king_captures(int from, uint64_t targets) {
        for (int i = 0; i < rays.king_targets[from]; i++)
            if ((targets >> rays.king_target[from][i]) & 1)
                add_capture(from, rays.king_target[from][i], KING);
    }

    // The capture generator: the men that take something, or push a pawn onto the last rank,
    // found for each kind at once, then visited square by square. reach keeps the enemy targets
    // of each piece found.
    int generate_captures() {
        const uint64_t own = occupied[SIDE];
        enemies = occupied[ENEMY];
        men = own | enemies;
        const uint64_t pawns = own & kind_squares[PAWN];
        // The pawns that take towards the a-file, towards the h-file, and that promote by a push.
        uint64_t west, east, promoting;
        if (SIDE == WHITE) {
            west = pawns & (enemies << 9) & ~FILE_A;
            east = pawns & (enemies << 7) & ~FILE_H;
            promoting = pawns & WHITE_SEVENTH & ~(men << 8);
        } else {
            west = pawns & (enemies >> 7) & ~FILE_A;
            east = pawns & (enemies >> 9) & ~FILE_H;
            promoting = pawns & BLACK_SEVENTH & ~(men >> 8);
        }
        uint64_t takers = west | east | promoting;
        uint64_t reach[64];
        auto keep = [&](int square, uint64_t targets) {
            reach[square] = targets;
            takers |= static_cast<uint64_t>(targets != 0) << square;
        };
        for (uint64_t left = own & kind_squares[KNIGHT]; left != 0; left &= left - 1)
            keep(lowest_square(left), rays.knight_mask[lowest_square(left)] & enemies);
        for (uint64_t left = own & kind_squares[BISHOP]; left != 0; left &= left - 1)
            keep(lowest_square(left), bishop_attacks(lowest_square(left), men) & enemies);
        for (uint64_t left = own & kind_squares[ROOK]; left != 0; left &= left - 1)
            keep(lowest_square(left), rook_attacks(lowest_square(left), men) & enemies);
        for (uint64_t left = own & kind_squares[QUEEN]; left != 0; left &= left - 1)
            keep(lowest_square(left), queen_attacks(lowest_square(left), men) & enemies);
        for (uint64_t left = own & kind_squares[KING]; left != 0; left &= left - 1)
            keep(lowest_square(left), rays.king_mask[lowest_square(left)] & enemies);
        for (; takers != 0; takers &= takers - 1) {
            const int s = lowest_square(takers);
            const int kind = board_kind[s];
            if (kind == PAWN) {
                if ((promoting >> s) & 1)
                    add_pawn(s, s + PUSH, false);
                if ((west >> s) & 1)
                    add_pawn(s, s + WEST, true);
                if ((east >> s) & 1)
                    add_pawn(s, s + EAST, true);
                continue;
            }
            // A piece with one target, the common case, needs no order of its kind.
            const uint64_t targets = reach[s];
            if ((targets & (targets - 1)) == 0)
                add_capture(s, lowest_square(targets), kind);
            else if (kind == KNIGHT)
                knight_captures(s, targets);
            else if (kind == KING)
                king_captures(s, targets);
            else
                slider_captures(s, kind, targets);
        }
        ep_moves();
        return count;
    }

    // The full generator.
    int generate_moves() {
        const uint64_t own = occupied[SIDE];
        enemies = occupied[ENEMY];
        men = own | enemies;
        killer_squares = killer_targets();
        find_pawn_moves();
        for (uint64_t pieces = own; pieces != 0; pieces &= pieces - 1)
            piece_moves(lowest_square(pieces));
        castle_moves();
        ep_moves();
        return count;
    }
};

} // namespace

int generate_moves(int side, Move *list) {
    if (side == WHITE) {
        Writer<WHITE, false> w{list, 0, 0, 0, 0, 0, 0, 0, 0};
        return w.generate_moves();
    }
    Writer<BLACK, false> w{list, 0, 0, 0, 0, 0, 0, 0, 0};
    return w.generate_moves();
}

int generate_captures(int side, Move *list) {
    if (side == WHITE) {
        Writer<WHITE, true> w{list, 0, 0, 0, 0, 0, 0, 0, 0};
        return w.generate_captures();
    }
    Writer<BLACK, true> w{list, 0, 0, 0, 0, 0, 0, 0, 0};
    return w.generate_captures();
}
