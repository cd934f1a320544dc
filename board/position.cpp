// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The one position of the engine: the board globals, the castling mask, the position keys with
// their random generator, and the material bookkeeping kept beside the board.
#include "board/board.h"

#include <cstring>

// Square 0 = a8 .. 63 = h1. A square is EMPTY in both arrays or in neither. Written by the
// setups and by make_move / unmake_move only.
PER_THREAD int board_kind[64];
// Colour of the piece on each square, or EMPTY.
PER_THREAD int board_color[64];
// WHITE or BLACK: the side whose move it is.
PER_THREAD int side_to_move = WHITE;
// Colour the engine plays, or EMPTY when it plays neither. Set by the setups and the front end.
int engine_side = EMPTY;
// CASTLE_* bits not yet forfeited (0..15). Whether castling is possible now is decided when the
// move is made.
PER_THREAD int castle_rights;
// Square passed over by the last double push, or NO_SQUARE.
PER_THREAD int ep_square = NO_SQUARE;
// Half-moves since the last capture or pawn move; the null move of the searches also raises it.
PER_THREAD int fifty_count;
// Records in use on history_stack (0..MAX_HISTORY); the next move is recorded at this index.
PER_THREAD int history_count;
// Plies below the root of the current search, 0 and up. make_move adds 1, unmake_move
// subtracts 1 (but never below 0); the search drivers and the user-move reader reset it to 0.
// Outside a search it is only a leftover.
PER_THREAD int search_ply;
// Zobrist key of the board, side to move and en-passant square. Computed by compute_key after
// every setup, changed by XOR by make_move and the null move, restored from the record by
// unmake_move; always equal to key_of_position.
PER_THREAD uint64_t position_key;
// [side][kind] number of pawns to queens; the KING entry stays 0 (kings are not counted).
PER_THREAD int piece_count[2][6];
// [colour] bit s set when board_color[s] is that colour; walking the set bits from the lowest
// visits a side's pieces in ascending square order. Set by the setups through
// compute_occupancy, kept by make_move / unmake_move.
PER_THREAD uint64_t occupied[2];
// [kind] bit s set when board_kind[s] is that kind, for both colours (PAWN..KING); a colour's
// own are those also in occupied. Set by the setups through compute_occupancy, kept by
// make_move / unmake_move.
PER_THREAD uint64_t kind_squares[KING + 1];
// Square of each side's king, kept by the setups and make_move / unmake_move.
PER_THREAD int king_square[2];
// 315 N + 320 B + 500 R + 950 Q per side, recomputed from piece_count by update_material.
PER_THREAD int piece_material[2];
// 100 per pawn per side, recomputed from piece_count by update_material.
PER_THREAD int pawn_material[2];
// The game's moves followed by the moves of the search line; entries 0..history_count-1 are
// in use, the ones above are stale.
PER_THREAD UndoRecord history_stack[MAX_HISTORY];
// [colour][kind][square] key parts, filled once by init_keys and never changed.
uint64_t piece_keys[2][6][64];
// XORed into the key when Black is to move.
uint64_t side_key;
// XORed into the key for the en-passant square, whether or not a capture is possible.
uint64_t ep_keys[64];
// [a][b] number of king steps between two squares; filled by the setups.
int square_distance[64][64];

// Every move ANDs castle_rights with the entries of its from and to squares, so a king or rook
// leaving home, or a capture on a rook's home square, forfeits the matching rights.
const int castle_mask[64] = {
    7,  15, 15, 15, 3,  15, 15, 11, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    13, 15, 15, 15, 12, 15, 15, 14, //
};

// Seed of the key generator. Any fixed words do; at least one is odd, which the additive
// generator needs for its full period.
static const uint32_t RAND_SEED[55] = {
    0x5715E307u, 0xD6229F01u, 0xD9743251u, 0xC5E87356u, 0x6FA642BFu, 0x07869861u, 0x1C6847ACu,
    0x6AF4D03Au, 0x3832E823u, 0x0C5AA3B8u, 0xAC6C9134u, 0xA22C0FDDu, 0xB9DF5214u, 0xBD5DF969u,
    0x9A2ABF4Au, 0x4891CF3Fu, 0xFE658ADDu, 0xE9FFC8D8u, 0x74C43A66u, 0xD4B38A7Eu, 0x6B9A0A9Au,
    0xF3255FDAu, 0xA312D98Cu, 0x2A2D6B8Bu, 0xE22D7061u, 0x10F8E090u, 0x7838CFCDu, 0x3538B092u,
    0xC56546B0u, 0x0C8A6DBBu, 0xC34FDDE1u, 0xA4102B2Cu, 0x65591155u, 0x2373FA9Au, 0xFEF9C291u,
    0xD94E7D0Cu, 0xF3A28DF1u, 0xEFB1C6E3u, 0xB0910FF3u, 0x9E98095Bu, 0x5DE7425Cu, 0x1AA57C36u,
    0x7E8E676Eu, 0x1F60D185u, 0xFA3DD08Cu, 0xAEBE68EAu, 0xF21C487Bu, 0x254B2F00u, 0x40F7E255u,
    0x33AC814Bu, 0x5C3EB48Au, 0xBA09A49Eu, 0x528EA356u, 0x71A6A2A2u, 0x1CA4EF54u,
};

// State of the lagged-Fibonacci generator (lags 24 and 55); it serves only init_keys.
struct RandState {
    uint32_t s[55];
    int i;
    int j;
    int first_use;
};

// Seeded on the first rand32 call.
static RandState rand_state = {{}, 0, 0, 1};

// s[i] += s[j] modulo 2^32; both indices walk down together, 31 apart, wrapping to 54.
uint32_t rand32() {
    RandState &r = rand_state;
    if (r.first_use) {
        for (int k = 0; k < 55; k++)
            r.s[k] = RAND_SEED[k];
        r.first_use = 0;
        r.i = 54;
        r.j = 23;
    }
    r.s[r.i] += r.s[r.j];
    uint32_t result = r.s[r.i];
    if (--r.j < 0)
        r.j = 54;
    if (--r.i < 0)
        r.i = 54;
    return result;
}

// The first draw goes into the high half.
uint64_t rand64() {
    uint64_t high = rand32();
    uint64_t low = rand32();
    return (high << 32) | low;
}

// Draws the key tables in a fixed order (pieces by colour, kind, square; side; ep squares) as
// the first draws of a freshly seeded generator, so every run, and every repeated call, gives
// the same keys.
void init_keys() {
    rand_state.first_use = 1;
    for (int color = 0; color < 2; color++)
        for (int kind = 0; kind < 6; kind++)
            for (int square = 0; square < 64; square++)
                piece_keys[color][kind][square] = rand64();
    side_key = rand64();
    for (int square = 0; square < 64; square++)
        ep_keys[square] = rand64();
}

// A pure function of the two board arrays, side_to_move and ep_square; castling rights and
// fifty_count take no part. Shared by compute_key and the consistency check.
uint64_t key_of_position() {
    uint64_t key = 0;
    for (int square = 0; square < 64; square++) {
        int color = board_color[square];
        if (color != EMPTY)
            key ^= piece_keys[color][board_kind[square]][square];
    }
    if (side_to_move == BLACK)
        key ^= side_key;
    if (ep_square >= 0 && ep_square < 64)
        key ^= ep_keys[ep_square];
    return key;
}

void compute_key() { position_key = key_of_position(); }

// The squares whose entry in one of the board's arrays is value.
static uint64_t squares_holding(const int (&array)[64], int value) {
    uint64_t mask = 0;
    for (int square = 0; square < 64; square++)
        if (array[square] == value)
            mask |= square_bit(square);
    return mask;
}

uint64_t occupancy_of(int color) { return squares_holding(board_color, color); }

uint64_t kind_squares_of(int kind) { return squares_holding(board_kind, kind); }

void compute_occupancy() {
    occupied[WHITE] = occupancy_of(WHITE);
    occupied[BLACK] = occupancy_of(BLACK);
    for (int kind = PAWN; kind <= KING; kind++)
        kind_squares[kind] = kind_squares_of(kind);
}

void update_material() {
    for (int side = 0; side < 2; side++) {
        const int *count = piece_count[side];
        piece_material[side] = VALUE_KNIGHT * count[KNIGHT] + VALUE_BISHOP * count[BISHOP] +
                               VALUE_ROOK * count[ROOK] + VALUE_QUEEN * count[QUEEN];
        pawn_material[side] = VALUE_PAWN * count[PAWN];
    }
}

void save_position(PositionCopy &copy) {
    std::memcpy(copy.board_kind, board_kind, sizeof board_kind);
    std::memcpy(copy.board_color, board_color, sizeof board_color);
    copy.side_to_move = side_to_move;
    copy.castle_rights = castle_rights;
    copy.ep_square = ep_square;
    copy.fifty_count = fifty_count;
    copy.history_count = history_count;
    copy.position_key = position_key;
    std::memcpy(copy.piece_count, piece_count, sizeof piece_count);
    std::memcpy(copy.occupied, occupied, sizeof occupied);
    std::memcpy(copy.kind_squares, kind_squares, sizeof kind_squares);
    std::memcpy(copy.king_square, king_square, sizeof king_square);
    std::memcpy(copy.piece_material, piece_material, sizeof piece_material);
    std::memcpy(copy.pawn_material, pawn_material, sizeof pawn_material);
    std::memcpy(copy.history_stack, history_stack, sizeof(UndoRecord) * history_count);
    std::memcpy(copy.check_memo, check_memo, sizeof(CheckMemo) * (history_count + 1));
}

void restore_position(const PositionCopy &copy) {
    std::memcpy(board_kind, copy.board_kind, sizeof board_kind);
    std::memcpy(board_color, copy.board_color, sizeof board_color);
    side_to_move = copy.side_to_move;
    castle_rights = copy.castle_rights;
    ep_square = copy.ep_square;
    fifty_count = copy.fifty_count;
    history_count = copy.history_count;
    search_ply = 0;
    position_key = copy.position_key;
    std::memcpy(piece_count, copy.piece_count, sizeof piece_count);
    std::memcpy(occupied, copy.occupied, sizeof occupied);
    std::memcpy(kind_squares, copy.kind_squares, sizeof kind_squares);
    std::memcpy(king_square, copy.king_square, sizeof king_square);
    std::memcpy(piece_material, copy.piece_material, sizeof piece_material);
    std::memcpy(pawn_material, copy.pawn_material, sizeof pawn_material);
    std::memcpy(history_stack, copy.history_stack, sizeof(UndoRecord) * history_count);
    std::memcpy(check_memo, copy.check_memo, sizeof(CheckMemo) * (history_count + 1));
}
