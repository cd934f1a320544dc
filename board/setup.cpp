// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// Position setup: the initial position and a position from FEN text. What a new game or a
// set-up means for the rest of the engine (the game flags, the depth limit, the tables) is done
// by the front end around these.
#include <cstring>

#include "board/board.h"

static const int INITIAL_KIND[64] = {
    ROOK,  KNIGHT, BISHOP, QUEEN, KING,  BISHOP, KNIGHT, ROOK,  //
    PAWN,  PAWN,   PAWN,   PAWN,  PAWN,  PAWN,   PAWN,   PAWN,  //
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY, //
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY, //
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY, //
    EMPTY, EMPTY,  EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY,  EMPTY, //
    PAWN,  PAWN,   PAWN,   PAWN,  PAWN,  PAWN,   PAWN,   PAWN,  //
    ROOK,  KNIGHT, BISHOP, QUEEN, KING,  BISHOP, KNIGHT, ROOK,  //
};

static const int INITIAL_COLOR[64] = {
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, //
    BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, //
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, //
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, //
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, //
    EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, //
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, //
    WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, //
};

// Piece kind by letter ('a' = 0), the same for both cases; EMPTY for a letter that names no
// piece.
static const int LETTER_KIND[26] = {
    EMPTY, BISHOP, EMPTY, EMPTY, EMPTY,  EMPTY, EMPTY, EMPTY, EMPTY, // a .. i
    EMPTY, KING,   EMPTY, EMPTY, KNIGHT, EMPTY, PAWN,  QUEEN, ROOK,  // j .. r
    EMPTY, EMPTY,  EMPTY, EMPTY, EMPTY,  EMPTY, EMPTY, EMPTY,        // s .. z
};

void fill_square_distance() {
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            int rows = row_of(a) - row_of(b);
            int files = file_of(a) - file_of(b);
            rows = rows < 0 ? -rows : rows;
            files = files < 0 ? -files : files;
            square_distance[a][b] = rows > files ? rows : files;
        }
    }
}

void new_game() {
    for (int square = 0; square < 64; square++) {
        board_kind[square] = INITIAL_KIND[square];
        board_color[square] = INITIAL_COLOR[square];
    }
    side_to_move = WHITE;
    engine_side = BLACK;
    history_count = 0;
    fifty_count = 0;
    ep_square = NO_SQUARE;
    castle_rights = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
    king_square[WHITE] = 60;
    king_square[BLACK] = 4;
    for (int side = 0; side < 2; side++) {
        piece_count[side][PAWN] = 8;
        piece_count[side][KNIGHT] = 2;
        piece_count[side][BISHOP] = 2;
        piece_count[side][ROOK] = 2;
        piece_count[side][QUEEN] = 1;
        piece_count[side][KING] = 0;
    }
    update_material();
    compute_key();
    compute_occupancy();
    fill_square_distance();
    BOARD_CHECK();
}

// A parsed setup text, complete before anything global is touched.
struct FenState {
    int kind[64];
    int color[64];
    int side;      // WHITE, BLACK, or EMPTY when the side field named neither
    int rights;    // CASTLE_* bits
    int ep_square; // as written in the text, before the plausibility test
    int king_square[2];
    int count[2][6];
};

// Piece kind of a letter of either case, or EMPTY for any other character.
static int letter_kind(char c) {
    if (c >= 'A' && c <= 'Z')
        return LETTER_KIND[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return LETTER_KIND[c - 'a'];
    return EMPTY;
}

static int is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The placement field: fills 64 squares or reports failure. On success *pos is the index of the
// first character after the one that completed square 63.
static int parse_placement(const char *text, int *pos, FenState &fen) {
    int square = 0;
    int i = 0;
    while (square < 64) {
        char c = text[i];
        if (c == '\0')
            return 0; // too few squares
        i++;
        if (c >= '1' && c <= '8') {
            int run = c - '0';
            if (square + run > 64)
                return 0; // the run passes square 63
            for (int k = 0; k < run; k++, square++) {
                fen.kind[square] = EMPTY;
                fen.color[square] = EMPTY;
            }
        } else if (is_letter(c)) {
            int kind = letter_kind(c);
            if (kind == EMPTY)
                return 0; // a letter that names no piece
            fen.kind[square] = kind;
            fen.color[square] = c >= 'A' && c <= 'Z' ? WHITE : BLACK;
            square++;
        }
        // Anything else, the row slash among it, is skipped without advancing.
    }
    // A run or a piece letter where the side field belongs would be a 65th square; "b" is
    // read as the side.
    char next = text[i];
    if ((next >= '1' && next <= '8') || (next != 'b' && letter_kind(next) != EMPTY))
        return 0;
    *pos = i;
    return 1;
}

// The side, castling and en-passant fields, read from text[pos] on. Never reads past the end.
static void parse_state_fields(const char *text, int pos, FenState &fen) {
    fen.side = EMPTY;
    if (text[pos] == 'w')
        fen.side = WHITE;
    else if (text[pos] == 'b')
        fen.side = BLACK;
    if (text[pos] != '\0')
        pos++;

    fen.rights = 0;
    if (text[pos] == '-') {
        pos++;
    } else {
        for (;; pos++) {
            char c = text[pos];
            if (c == 'K')
                fen.rights |= CASTLE_WK;
            else if (c == 'Q')
                fen.rights |= CASTLE_WQ;
            else if (c == 'k')
                fen.rights |= CASTLE_BK;
            else if (c == 'q')
                fen.rights |= CASTLE_BQ;
            else
                break;
        }
    }

    char file = text[pos];
    char rank = file != '\0' ? text[pos + 1] : '\0';
    fen.ep_square = square_of_text(file, rank);
}

// An en-passant square is kept only where a double push of the side not to move can just have
// happened: on its third rank, empty, its pawn in front and the square behind empty.
static int plausible_ep_square(const FenState &fen, int side) {
    int e = fen.ep_square;
    if (e == NO_SQUARE)
        return NO_SQUARE;
    int pusher = opponent(side);
    int pawn_at = side == WHITE ? e + 8 : e - 8;   // where the pushed pawn now stands
    int origin_at = side == WHITE ? e - 8 : e + 8; // where it came from
    int wanted_row = side == WHITE ? 2 : 5;
    if (row_of(e) != wanted_row || fen.color[e] != EMPTY)
        return NO_SQUARE;
    if (fen.kind[pawn_at] != PAWN || fen.color[pawn_at] != pusher)
        return NO_SQUARE;
    if (fen.color[origin_at] != EMPTY)
        return NO_SQUARE;
    return e;
}

// Counts pieces and finds the kings; refuses anything but one king per side and pawns off the
// first and last ranks.
static int count_pieces(FenState &fen) {
    int kings[2] = {0, 0};
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < 6; kind++)
            fen.count[side][kind] = 0;
    for (int square = 0; square < 64; square++) {
        int color = fen.color[square];
        int kind = fen.kind[square];
        if (color == EMPTY)
            continue;
        if (kind == KING) {
            kings[color]++;
            fen.king_square[color] = square;
        } else {
            if (kind == PAWN && (row_of(square) == 0 || row_of(square) == 7))
                return 0;
            fen.count[color][kind]++;
        }
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1;
}

// The castling rights of the text that the placement can have: a right needs its king on its
// first square and its rook in its corner. Others would let the move validation take an ordinary
// king or rook move for a castling.
static int possible_castle_rights(const FenState &fen) {
    struct RightNeeds {
        int right, color, king_at, rook_at;
    };
    static const RightNeeds NEEDS[] = {
        {CASTLE_WK, WHITE, 60, 63},
        {CASTLE_WQ, WHITE, 60, 56},
        {CASTLE_BK, BLACK, 4, 7},
        {CASTLE_BQ, BLACK, 4, 0},
    };
    int rights = 0;
    for (const RightNeeds &n : NEEDS) {
        int king = fen.kind[n.king_at] == KING && fen.color[n.king_at] == n.color;
        int rook = fen.kind[n.rook_at] == ROOK && fen.color[n.rook_at] == n.color;
        if ((fen.rights & n.right) != 0 && king && rook)
            rights |= n.right;
    }
    return rights;
}

// Whether the side not to move stands in check on the parsed board. is_attacked reads the
// global arrays and what is kept beside them (counts, king squares, occupancy), so the parsed
// board is lent to them and the old one put back.
static int opponent_in_check(const FenState &fen, int side) {
    int saved_kind[64];
    int saved_color[64];
    int saved_count[2][6];
    int saved_kings[2];
    uint64_t saved_occupied[2];
    uint64_t saved_kinds[KING + 1];
    std::memcpy(saved_kind, board_kind, sizeof board_kind);
    std::memcpy(saved_color, board_color, sizeof board_color);
    std::memcpy(saved_count, piece_count, sizeof piece_count);
    std::memcpy(saved_kings, king_square, sizeof king_square);
    std::memcpy(saved_occupied, occupied, sizeof occupied);
    std::memcpy(saved_kinds, kind_squares, sizeof kind_squares);
    std::memcpy(board_kind, fen.kind, sizeof board_kind);
    std::memcpy(board_color, fen.color, sizeof board_color);
    std::memcpy(piece_count, fen.count, sizeof piece_count);
    std::memcpy(king_square, fen.king_square, sizeof king_square);
    compute_occupancy();
    int other = opponent(side);
    int attacked = is_attacked(fen.king_square[other], other);
    std::memcpy(board_kind, saved_kind, sizeof board_kind);
    std::memcpy(board_color, saved_color, sizeof board_color);
    std::memcpy(piece_count, saved_count, sizeof piece_count);
    std::memcpy(king_square, saved_kings, sizeof king_square);
    std::memcpy(occupied, saved_occupied, sizeof occupied);
    std::memcpy(kind_squares, saved_kinds, sizeof kind_squares);
    return attacked;
}

int load_fen(const char *text) {
    if (text == nullptr)
        return 0;
    FenState fen;
    int pos = 0;
    if (!parse_placement(text, &pos, fen))
        return 0;
    parse_state_fields(text, pos, fen);
    if (!count_pieces(fen))
        return 0;
    // A side field naming neither colour keeps the previous side to move.
    int side = fen.side == EMPTY ? side_to_move : fen.side;
    if (side != WHITE && side != BLACK)
        return 0;
    if (opponent_in_check(fen, side))
        return 0;

    // Commit.
    std::memcpy(board_kind, fen.kind, sizeof board_kind);
    std::memcpy(board_color, fen.color, sizeof board_color);
    if (fen.side != EMPTY) {
        side_to_move = fen.side;
        engine_side = opponent(fen.side);
    }
    castle_rights = possible_castle_rights(fen);
    ep_square = plausible_ep_square(fen, side_to_move);
    fifty_count = 0;
    history_count = 0;
    for (int side_index = 0; side_index < 2; side_index++) {
        for (int kind = 0; kind < 6; kind++)
            piece_count[side_index][kind] = fen.count[side_index][kind];
        king_square[side_index] = fen.king_square[side_index];
    }
    update_material();
    compute_key();
    compute_occupancy();
    fill_square_distance();
    BOARD_CHECK();
    return 1;
}

int load_fen_record(const char *fen) {
    if (fen == nullptr)
        return 0;
    // Room for the first four fields joined; a record whose fields do not fit is refused (the
    // fields of a real position take less than a hundred characters).
    constexpr int TEXT_SIZE = 512;
    char text[TEXT_SIZE];
    int length = 0;
    int fields = 0;
    const char *p = fen;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            p++;
        if (*p == '\0')
            break;
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            p++;
        int field_length = static_cast<int>(p - start);
        fields++;
        if (fields == 2 && (field_length != 1 || (*start != 'w' && *start != 'b')))
            return 0;
        if (fields <= 4) {
            if (length + field_length >= TEXT_SIZE)
                return 0;
            for (int i = 0; i < field_length; i++)
                text[length++] = start[i];
        }
    }
    if (fields < 4 || fields > 6)
        return 0;
    text[length] = '\0';
    return load_fen(text);
}
