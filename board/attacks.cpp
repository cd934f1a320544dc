// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Attack detection. The test of one square looks outward from the target square: the pawn,
// knight and king masks of the square and the sliders' reach from it (attackers_of in
// board/board.h), met with the attacker's men of each kind in kind_squares; it never generates
// the attacker's moves. The attack map of a side goes the other way and spreads the reach of
// all its pieces over the board at once, for the evaluation, which asks about many squares.
#include "board/board.h"

namespace {

// Squares of the a- and h-files. A step that changes the file by one must not land on the far
// file, where the square number would have wrapped round to the other edge of the board.
constexpr uint64_t FILE_A = 0x0101010101010101;
constexpr uint64_t FILE_H = FILE_A << 7;

// The mask moved by an offset of the ray tables' numbering (negative towards a8).
template <int OFFSET> uint64_t step(uint64_t mask) {
    return OFFSET > 0 ? mask << OFFSET : mask >> -OFFSET;
}

// Adds to reach the squares that sliders on the squares of from reach by moving along OFFSET
// over empty squares, up to and including the first occupied one, for both colours at once (the
// steps over the empty squares serve both). LAND holds the squares a single step may arrive on
// without wrapping round. The sliders' reach doubles with each round: 1, 2, 4.
template <int OFFSET, uint64_t LAND>
void slide(const uint64_t (&from)[2], uint64_t empty, uint64_t (&reach)[2]) {
    uint64_t through = empty & LAND;
    uint64_t black = from[BLACK];
    uint64_t white = from[WHITE];
    black |= through & step<OFFSET>(black);
    white |= through & step<OFFSET>(white);
    through &= step<OFFSET>(through);
    black |= through & step<2 * OFFSET>(black);
    white |= through & step<2 * OFFSET>(white);
    through &= step<2 * OFFSET>(through);
    black |= through & step<4 * OFFSET>(black);
    white |= through & step<4 * OFFSET>(white);
    reach[BLACK] |= step<OFFSET>(black) & LAND;
    reach[WHITE] |= step<OFFSET>(white) & LAND;
}

// ---- Slider reach tables ----

// The multipliers of bishop_tables and rook_tables, by square: found by trying sparse random
// numbers until one mapped every subset of the square's mask without a clash of different
// reaches (the board tests check every subset).
constexpr uint64_t BISHOP_MAGIC[64] = {
    0x10102002004a1420, 0x8020040400584008, 0x10510800811201c8, 0x5204042080000088,
    0x2204106880000002, 0x1401042004000000, 0x0400880410042004, 0x0028208200a02020,
    0x1500241990010e00, 0x8001200182020a40, 0x40004101030b0000, 0x8002041042000100,
    0x4010011041020038, 0x0000010421044000, 0x1500210808020a00, 0x8000088400880520,
    0x0405004010040100, 0x1005823210040108, 0x2708008102040011, 0x4048200404009100,
    0x0018104101400024, 0x0003000601190101, 0x8004803108491000, 0x8014241200820800,
    0x0006e080100c3040, 0x0501044a11041800, 0x9020300008004045, 0x0894080000220040,
    0x1001010083104000, 0x5004030040900080, 0x000400422c012400, 0x0002128698404812,
    0x1010108404900440, 0x0928021182084100, 0x2006080409020024, 0x1010202020180080,
    0xa010008200202200, 0x2098015100019004, 0x0002041440810811, 0x802a02020000b098,
    0x0009015090004060, 0x4000821082081001, 0x0100210040420800, 0x0800004010488a00,
    0x2000081104004040, 0x4c8e029015000082, 0x0420340322224842, 0x1298260043400210,
    0x0000822802400008, 0x00008a0101600000, 0x3040003412080021, 0x3040290220884800,
    0x4a1500401041004a, 0x8010200282020781, 0x0020203142209091, 0x0070300600902110,
    0x0040808800b62048, 0x0000810400c44420, 0x00080400440c0441, 0x8340080020840411,
    0x0000000104208200, 0x0000800810d00080, 0x0400530411080200, 0x4040702400932244,
};
constexpr uint64_t ROOK_MAGIC[64] = {
    0x1080004008801020, 0x0840092002c03000, 0x1900200010400900, 0x0880100008000480,
    0x4200100420080200, 0x8100020100080400, 0x0200040110886200, 0x0200008040220411,
    0x0404800084400220, 0x0000401000402000, 0x0086001081220440, 0x0408800800100280,
    0x000a001201040820, 0x8848800200840080, 0x4001000100040200, 0x0442000102105084,
    0x9080010020804100, 0x0040404000201009, 0x0000808010002009, 0x2200090021d00100,
    0x0008008008040080, 0x0004004002010040, 0x0011040008015042, 0x00000a0001768104,
    0x0000800080204009, 0x2010004140002001, 0x9800200280100080, 0x1000100080080080,
    0x0442000a00049020, 0x2100040080020080, 0x0800120400900148, 0x0010040a00128541,
    0x2800804000800030, 0x1010002000400041, 0x4000200011004100, 0x0610008410800800,
    0x0400802402800800, 0xc100020080800400, 0x0002000802000401, 0x0182085882000401,
    0x0220204000808000, 0x2860100040024022, 0x0001002004110040, 0x99101042000a0020,
    0x0004080004008080, 0x0010040002008080, 0x2012004881020004, 0x8300842444820011,
    0x0088403882010200, 0x0820400080210100, 0x0110910040a00300, 0x0801100280080480,
    0x0242009008200600, 0x1002000489500200, 0x0040800200010080, 0x0091800041000080,
    0x0000209300488001, 0x04c1002414824001, 0x020020000b001041, 0x7000100004200901,
    0x8002002004100802, 0x30010002084c0007, 0x0888221800813004, 0x4000002840840112,
};

// The reaches of all bishop squares, then of all rook squares: 2 to the bits of each square's
// mask apiece (5248 for the bishops, 102400 for the rooks).
constexpr int SLIDER_REACHES = 5248 + 102400;
uint64_t slider_reaches[SLIDER_REACHES];

// The reach along the directions first..last from square: each ray up to its first square of
// men, found by a bit scan.
uint64_t ray_reach(int square, uint64_t men, int first, int last) {
    uint64_t reach = 0;
    for (int d = first; d <= last; d++) {
        const uint64_t ray = rays.ray_mask[square][d];
        const uint64_t on_ray = ray & men;
        if (on_ray == 0)
            reach |= ray;
        else if (d == DIR_SE || d == DIR_SW || d == DIR_E || d == DIR_S)
            reach |= ray & (square_bit(lowest_square(on_ray)) * 2 - 1);
        else
            reach |= ray & ~(square_bit(63 - __builtin_clzll(on_ray)) - 1);
    }
    return reach;
}

// Fills the tables of one kind of slider from next on; returns the first entry after them.
uint64_t *fill_slider_tables(SliderTable (&tables)[64], const uint64_t (&magics)[64], int first,
                             int last, uint64_t *next) {
    for (int s = 0; s < 64; s++) {
        uint64_t mask = 0;
        for (int d = first; d <= last; d++)
            for (int i = 0; i + 1 < rays.ray_length[s][d]; i++)
                mask |= square_bit(rays.ray[s][d][i]);
        SliderTable &table = tables[s];
        table.mask = mask;
        table.magic = magics[s];
        table.reaches = next;
        table.shift = 64 - square_count(mask);
        // Every subset of the mask, by the carry-rippler step.
        uint64_t men = 0;
        do {
            next[(men * table.magic) >> table.shift] = ray_reach(s, men, first, last);
            men = (men - mask) & mask;
        } while (men != 0);
        next += uint64_t{1} << square_count(mask);
    }
    return next;
}

struct SliderTablesFiller {
    SliderTablesFiller() {
        uint64_t *next =
            fill_slider_tables(bishop_tables, BISHOP_MAGIC, DIR_NW, DIR_SW, slider_reaches);
        fill_slider_tables(rook_tables, ROOK_MAGIC, DIR_W, DIR_S, next);
    }
};
} // namespace

SliderTable bishop_tables[64];
SliderTable rook_tables[64];
// Built before main runs: no table is read before then.
static const SliderTablesFiller slider_tables_filler;

int direction_between(int from, int to) { return rays.direction[from][to]; }

// The square's own content is not looked at: it may hold anything, also the defender's king.
// The attackers come from attackers_of, without a branch.
static uint64_t all_men() { return occupied[WHITE] | occupied[BLACK]; }

int is_attacked(int square, int defender) {
    return attackers_of(square, opponent(defender), all_men()) != 0;
}

int is_attacked_except_king(int square, int defender) {
    return (attackers_of(square, opponent(defender), all_men()) & ~kind_squares[KING]) != 0;
}

int is_attacked_over(int square, int defender, uint64_t men) {
    return attackers_of(square, opponent(defender), men) != 0;
}

// Per history index: whether the side to move of the position with the key stored beside it is
// in check, or CHECK_UNKNOWN. An entry counts only while its key is position_key, so a position
// changed any other way (a setup, a reset history count) finds no stale answer. make_move and
// the null move fill the entry of the position they create.
PER_THREAD CheckMemo check_memo[MAX_HISTORY + 1];

int side_to_move_in_check() {
    if (history_count < 0 || history_count > MAX_HISTORY)
        return is_attacked(king_square[side_to_move], side_to_move);
    CheckMemo &memo = check_memo[history_count];
    if (memo.key != position_key || memo.state == CHECK_UNKNOWN) {
        memo.key = position_key;
        memo.state = is_attacked(king_square[side_to_move], side_to_move);
    }
    return memo.state;
}

// Any value other than WHITE stands for Black.
int in_check(int side) {
    const int color = side == WHITE ? WHITE : BLACK;
    if (color == side_to_move)
        return side_to_move_in_check();
    return is_attacked(king_square[color], color);
}

// The squares of the pawns, the knights, the diagonal sliders (bishops and queens) and the line
// sliders (rooks and queens) of both colours.
struct KindSquares {
    uint64_t pawns;
    uint64_t knights;
    uint64_t diagonal;
    uint64_t line;
};

static KindSquares grouped_kinds() {
    uint64_t by_kind[KING + 1];
    squares_by_kind(by_kind);
    return KindSquares{by_kind[PAWN], by_kind[KNIGHT], by_kind[BISHOP] | by_kind[QUEEN],
                       by_kind[ROOK] | by_kind[QUEEN]};
}

void side_attacks(SideAttacks (&maps)[2]) {
    const KindSquares kinds = grouped_kinds();
    // A White pawn takes towards a8 (-9, -7), a Black one towards h1 (+7, +9).
    const uint64_t white_pawns = kinds.pawns & occupied[WHITE];
    const uint64_t black_pawns = kinds.pawns & occupied[BLACK];
    uint64_t reach[2];
    reach[WHITE] = (step<-9>(white_pawns) & ~FILE_H) | (step<-7>(white_pawns) & ~FILE_A);
    reach[BLACK] = (step<7>(black_pawns) & ~FILE_H) | (step<9>(black_pawns) & ~FILE_A);
    // A knight's colour is its bit in White's mask: WHITE is 1, BLACK 0.
    static_assert(WHITE == 1 && BLACK == 0, "colours index by White's bit");
    for (uint64_t left = kinds.knights; left != 0; left &= left - 1) {
        const int s = lowest_square(left);
        reach[(occupied[WHITE] >> s) & 1] |= rays.knight_mask[s];
    }
    const uint64_t empty = ~(occupied[WHITE] | occupied[BLACK]);
    const uint64_t diagonal[2] = {kinds.diagonal & occupied[BLACK],
                                  kinds.diagonal & occupied[WHITE]};
    slide<-9, ~FILE_H>(diagonal, empty, reach);
    slide<-7, ~FILE_A>(diagonal, empty, reach);
    slide<9, ~FILE_A>(diagonal, empty, reach);
    slide<7, ~FILE_H>(diagonal, empty, reach);
    const uint64_t line[2] = {kinds.line & occupied[BLACK], kinds.line & occupied[WHITE]};
    slide<-1, ~FILE_H>(line, empty, reach);
    slide<1, ~FILE_A>(line, empty, reach);
    slide<-8, ~uint64_t{0}>(line, empty, reach);
    slide<8, ~uint64_t{0}>(line, empty, reach);
    maps[WHITE] = SideAttacks{reach[WHITE], white_pawns};
    maps[BLACK] = SideAttacks{reach[BLACK], black_pawns};
}
