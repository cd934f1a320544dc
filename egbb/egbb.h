// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The endgame bitbase component: distance-to-mate tables for every ending of at most four men
// (the two kings and at most two other men of any kinds and colours), the files that hold
// them, the lookups of the loadable library and the retrograde generator that computes them.
// The component shares nothing with the engine: the library is loaded into the engine's
// process, so everything here lives in namespace egbb and the library exports only its two
// C functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace egbb {

// ---- Board geometry (egbb/geometry.cpp) ----
// Squares are numbered a1 = 0, h1 = 7, a8 = 56, h8 = 63, as the library's callers number them.
constexpr int file_of(int square) { return square & 7; }
constexpr int rank_of(int square) { return square >> 3; }
constexpr uint64_t bit(int square) { return uint64_t(1) << square; }
// The lowest square of a non-empty set.
inline int lowest_square(uint64_t set) { return __builtin_ctzll(set); }

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Kinds of men. The order Q, R, B, N, P is the order of the letters in an ending's name.
constexpr int KING = 0;
constexpr int QUEEN = 1;
constexpr int ROOK = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int PAWN = 5;

constexpr int MAX_MEN = 4;

// A position of two to four men. Men 0 and 1 are always the white and the black king; the
// others follow in any order. No castling right and no en-passant right exists in the tables.
struct Position {
    int count; // men on the board, 2 to 4
    int side;  // WHITE or BLACK to move
    int square[MAX_MEN];
    int kind[MAX_MEN];
    int color[MAX_MEN];
};

// Squares a king or a knight attacks, squares a pawn of each colour attacks.
extern uint64_t king_attacks[64];
extern uint64_t knight_attacks[64];
extern uint64_t pawn_attacks[2][64];
// Squares strictly between two squares on a common rank, file or diagonal; 0 otherwise.
extern uint64_t between[64][64];
// 1 where two different squares share a rank or file (rook_line) or a diagonal (bishop_line).
extern uint8_t rook_line[64][64];
extern uint8_t bishop_line[64][64];
// The eight directions (rook directions 0 to 3, bishop directions 4 to 7): the squares met
// from a square towards the edge, nearest first, and how many there are.
extern int8_t ray_square[64][8][7];
extern int8_t ray_length[64][8];

// The image of each square under the eight symmetries of the board, given as bits applied in
// this order: 4 swaps file and rank (mirror in the a1-h8 diagonal), 1 mirrors the files,
// 2 mirrors the ranks.
extern int8_t symmetric_square[8][64];
inline int transform_square(int symmetry, int square) { return symmetric_square[symmetry][square]; }

// Fills the tables above and the ending registry below; safe to call more than once, but the
// first call must not race with any other use of the component.
void init_egbb();
// The part of init_egbb that fills the ending registry and the index tables.
void init_ending_registry();

uint64_t occupied_squares(const Position &pos);
// 1 when a man of that kind and colour on from attacks the square to, given the occupied set.
int attacks_square(int kind, int color, int from, int to, uint64_t occupied);
// 1 when some man of by_color attacks the square.
int is_attacked(const Position &pos, int square, int by_color);
// 1 when the king of that colour is attacked.
int in_check(const Position &pos, int color);

// ---- Table values (egbb/values.cpp) ----
// One byte per position: CODE_DRAW for a draw (and, while a table is generated, for a
// position not decided yet), CODE_ILLEGAL for a position that cannot occur or is not the
// stored one of its symmetry class, otherwise 1 + the plies to mate with best play: odd plies
// mean the side to move mates, even plies that it is mated (0 plies: mated now).
constexpr int CODE_DRAW = 0;
constexpr int CODE_ILLEGAL = 255;
constexpr int MAX_PLIES = 250;
// probe_code's answer when the ending's table is not loaded.
constexpr int NO_TABLE = -1;

// Values on an ordered scale for comparing outcomes, from the side to move's point of view:
// a mate in p plies is VALUE_MATE - p, being mated in p plies is -(VALUE_MATE - p), a draw 0.
constexpr int VALUE_MATE = 1000;
int value_of_code(int code);
int code_of_value(int value);
// The value of a position whose best move leads to a position of the given value.
int parent_value(int child_value);
// The plies of a decided value (0 for a draw).
int plies_of_value(int value);

// ---- Endings and their index (egbb/endings.cpp) ----
// An ending is stored with the stronger side as White: the pieces of the name's first part
// belong to White, those after the second k to Black. Man 2 has kind[0] and color[0], man 3
// kind[1] and color[1]. The colour-reversed endings are answered by reversing the position.
struct Ending {
    char name[8];           // "kqkr": the file name without its extension
    int men;                // 3 or 4
    int kind[2];            // the men besides the kings
    int color[2];           // and their colours
    int has_pawns;          // 1: only the file mirror is used, 0: all eight symmetries
    int identical;          // 1 when the two men have the same kind and colour
    uint32_t piece_span;    // positions per king pair
    uint32_t size;          // positions per side to move
    const uint8_t *data[2]; // the table of each side to move, null while none is loaded
};

constexpr int ENDING_COUNT = 35;
// Every ending with a table, the three-man endings first; written by init_egbb, the data
// pointers by whoever provides the tables (the file loader or the generator).
extern Ending endings[ENDING_COUNT];

// The ending of that name, or -1.
int find_ending_by_name(const char *name);
// The ending of a position's material in the stored orientation and whether the position has
// to be colour-reversed to reach it; ending -1 for two bare kings or more than four men.
struct EndingRef {
    int ending;
    int reversed;
};
EndingRef find_ending(const Position &pos);
// The position turned into its ending's stored form: colours reversed when needed and the
// men in the ending's order.
Position orient_position(const Position &pos, EndingRef ref);
// The index of an oriented position in its ending (both sides to move share the index), or
// -1 when the position cannot be indexed (kings adjacent or on one square, pawns on the first
// or last rank, two identical men on one square). Among the symmetric forms of a position the
// one of lowest index is the stored one.
int64_t position_index(const Ending &ending, const Position &pos);
// The position at an index with the given side to move; 0 when the index holds no position
// that could be set up (men on one square), 1 otherwise. The position may still be illegal or
// be a non-stored symmetric form.
int decode_index(int ending, uint32_t index, int side, Position *pos);
// The table code of any position of up to four men: NO_TABLE when its ending's table is not
// there, CODE_ILLEGAL when the position is illegal (or cannot be indexed), otherwise its code.
// Bare kings give CODE_DRAW without a table.
int probe_code(const Position &pos);

// ---- Table files (egbb/table_files.cpp, egbb/file_map.cpp) ----
// A table file is named after its ending with the extension ".egb": a 16-byte header (the
// 8 bytes "QUILLETB" and the ending's name padded with zero bytes), then the codes with White
// to move, then those with Black to move, one byte each in index order.
constexpr int TABLE_HEADER_SIZE = 16;
// Writes one ending's two tables into dir (which ends with its separator); 1 when written.
int write_table_file(const char *dir, int ending, const uint8_t *white_table,
                     const uint8_t *black_table);
// Maps every table file found in dir into memory and points the endings at them; earlier
// mappings are released first. Returns the number of tables loaded.
int load_table_files(const char *dir);
// Releases every mapped table.
void unload_table_files();

struct MappedFile {
    const uint8_t *data; // null when the file could not be mapped
    size_t size;
};
MappedFile map_file(const char *file_name);
void unmap_file(MappedFile file);

// ---- Moves for the generator (egbb/moves.cpp) ----
struct Move {
    int man;         // the man that moves
    int to;          // its target square
    int promotion;   // the kind a pawn becomes, -1 for none
    int captured;    // the man taken (the pawn passed by for en passant), -1 for none
    int double_push; // 1 for a pawn's two-square step
};
// More than the legal moves of any position of four men.
constexpr int MAX_GENERATED_MOVES = 96;

// The position after a move: the man moved (and promoted), the man taken removed with the
// men behind it moving up one place, the other side to move.
Position play_move(const Position &pos, const Move &move);
// Every legal move of the side to move; returns how many.
int generate_moves(const Position &pos, Move *moves);
// The legal en-passant captures of the side to move after the other side's pawn has just
// made a double push to pushed_square; returns how many.
int generate_en_passant(const Position &pos, int pushed_square, Move *moves);
// The positions from which the side not to move could have reached pos by a move that took
// nothing and promoted nothing (some may be illegal); returns how many.
int generate_unmoves(const Position &pos, Position *previous);

// ---- Generator (egbb/generate.cpp) ----
// The endings an ending's captures and promotions lead into; returns how many.
int ending_dependencies(int ending, int *dependencies);
// Computes by retrograde analysis the tables of the wanted endings and of every ending they
// lead into, using up to threads threads; writes each into dir (ending with its separator)
// and leaves it in endings[].data (tables loaded before are released first). Progress lines
// go to log when it is not null. Returns 1 when every table was computed and written.
int generate_tables(const char *dir, const int *wanted, int wanted_count, int threads,
                    std::FILE *log);
// Frees the tables generate_tables left in memory.
void release_generated_tables();

// ---- Scores for the engine (egbb/values.cpp, egbb/library.cpp) ----
// The score answered for a decided position: beyond every static evaluation of a position of
// four men, below the search's mate scores (beyond 9743), and lower for slower wins.
constexpr int SCORE_WIN = 9000;
constexpr int NO_ANSWER = 99999;
int score_of_code(int code);

} // namespace egbb
