// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The registry of endings and the index of a position in its ending's table.
//
// An index is king pair * piece_span + the men's part. The king pairs are those of the stored
// symmetry class: without pawns the white king stands in the triangle a1-d1-d4 and, when it
// stands on the a1-h8 diagonal, the black king on or below that diagonal (462 pairs); with
// pawns the white king stands on the files a to d (1806 pairs). Kings on one square or side
// by side get no pair. A piece counts its square (64 values), a pawn its square less 8 (48
// values: ranks 2 to 7); two identical men count the unordered pair of their values. When
// both kings stand on the diagonal of a pawnless ending two symmetries keep the pair stored,
// and the form of lower index is the stored one; the other index holds CODE_ILLEGAL.
#include "egbb/egbb.h"

#include <cstring>

namespace egbb {

Ending endings[ENDING_COUNT];

// For each count of men per colour and kind, the ending times two plus 1 when the position
// must be colour-reversed; -1 for none. Indexed by material_key.
static int16_t material_ending[59049];
// King pair numbers by [has pawns][white king][black king]; -1 for a pair that is not stored.
static int16_t king_pair_index[2][64][64];
// The kings' squares of each pair number.
static uint8_t king_pair_squares[2][1806][2];
// For a pawnless ending, the symmetries (bit s for symmetry s) that take the kings to a stored
// pair; 0 for kings on one square or side by side.
static uint8_t king_pair_symmetries[64][64];
// The two values of each unordered pair number (lower first): pair b * (b - 1) / 2 + a.
static uint8_t pair_low[2016];
static uint8_t pair_high[2016];

static const char KIND_LETTER[7] = "kqrbnp";
static const int NAME_KINDS[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

// Base-3 digits: the count (0 to 2) of each colour's men of each kind but the king.
static int material_key(const int counts[2][6]) {
    int key = 0;
    for (int color = BLACK; color >= WHITE; color--)
        for (int kind = PAWN; kind >= QUEEN; kind--)
            key = key * 3 + counts[color][kind];
    return key;
}

static int stored_pawnless_pair(int white_king, int black_king) {
    int file = file_of(white_king), rank = rank_of(white_king);
    if (file > 3 || rank > file)
        return 0;
    return rank < file || rank_of(black_king) <= file_of(black_king);
}

static int kings_apart(int white_king, int black_king) {
    return white_king != black_king && (king_attacks[white_king] & bit(black_king)) == 0;
}

static void init_king_pairs() {
    int pawnless = 0, pawns = 0;
    std::memset(king_pair_index, 0xff, sizeof king_pair_index);
    for (int white_king = 0; white_king < 64; white_king++) {
        for (int black_king = 0; black_king < 64; black_king++) {
            if (!kings_apart(white_king, black_king))
                continue;
            if (stored_pawnless_pair(white_king, black_king)) {
                king_pair_index[0][white_king][black_king] = static_cast<int16_t>(pawnless);
                king_pair_squares[0][pawnless][0] = static_cast<uint8_t>(white_king);
                king_pair_squares[0][pawnless][1] = static_cast<uint8_t>(black_king);
                pawnless++;
            }
            if (file_of(white_king) <= 3) {
                king_pair_index[1][white_king][black_king] = static_cast<int16_t>(pawns);
                king_pair_squares[1][pawns][0] = static_cast<uint8_t>(white_king);
                king_pair_squares[1][pawns][1] = static_cast<uint8_t>(black_king);
                pawns++;
            }
            int symmetries = 0;
            for (int s = 0; s < 8; s++)
                if (stored_pawnless_pair(transform_square(s, white_king),
                                         transform_square(s, black_king)))
                    symmetries |= 1 << s;
            king_pair_symmetries[white_king][black_king] = static_cast<uint8_t>(symmetries);
        }
    }
}

static void add_ending(int *count, const char *name) {
    Ending &ending = endings[(*count)++];
    std::memset(&ending, 0, sizeof ending);
    std::strncpy(ending.name, name, sizeof ending.name - 1);
    int length = static_cast<int>(std::strlen(name));
    int second_king = static_cast<int>(std::strchr(name + 1, 'k') - name);
    ending.men = length;
    int man = 0;
    for (int i = 1; i < length; i++) {
        if (i == second_king)
            continue;
        ending.kind[man] = static_cast<int>(std::strchr(KIND_LETTER, name[i]) - KIND_LETTER);
        ending.color[man] = i < second_king ? WHITE : BLACK;
        if (ending.kind[man] == PAWN)
            ending.has_pawns = 1;
        man++;
    }
    int values[2];
    for (int i = 0; i < man; i++)
        values[i] = ending.kind[i] == PAWN ? 48 : 64;
    if (man == 1) {
        ending.piece_span = static_cast<uint32_t>(values[0]);
    } else {
        ending.identical = ending.kind[0] == ending.kind[1] && ending.color[0] == ending.color[1];
        ending.piece_span = ending.identical
                                ? static_cast<uint32_t>(values[0] * (values[0] - 1) / 2)
                                : static_cast<uint32_t>(values[0] * values[1]);
    }
    ending.size = ending.piece_span * (ending.has_pawns ? 1806u : 462u);
}

static void register_material(int index) {
    const Ending &ending = endings[index];
    int counts[2][6] = {};
    for (int i = 0; i < ending.men - 2; i++)
        counts[ending.color[i]][ending.kind[i]]++;
    int key = material_key(counts);
    int reversed_counts[2][6];
    std::memcpy(reversed_counts[0], counts[1], sizeof counts[1]);
    std::memcpy(reversed_counts[1], counts[0], sizeof counts[0]);
    int reversed_key = material_key(reversed_counts);
    material_ending[key] = static_cast<int16_t>(index * 2);
    if (reversed_key != key)
        material_ending[reversed_key] = static_cast<int16_t>(index * 2 + 1);
}

void init_ending_registry() {
    init_king_pairs();
    for (int b = 1, pair = 0; b < 64; b++) {
        for (int a = 0; a < b; a++, pair++) {
            pair_low[pair] = static_cast<uint8_t>(a);
            pair_high[pair] = static_cast<uint8_t>(b);
        }
    }
    int count = 0;
    char name[8];
    for (int i = 0; i < 5; i++) {
        name[0] = 'k', name[1] = KIND_LETTER[NAME_KINDS[i]], name[2] = 'k', name[3] = '\0';
        add_ending(&count, name);
    }
    for (int opposite = 0; opposite < 2; opposite++) {
        for (int i = 0; i < 5; i++) {
            for (int j = i; j < 5; j++) {
                name[0] = 'k';
                name[1] = KIND_LETTER[NAME_KINDS[i]];
                name[2] = opposite ? 'k' : KIND_LETTER[NAME_KINDS[j]];
                name[3] = opposite ? KIND_LETTER[NAME_KINDS[j]] : 'k';
                name[4] = '\0';
                add_ending(&count, name);
            }
        }
    }
    std::memset(material_ending, 0xff, sizeof material_ending);
    for (int i = 0; i < ENDING_COUNT; i++)
        register_material(i);
}

int find_ending_by_name(const char *name) {
    for (int i = 0; i < ENDING_COUNT; i++)
        if (std::strcmp(endings[i].name, name) == 0)
            return i;
    return -1;
}

EndingRef find_ending(const Position &pos) {
    EndingRef ref = {-1, 0};
    if (pos.count < 3 || pos.count > MAX_MEN)
        return ref;
    int counts[2][6] = {};
    for (int i = 2; i < pos.count; i++)
        counts[pos.color[i]][pos.kind[i]]++;
    int found = material_ending[material_key(counts)];
    if (found >= 0) {
        ref.ending = found / 2;
        ref.reversed = found % 2;
    }
    return ref;
}

Position orient_position(const Position &pos, EndingRef ref) {
    Position oriented = pos;
    if (ref.reversed) {
        for (int i = 0; i < pos.count; i++) {
            int from = i < 2 ? 1 - i : i;
            oriented.square[i] = pos.square[from] ^ 56;
            oriented.kind[i] = pos.kind[from];
            oriented.color[i] = 1 - pos.color[from];
        }
        oriented.side = 1 - pos.side;
    }
    const Ending &ending = endings[ref.ending];
    if (oriented.count == 4 &&
        (oriented.kind[2] != ending.kind[0] || oriented.color[2] != ending.color[0])) {
        Position swapped = oriented;
        swapped.square[2] = oriented.square[3], swapped.square[3] = oriented.square[2];
        swapped.kind[2] = oriented.kind[3], swapped.kind[3] = oriented.kind[2];
        swapped.color[2] = oriented.color[3], swapped.color[3] = oriented.color[2];
        oriented = swapped;
    }
    return oriented;
}

// The index of the position after applying one symmetry, -1 when it cannot be indexed.
static int64_t index_under_symmetry(const Ending &ending, const Position &pos, int symmetry) {
    int white_king = transform_square(symmetry, pos.square[0]);
    int black_king = transform_square(symmetry, pos.square[1]);
    int pair = king_pair_index[ending.has_pawns][white_king][black_king];
    if (pair < 0)
        return -1;
    int values[2];
    for (int i = 0; i < ending.men - 2; i++) {
        int square = transform_square(symmetry, pos.square[i + 2]);
        if (pos.kind[i + 2] == PAWN) {
            if (rank_of(square) == 0 || rank_of(square) == 7)
                return -1;
            square -= 8;
        }
        values[i] = square;
    }
    int64_t part;
    if (ending.men == 3) {
        part = values[0];
    } else if (ending.identical) {
        if (values[0] == values[1])
            return -1;
        int low = values[0] < values[1] ? values[0] : values[1];
        int high = values[0] < values[1] ? values[1] : values[0];
        part = high * (high - 1) / 2 + low;
    } else {
        part = int64_t(values[0]) * (ending.kind[1] == PAWN ? 48 : 64) + values[1];
    }
    return int64_t(pair) * ending.piece_span + part;
}

int64_t position_index(const Ending &ending, const Position &pos) {
    if (ending.has_pawns)
        return index_under_symmetry(ending, pos, file_of(pos.square[0]) >= 4 ? 1 : 0);
    int symmetries = king_pair_symmetries[pos.square[0]][pos.square[1]];
    int64_t best = -1;
    for (int s = 0; s < 8; s++) {
        if (!(symmetries & (1 << s)))
            continue;
        int64_t index = index_under_symmetry(ending, pos, s);
        if (index >= 0 && (best < 0 || index < best))
            best = index;
    }
    return best;
}

int decode_index(int ending_number, uint32_t index, int side, Position *pos) {
    const Ending &ending = endings[ending_number];
    uint32_t pair = index / ending.piece_span;
    uint32_t part = index % ending.piece_span;
    pos->count = ending.men;
    pos->side = side;
    pos->square[0] = king_pair_squares[ending.has_pawns][pair][0];
    pos->square[1] = king_pair_squares[ending.has_pawns][pair][1];
    pos->kind[0] = pos->kind[1] = KING;
    pos->color[0] = WHITE;
    pos->color[1] = BLACK;
    int values[2];
    if (ending.men == 3) {
        values[0] = static_cast<int>(part);
    } else if (ending.identical) {
        values[0] = pair_low[part];
        values[1] = pair_high[part];
    } else {
        uint32_t second_span = ending.kind[1] == PAWN ? 48 : 64;
        values[0] = static_cast<int>(part / second_span);
        values[1] = static_cast<int>(part % second_span);
    }
    uint64_t occupied = bit(pos->square[0]) | bit(pos->square[1]);
    for (int i = 0; i < ending.men - 2; i++) {
        int square = ending.kind[i] == PAWN ? values[i] + 8 : values[i];
        if (occupied & bit(square))
            return 0;
        occupied |= bit(square);
        pos->square[i + 2] = square;
        pos->kind[i + 2] = ending.kind[i];
        pos->color[i + 2] = ending.color[i];
    }
    return 1;
}

int probe_code(const Position &pos) {
    if (pos.count == 2)
        return kings_apart(pos.square[0], pos.square[1]) ? CODE_DRAW : CODE_ILLEGAL;
    EndingRef ref = find_ending(pos);
    if (ref.ending < 0)
        return NO_TABLE;
    Position oriented = orient_position(pos, ref);
    const Ending &ending = endings[ref.ending];
    const uint8_t *table = ending.data[oriented.side];
    if (table == nullptr)
        return NO_TABLE;
    int64_t index = position_index(ending, oriented);
    if (index < 0)
        return CODE_ILLEGAL;
    return table[index];
}

} // namespace egbb
