// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The two functions the engine finds in the loaded library: load_egbb maps the tables of a
// directory, probe_egbb answers a position in the engine's argument codes with a score
// (score_of_code tells which).
#include "egbb/egbb.h"

#include <cstring>

#ifdef _WIN32
#define EGBB_EXPORT extern "C" __declspec(dllexport)
#else
#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

EGBB_EXPORT int load_egbb(char *path);
EGBB_EXPORT int probe_egbb(int side, int white_king, int black_king, int piece1, int square1,
                           int piece2, int square2);

namespace egbb {

// Adds the man of an argument code (2 to 6 white, 8 to 12 black queen, rook, bishop, knight,
// pawn) on a square; 0 with square 0 adds nothing. Returns 0 for a code or square that is not
// valid, and for a pawn on the first or last rank.
static int add_man(Position *pos, int code, int square) {
    static const int CODE_KIND[6] = {-1, -1, QUEEN, ROOK, BISHOP, KNIGHT};
    if (code == 0)
        return square == 0;
    if (square < 0 || square > 63)
        return 0;
    int color = code >= 8 ? BLACK : WHITE;
    int base = code - (color == BLACK ? 6 : 0);
    if (base < 2 || base > 6)
        return 0;
    int kind = base == 6 ? PAWN : CODE_KIND[base];
    if (kind == PAWN && (rank_of(square) == 0 || rank_of(square) == 7))
        return 0;
    pos->square[pos->count] = square;
    pos->kind[pos->count] = kind;
    pos->color[pos->count] = color;
    pos->count++;
    return 1;
}

static int probe_arguments(int side, int white_king, int black_king, int piece1, int square1,
                           int piece2, int square2) {
    if ((side != 0 && side != 1) || white_king < 0 || white_king > 63 || black_king < 0 ||
        black_king > 63)
        return NO_ANSWER;
    Position pos;
    pos.count = 2;
    pos.side = side == 0 ? WHITE : BLACK;
    pos.square[0] = white_king, pos.kind[0] = KING, pos.color[0] = WHITE;
    pos.square[1] = black_king, pos.kind[1] = KING, pos.color[1] = BLACK;
    if (!add_man(&pos, piece1, square1) || !add_man(&pos, piece2, square2))
        return NO_ANSWER;
    for (int i = 0; i < pos.count; i++)
        for (int j = i + 1; j < pos.count; j++)
            if (pos.square[i] == pos.square[j])
                return NO_ANSWER;
    int code = probe_code(pos);
    if (code == NO_TABLE || code == CODE_ILLEGAL)
        return NO_ANSWER;
    return score_of_code(code);
}

// Releases the mapped tables when the engine closes the library, so that loading it again
// does not map them twice.
struct TablesReleasedAtClose {
    ~TablesReleasedAtClose() { unload_table_files(); }
};
static TablesReleasedAtClose tables_released_at_close;

} // namespace egbb

// The directory name is used as given when it ends with a separator, otherwise one is added.
EGBB_EXPORT int load_egbb(char *path) {
    egbb::init_egbb();
    char dir[1024];
    const char *given = path != nullptr ? path : "";
    size_t length = std::strlen(given);
    if (length + 2 > sizeof dir)
        return 0;
    std::memcpy(dir, given, length + 1);
    if (length > 0 && dir[length - 1] != '/' && dir[length - 1] != '\\') {
        dir[length] = '/';
        dir[length + 1] = '\0';
    }
    return egbb::load_table_files(dir);
}

EGBB_EXPORT int probe_egbb(int side, int white_king, int black_king, int piece1, int square1,
                           int piece2, int square2) {
    egbb::init_egbb();
    return egbb::probe_arguments(side, white_king, black_king, piece1, square1, piece2, square2);
}
