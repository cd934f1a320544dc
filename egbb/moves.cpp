// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Moves and retracted moves on a position of a few men, for the generator. Positions carry
// no castling and no en-passant right; the en-passant reply to a double push is listed on
// its own by generate_en_passant.
#include "egbb/egbb.h"

namespace egbb {

// Lists the legal moves of the side to move, plays them on copies of the position, and steps back
// to the positions one quiet move earlier. Going forward, generate_moves hands each man to the
// pawn or the piece generator, and their candidates pass through add_if_legal, which plays them
// and looks for check. Going backward, generate_unmoves returns whole positions and tests no
// check, so its caller must discard illegal ones. The attack and ray tables must have been filled
// by init_egbb before the generators run.
static int pawn_step(int color) { return color == WHITE ? 8 : -8; }

// The captured man is named by its index, not by the target square, so en passant needs no special
// case. Later men slide down one place: with four men and captured = 2, man 3 becomes man 2. The
// mover is therefore updated first, while move.man is still its index. The generators never
// capture a king, so the kings stay men 0 and 1.
Position play_move(const Position &pos, const Move &move) {
    Position next = pos;
    next.square[move.man] = move.to;
    if (move.promotion >= 0)
        next.kind[move.man] = move.promotion;
    if (move.captured >= 0) {
        for (int i = move.captured; i + 1 < next.count; i++) {
            next.square[i] = next.square[i + 1];
            next.kind[i] = next.kind[i + 1];
            next.color[i] = next.color[i + 1];
        }
        next.count--;
    }
    next.side = 1 - pos.side;
    return next;
}

// The man of the other side standing on a square, or -1.
static int man_on(const Position &pos, int square) {
    // Men of both colours match, so callers test the colour themselves.
    for (int i = 0; i < pos.count; i++)
        if (pos.square[i] == square)
            return i;
    return -1;
}

// Adds the move when it leaves the mover's king unattacked.
static void add_if_legal(const Position &pos, Move move, Move *moves, int *count) {
    // Testing the position after the move covers pins, a king stepping back along a slider's line
    // and the capture of a checking man alike. The king tested is that of pos.side, because next
    // already has the other side to move.
    Position next = play_move(pos, move);
    if (!in_check(next, pos.side))
        moves[(*count)++] = move;
}

static void add_pawn_move(const Position &pos, int man, int to, int captured, Move *moves,
                          int *count) {
    Move move = {man, to, -1, captured, 0};
    int last_rank = pos.color[man] == WHITE ? 7 : 0;
    if (rank_of(to) != last_rank) {
        add_if_legal(pos, move, moves, count);
        return;
    }
    // Reaching the last rank yields four moves, one for each kind, whether the pawn advanced or
    // captured.
    static const int PROMOTIONS[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    for (int kind : PROMOTIONS) {
        move.promotion = kind;
        add_if_legal(pos, move, moves, count);
    }
}

static void generate_pawn_moves(const Position &pos, int man, uint64_t occupied, Move *moves,
                                int *count) {
    int from = pos.square[man];
    int color = pos.color[man];
    // Assumes the pawn is not on its last rank, otherwise this square would lie off the board.
    int one = from + pawn_step(color);
    if (!(occupied & bit(one))) {
        add_pawn_move(pos, man, one, -1, moves, count);
        int start_rank = color == WHITE ? 1 : 6;
        int two = one + pawn_step(color);
        // The rank test must precede bit(two): for a white pawn on e7 (52), two is 68, which is no
        // square. Being nested under the single step, this also requires the square jumped over to
        // be empty.
        if (rank_of(from) == start_rank && !(occupied & bit(two))) {
            Move move = {man, two, -1, -1, 1};
            add_if_legal(pos, move, moves, count);
        }
    }
    // Going through the men rather than the attacked squares gives the index of the victim
    // directly.
    for (int i = 0; i < pos.count; i++) {
        if (pos.color[i] != color && pos.kind[i] != KING &&
            (pawn_attacks[color][from] & bit(pos.square[i])))
            add_pawn_move(pos, man, pos.square[i], i, moves, count);
    }
}

static void generate_piece_moves(const Position &pos, int man, uint64_t occupied, Move *moves,
                                 int *count) {
    int from = pos.square[man];
    int kind = pos.kind[man];
    uint64_t targets = 0;
    if (kind == KING) {
        targets = king_attacks[from];
    } else if (kind == KNIGHT) {
        targets = knight_attacks[from];
    } else {
        // Directions 0 to 3 are the rook's and 4 to 7 the bishop's; the queen takes all eight.
        int first = kind == BISHOP ? 4 : 0;
        int last = kind == ROOK ? 4 : 8;
        for (int direction = first; direction < last; direction++) {
            for (int i = 0; i < ray_length[from][direction]; i++) {
                int to = ray_square[from][direction][i];
                // The square is added before the blocking test, so the first man met on a ray is a
                // target too; the loop below drops it if it is the mover's own or a king.
                targets |= bit(to);
                if (occupied & bit(to))
                    break;
            }
        }
    }
    for (; targets != 0; targets &= targets - 1) {
        int to = lowest_square(targets);
        int victim = man_on(pos, to);
        if (victim >= 0 && (pos.color[victim] == pos.side || pos.kind[victim] == KING))
            continue;
        Move move = {man, to, -1, victim, 0};
        add_if_legal(pos, move, moves, count);
    }
}

// Returns the number of legal moves written, and moves must have room for them all. Zero means
// mate or stalemate, which the caller tells apart with in_check.
int generate_moves(const Position &pos, Move *moves) {
    uint64_t occupied = occupied_squares(pos);
    int count = 0;
    for (int man = 0; man < pos.count; man++) {
        if (pos.color[man] != pos.side)
            continue;
        if (pos.kind[man] == PAWN)
            generate_pawn_moves(pos, man, occupied, moves, &count);
        else
            generate_piece_moves(pos, man, occupied, moves, &count);
    }
    return count;
}

int generate_en_passant(const Position &pos, int pushed_square, Move *moves) {
    int victim = man_on(pos, pushed_square);
    int count = 0;
    if (victim < 0 || pos.kind[victim] != PAWN || pos.color[victim] == pos.side)
        return 0;
    // The square the pawn jumped over, one step back from where it stands. A black pawn on d5 (35)
    // gives 35 + 8 = 43, d6, which a white pawn on e5 (36) attacks. The caller must know that the
    // last move was a double push, as only the pawn's kind and colour are checked here.
    int passed = pushed_square - pawn_step(pos.color[victim]);
    for (int man = 0; man < pos.count; man++) {
        if (pos.color[man] == pos.side && pos.kind[man] == PAWN &&
            (pawn_attacks[pos.side][pos.square[man]] & bit(passed))) {
            Move move = {man, passed, -1, victim, 0};
            add_if_legal(pos, move, moves, &count);
        }
    }
    return count;
}

static void add_unmove(const Position &pos, int man, int from, Position *previous, int *count) {
    Position before = pos;
    before.square[man] = from;
    before.side = 1 - pos.side;
    previous[(*count)++] = before;
}

int generate_unmoves(const Position &pos, Position *previous) {
    uint64_t occupied = occupied_squares(pos);
    // The side that has just moved is the one not to move now, so its men are taken back.
    int mover = 1 - pos.side;
    int count = 0;
    for (int man = 0; man < pos.count; man++) {
        if (pos.color[man] != mover)
            continue;
        int to = pos.square[man];
        int kind = pos.kind[man];
        if (kind == PAWN) {
            int step = pawn_step(mover);
            int relative_rank = mover == WHITE ? rank_of(to) : 7 - rank_of(to);
            int one = to - step;
            // A pawn on its start rank (relative rank 1) has no earlier square. From relative rank
            // 3 it may also have come by a double push: a white pawn on d4 (27) goes back to 19 or
            // 11, the latter only if both are empty.
            if (relative_rank >= 2 && !(occupied & bit(one))) {
                add_unmove(pos, man, one, previous, &count);
                if (relative_rank == 3 && !(occupied & bit(one - step)))
                    add_unmove(pos, man, one - step, previous, &count);
            }
        } else if (kind == KING || kind == KNIGHT) {
            // King and knight steps work the same in both directions, so the attack table also
            // gives the squares they came from. Those must be empty now, since the man has just
            // left.
            uint64_t sources = (kind == KING ? king_attacks[to] : knight_attacks[to]) & ~occupied;
            for (; sources != 0; sources &= sources - 1)
                add_unmove(pos, man, lowest_square(sources), previous, &count);
        } else {
            int first = kind == BISHOP ? 4 : 0;
            int last = kind == ROOK ? 4 : 8;
            for (int direction = first; direction < last; direction++) {
                for (int i = 0; i < ray_length[to][direction]; i++) {
                    int from = ray_square[to][direction][i];
                    // Unlike in generate_piece_moves, the blocking square is left out: a man
                    // cannot have come from an occupied square or through one.
                    if (occupied & bit(from))
                        break;
                    add_unmove(pos, man, from, previous, &count);
                }
            }
        }
    }
    return count;
}

} // namespace egbb
