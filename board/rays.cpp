// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Ray tables: for every square, the squares a knight or king reaches and the squares along each
// line and diagonal, nearest first. Built at compile time from the same offsets and edge rules
// as the generators, so walking a table visits exactly the squares the offset loops did.
#include "board/board.h"

namespace {

// The offsets of RAY_OFFSETS, KNIGHT_JUMPS and KING_STEPS in board.h order.
constexpr int DIRECTION_OFFSET[8] = {-9, -7, 9, 7, -1, 1, -8, 8};
constexpr int KNIGHT_OFFSET[8] = {-6, -10, -15, -17, 6, 10, 15, 17};
constexpr int KING_OFFSET[8] = {-1, 1, -8, 8, -9, -7, 7, 9};

// Whether the step from s by offset (one king step or one knight jump) stays on the board:
// the row and the file may each change by at most two, as the offset's own row and file do.
constexpr bool lands(int s, int offset) {
    int t = s + offset;
    if (t < 0 || t >= 64)
        return false;
    int row_change = (t >> 3) - (s >> 3);
    int file_change = (t & 7) - (s & 7);
    int want_row = (offset + 2 + 64) / 8 - 8; // offsets -17..17 split into row and file
    int want_file = offset - 8 * want_row;
    return row_change == want_row && file_change == want_file;
}

// The direction of the ray leading from one square to the other, or -1 when no ray does.
constexpr int direction_of(int from, int to) {
    const int rows = (to >> 3) - (from >> 3);
    const int files = (to & 7) - (from & 7);
    if (rows == 0)
        return files < 0 ? DIR_W : files > 0 ? DIR_E : -1;
    if (files == 0)
        return rows < 0 ? DIR_N : DIR_S;
    if (rows == files)
        return rows < 0 ? DIR_NW : DIR_SE;
    if (rows == -files)
        return rows < 0 ? DIR_NE : DIR_SW;
    return -1;
}

constexpr RayTables build_rays() {
    RayTables t{};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            int n = 0;
            for (int at = s; lands(at, DIRECTION_OFFSET[d]); at += DIRECTION_OFFSET[d])
                t.ray[s][d][n++] = static_cast<int8_t>(at + DIRECTION_OFFSET[d]);
            t.ray_length[s][d] = static_cast<int8_t>(n);
            for (int i = 0; i < n; i++)
                t.ray_mask[s][d] |= uint64_t{1} << t.ray[s][d][i];
        }
        int knights = 0;
        int kings = 0;
        for (int i = 0; i < 8; i++) {
            if (lands(s, KNIGHT_OFFSET[i])) {
                t.knight_target[s][knights++] = static_cast<int8_t>(s + KNIGHT_OFFSET[i]);
                t.knight_mask[s] |= uint64_t{1} << (s + KNIGHT_OFFSET[i]);
            }
            if (lands(s, KING_OFFSET[i])) {
                t.king_target[s][kings++] = static_cast<int8_t>(s + KING_OFFSET[i]);
                t.king_mask[s] |= uint64_t{1} << (s + KING_OFFSET[i]);
            }
        }
        t.reach_mask[KNIGHT][s] = t.knight_mask[s];
        t.reach_mask[KING][s] = t.king_mask[s];
        for (int d = DIR_NW; d <= DIR_SW; d++)
            t.reach_mask[BISHOP][s] |= t.ray_mask[s][d];
        for (int d = DIR_W; d <= DIR_S; d++)
            t.reach_mask[ROOK][s] |= t.ray_mask[s][d];
        t.reach_mask[QUEEN][s] = t.reach_mask[BISHOP][s] | t.reach_mask[ROOK][s];
        t.knight_targets[s] = static_cast<int8_t>(knights);
        t.king_targets[s] = static_cast<int8_t>(kings);
        for (int to = 0; to < 64; to++)
            t.direction[s][to] = static_cast<int8_t>(direction_of(s, to));
    }
    return t;
}

} // namespace

const RayTables rays = build_rays();
