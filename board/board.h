// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The one position of the engine: codes, records, the board globals, keys, setup, making and
// unmaking moves, attack detection, move generation, move validation and repetition.
#pragma once

#include <cstdint>

// Marks the state of which every search thread keeps its own copy: the position and its
// history, the evaluation's scratch, the search's tables and counters. A new thread's copy
// starts as the program's does (zero, or the initial value written beside the definition);
// the search threads are given the root position before they search.
// The core is linked into executables only, so the local-exec model applies: every access is
// one offset from the thread pointer, as cheap as a plain global's.
#if defined(__GNUC__) && !defined(_WIN32)
#define PER_THREAD __thread __attribute__((tls_model("local-exec")))
#elif defined(__GNUC__)
#define PER_THREAD __thread
#else
#define PER_THREAD thread_local
#endif

// Loads and stores of memory that other search threads may read or write at the same time
// (the shared transposition table, the stop flags, the node counts): relaxed atomic accesses,
// plain moves on the processors the engine runs on, but never torn within one field.
template <typename T> inline T relaxed_load(const T &place) {
    return __atomic_load_n(&place, __ATOMIC_RELAXED);
}
template <typename T> inline void relaxed_store(T &place, T value) {
    __atomic_store_n(&place, value, __ATOMIC_RELAXED);
}

// Piece kinds. EMPTY also serves as "no side" where a colour is expected.
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;

// Colours; the opponent of c is 1 - c.
constexpr int BLACK = 0;
constexpr int WHITE = 1;

constexpr int NO_SQUARE = -1;

// Castling-rights bits.
constexpr int CASTLE_WK = 1;
constexpr int CASTLE_WQ = 2;
constexpr int CASTLE_BK = 4;
constexpr int CASTLE_BQ = 8;

// Move types. Every type of MOVE_PROMO_Q or more is a promotion.
constexpr int MOVE_NONE = 0;
constexpr int MOVE_NORMAL = 1;
constexpr int MOVE_CASTLE = 2;
constexpr int MOVE_EP = 3;
constexpr int MOVE_DOUBLE = 4;
constexpr int MOVE_PROMO_Q = 5;
constexpr int MOVE_PROMO_R = 6;
constexpr int MOVE_PROMO_B = 7;
constexpr int MOVE_PROMO_N = 8;

constexpr int MAX_MOVES = 218;
constexpr int MAX_HISTORY = 2048;
// Plies of a search line that the ply-indexed tables (killers, principal variation) hold.
constexpr int MAX_PLY = 64;

// Material values kept by the board's bookkeeping.
constexpr int VALUE_PAWN = 100;
constexpr int VALUE_KNIGHT = 315;
constexpr int VALUE_BISHOP = 320;
constexpr int VALUE_ROOK = 500;
constexpr int VALUE_QUEEN = 950;

// A move: from and to squares, its MoveType and its ordering score.
struct Move {
    int32_t from;
    int32_t to;
    int32_t type;
    int32_t score;
};

// The all-zero move, meaning "no move".
constexpr Move no_move = {0, 0, 0, 0};
// Whether m stands for no move: the squares of no_move (a1 to a1 is no move of any piece).
inline bool is_no_move(const Move &m) { return m.from == 0 && m.to == 0; }

// One entry of the history stack; the first four fields are the move itself.
struct UndoRecord {
    int32_t from;
    int32_t to;
    int32_t type;
    int32_t score;
    int32_t captured; // board_kind of the destination before the move
    int32_t rights;   // castle_rights before the move
    int32_t ep;       // ep_square before the move
    int32_t fifty;    // fifty_count before the move
    int32_t key_low;  // position_key before the move, low 32 bits
    int32_t key_high; // position_key before the move, high 32 bits
};

// The position key a record keeps: the key before its move.
inline uint64_t record_key(const UndoRecord &r) {
    return static_cast<uint64_t>(static_cast<uint32_t>(r.key_low)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(r.key_high)) << 32);
}

// A caller-owned move list is a plain array of MAX_MOVES moves.
using MoveList = Move[MAX_MOVES];

inline int opponent(int color) { return 1 - color; }
inline int row_of(int square) { return square >> 3; }
inline int file_of(int square) { return square & 7; }
inline bool same_squares(const Move &a, const Move &b) { return a.from == b.from && a.to == b.to; }
// The letter a promotion type adds to a move's text (q, r, b, n); a blank for any other type.
inline char promotion_letter(int type) {
    return type >= MOVE_PROMO_Q && type <= MOVE_PROMO_N ? "qrbn"[type - MOVE_PROMO_Q] : ' ';
}

// 0 for a light square, 1 for a dark one (a8 is light).
inline int square_color(int square) { return (row_of(square) + file_of(square)) & 1; }
// The square of the other colour's view: the same file, the rank counted from the other side.
inline int mirror(int square) { return square ^ 56; }
// The square of a file (0 = a) and a rank (1..8), for naming squares in tables.
constexpr int square_of(int file, int rank) { return file + 8 * (8 - rank); }

// ---- Notation (board/notation.cpp) ----
// Room for a move's text: four square characters, a promotion letter or blank, the end.
constexpr int MOVE_TEXT_SIZE = 6;
// The square named by a file letter and a rank digit, or NO_SQUARE when they name none.
int square_of_text(char file, char rank);
// Writes a move's text into text (MOVE_TEXT_SIZE characters): e2e4, e7e8q. A move that is no
// promotion ends after its squares, or with padded gets a blank in the letter's place, as the
// move line, the hint and the thinking lines send it.
void write_move_text(char *text, int from, int to, int type, int padded);
// The unpadded text in a buffer of its own, overwritten by the next call.
const char *move_to_text(int from, int to, int type);
// The promotion a letter asks for (q, r, b, n in either case); MOVE_NORMAL for any other.
int promotion_of_letter(char letter);

// ---- The position (board/position.cpp; each global is described where it is defined) ----
extern PER_THREAD int board_kind[64];
extern PER_THREAD int board_color[64];
extern PER_THREAD int side_to_move;
extern int engine_side;
extern PER_THREAD int castle_rights;
extern PER_THREAD int ep_square;
extern PER_THREAD int fifty_count;
extern PER_THREAD int history_count;
extern PER_THREAD int search_ply;
extern PER_THREAD uint64_t position_key;
extern PER_THREAD int piece_count[2][6];
extern PER_THREAD uint64_t occupied[2];
extern PER_THREAD uint64_t kind_squares[KING + 1];
extern PER_THREAD int king_square[2];
extern PER_THREAD int piece_material[2];
extern PER_THREAD int pawn_material[2];
extern PER_THREAD UndoRecord history_stack[MAX_HISTORY];
extern uint64_t piece_keys[2][6][64];
extern uint64_t side_key;
extern uint64_t ep_keys[64];
extern int square_distance[64][64];
extern const int castle_mask[64];

// 1 when the square holds a piece of this kind and colour.
inline int holds(int square, int kind, int color) {
    return board_kind[square] == kind && board_color[square] == color;
}

void init_keys();
uint32_t rand32();
uint64_t rand64();
// The key of the current board, side and ep square, computed by a full scan.
uint64_t key_of_position();
void compute_key();
// The occupancy masks and kind_squares recomputed from the two arrays: what the setups call
// after filling the board.
uint64_t occupancy_of(int color);
// The squares of both colours that hold a kind, by a scan of board_kind.
uint64_t kind_squares_of(int kind);
void compute_occupancy();
// The bit of a square in an occupancy mask.
inline uint64_t square_bit(int square) { return uint64_t{1} << square; }
// The lowest square of a non-empty mask.
inline int lowest_square(uint64_t mask) { return __builtin_ctzll(mask); }
// The number of squares in a mask.
inline int square_count(uint64_t mask) {
    mask -= (mask >> 1) & 0x5555555555555555;
    mask = (mask & 0x3333333333333333) + ((mask >> 2) & 0x3333333333333333);
    mask = (mask + (mask >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<int>((mask * 0x0101010101010101) >> 56);
}
// For each kind PAWN..KING, the squares of both colours that hold it (kind_squares); a colour's
// own come from masking with occupied[color].
inline void squares_by_kind(uint64_t (&squares)[KING + 1]) {
    for (int kind = PAWN; kind <= KING; kind++)
        squares[kind] = kind_squares[kind];
}
void update_material();
// Both sides' piece and pawn material together.
inline int material_on_board() {
    return piece_material[WHITE] + piece_material[BLACK] + pawn_material[WHITE] +
           pawn_material[BLACK];
}

// ---- Setup (board/setup.cpp) ----
void new_game();
// Sets the position from the joined FEN text (placement, side, castling, ep run together).
// Returns 1 on success; 0 for a text that is no playable position, leaving everything as it was.
int load_fen(const char *text);
// Sets the position from a normal FEN record (fields separated by blanks, the move counters
// optional): its first four fields are joined and handed to load_fen. Returns 1, or 0 for a
// record without four to six fields, with a side other than "w" or "b" (load_fen would keep
// the previous side), or that load_fen refuses.
int load_fen_record(const char *fen);
void fill_square_distance();

// ---- Making and unmaking (board/make_move.cpp) ----
int make_move(int from, int to, int type, int score);
inline int make_move(const Move &m) { return make_move(m.from, m.to, m.type, m.score); }
void unmake_move();
// Whether make_move would accept the move of the side to move, answered without making it in
// the common cases: a king step is tested on its destination, any other move while not in check
// along the one ray from the king through its square; castling, en passant and every move out of
// check are made and taken back. The position is left as it was.
int is_legal_move(const Move &m);

// ---- Ray tables (board/rays.cpp) ----
// Directions of RayTables::ray: the four diagonals (offsets -9, -7, +9, +7), then the four
// lines (-1, +1, -8, +8). A bishop walks the first four, a rook the last four, a queen all.
constexpr int DIR_NW = 0;
constexpr int DIR_NE = 1;
constexpr int DIR_SE = 2;
constexpr int DIR_SW = 3;
constexpr int DIR_W = 4;
constexpr int DIR_E = 5;
constexpr int DIR_N = 6;
constexpr int DIR_S = 7;

// Squares reached from each square, in the order the generators emit their moves.
struct RayTables {
    int8_t ray[64][8][7];        // [square][direction] squares outward, nearest first
    int8_t ray_length[64][8];    // squares on board along each ray (0..7)
    int8_t knight_target[64][8]; // knight jumps in the offset order -6 -10 -15 -17 6 10 15 17
    int8_t knight_targets[64];
    int8_t king_target[64][8]; // king steps in the offset order -1 1 -8 8 -9 -7 7 9
    int8_t king_targets[64];
    uint64_t ray_mask[64][8]; // [square][direction] the squares of ray as a mask
    uint64_t knight_mask[64]; // the knight_target squares as a mask
    uint64_t king_mask[64];   // the king_target squares as a mask
    // [kind][square] the squares a knight, bishop, rook, queen or king reaches from the square
    // on an empty board; none for a pawn
    uint64_t reach_mask[KING + 1][64];
    int8_t direction[64][64]; // [from][to] the direction whose ray reaches to, or -1
};

// Built at compile time and never written.
extern const RayTables rays;

// The first square along the ray from square that is set in occupancy, or -1 when none is.
// The diagonals -9 and -7 and the lines -1 and -8 run towards lower squares, the others higher.
inline int first_on_ray(int square, int direction, uint64_t occupancy) {
    uint64_t on_ray = rays.ray_mask[square][direction] & occupancy;
    if (on_ray == 0)
        return -1;
    if (direction == DIR_SE || direction == DIR_SW || direction == DIR_E || direction == DIR_S)
        return __builtin_ctzll(on_ray);
    return 63 - __builtin_clzll(on_ray);
}

// ---- Attacks (board/attacks.cpp) ----
// What a bishop or a rook on one square reaches over a given occupancy, found with one multiply:
// the occupancy's squares that can stop the slider (mask) times magic, shifted right by shift,
// index the slider's reach for every subset of mask without two subsets of different reach
// meeting. Filled once at start-up, before main runs, and never written after.
struct SliderTable {
    uint64_t mask;           // the slider's rays without their last squares
    uint64_t magic;          // the multiplier
    const uint64_t *reaches; // the reach of each index
    int shift;               // 64 minus the bits of an index
};
extern SliderTable bishop_tables[64];
extern SliderTable rook_tables[64];

// The squares a bishop, rook or queen on square reaches when the squares of men are occupied:
// along each of its rays up to and including the first square of men, or to the board's edge.
// The square itself and what stands on it do not matter.
inline uint64_t slider_reach(const SliderTable &table, uint64_t men) {
    return table.reaches[((men & table.mask) * table.magic) >> table.shift];
}
inline uint64_t bishop_attacks(int square, uint64_t men) {
    return slider_reach(bishop_tables[square], men);
}
inline uint64_t rook_attacks(int square, uint64_t men) {
    return slider_reach(rook_tables[square], men);
}
inline uint64_t queen_attacks(int square, uint64_t men) {
    return bishop_attacks(square, men) | rook_attacks(square, men);
}

// The men of attacker that attack square, with the sliders' rays stopping at the squares of men
// (the kinds and colours read from the board): pawns, knights and the king from the masks of
// the square, the sliders from one bishop and one rook lookup, without a branch.
inline uint64_t attackers_of(int square, int attacker, uint64_t men) {
    // A pawn attacks from a diagonal neighbour: a White one from the rank after the square's
    // (towards h1), a Black one from the rank before it. Past the board's edge the rank number
    // wraps round to the far side, where the square has no neighbour.
    static_assert(WHITE == 1 && BLACK == 0, "the step to the pawns' rank is 2 * attacker - 1");
    const uint64_t pawn_rank = uint64_t{0xff} << ((square + 16 * attacker - 8) & 56);
    const uint64_t pawns_from =
        rays.king_mask[square] & rays.reach_mask[BISHOP][square] & pawn_rank;
    const uint64_t queens = kind_squares[QUEEN];
    return occupied[attacker] &
           ((pawns_from & kind_squares[PAWN]) | (rays.knight_mask[square] & kind_squares[KNIGHT]) |
            (rays.king_mask[square] & kind_squares[KING]) |
            (bishop_attacks(square, men) & (kind_squares[BISHOP] | queens)) |
            (rook_attacks(square, men) & (kind_squares[ROOK] | queens)));
}

int is_attacked(int square, int defender);
// is_attacked without the attacking side's king: whether another piece of the opponent of
// defender reaches the square.
int is_attacked_except_king(int square, int defender);
int in_check(int side);
// is_attacked with the sliders' rays stopping at the squares of men instead of the board's
// occupancy: what the square would see once the men stood there (the kinds and colours read
// from the board for the squares of men that hold someone).
int is_attacked_over(int square, int defender, uint64_t men);
// The direction of the ray tables that leads from one square to the other, or -1 when they
// share no line or diagonal (or are the same square).
int direction_between(int from, int to);

// The squares attacked by the pieces of one colour other than its king, as is_attacked and
// is_attacked_except_king judge them (the content of an attacked square does not matter), and
// the colour's pawns.
struct SideAttacks {
    uint64_t attacks;
    uint64_t pawns;
};
// Both colours' maps, by colour.
void side_attacks(SideAttacks (&maps)[2]);

// A remembered answer of side_to_move_in_check.
constexpr int CHECK_UNKNOWN = -1;
struct CheckMemo {
    uint64_t key; // position_key of the position the answer belongs to
    int state;    // 0, 1 or CHECK_UNKNOWN
};
extern PER_THREAD CheckMemo check_memo[MAX_HISTORY + 1];
// in_check(side_to_move), remembered for the current history index and key.
int side_to_move_in_check();
// side_to_move_in_check() with the remembered answer read in place, as make_move and the null
// move mostly leave one; for a history index up to MAX_HISTORY.
inline int known_in_check() {
    const CheckMemo &memo = check_memo[history_count];
    if (memo.key == position_key && memo.state != CHECK_UNKNOWN)
        return memo.state;
    return side_to_move_in_check();
}

// ---- A copy of the position, for another search thread (board/position.cpp) ----
// The position with its history and check memos, as save_position took it from one thread and
// restore_position gives it to another. Only the records in use are copied.
struct PositionCopy {
    int board_kind[64];
    int board_color[64];
    int side_to_move;
    int castle_rights;
    int ep_square;
    int fifty_count;
    int history_count;
    uint64_t position_key;
    int piece_count[2][6];
    uint64_t occupied[2];
    uint64_t kind_squares[KING + 1];
    int king_square[2];
    int piece_material[2];
    int pawn_material[2];
    UndoRecord history_stack[MAX_HISTORY];
    CheckMemo check_memo[MAX_HISTORY + 1];
};
// Copies this thread's position into copy.
void save_position(PositionCopy &copy);
// Makes copy this thread's position, at search ply 0.
void restore_position(const PositionCopy &copy);

// ---- Generation (board/movegen.cpp) ----
// The search's move-ordering data, which the generators read (defined in board/movegen.cpp).
extern PER_THREAD int history_table[64][64];
extern PER_THREAD Move killer1[MAX_PLY];
extern PER_THREAD Move killer2[MAX_PLY];
extern PER_THREAD Move mate_killer[MAX_PLY];
// The score of a non-promotion move at generation time, from the board before the move and
// the current search_ply.
int order_score(int from, int to);
int generate_moves(int side, Move *list);
int generate_captures(int side, Move *list);

// ---- Validation and repetition (board/validate.cpp) ----
int special_move_type(int from, int to, const char *text);
// Plays the generated move of the side to move with these squares and type that make_move
// accepts; 1 when one was played, 0 when none (the position unchanged).
int play_generated_move(int from, int to, int type);
// The number of legal moves of the side to move; the position is left as it was.
int legal_move_count();
int repetition_count();
// Earlier occurrences, within the same window, of the current position with the same side to
// move, castling rights and en-passant right, the way a front end judges a repetition claim.
int claim_repetition_count();

// ---- Consistency (board/board_check.cpp) ----
// Recomputes from the two arrays everything kept beside them; 1 when all agree.
int board_is_consistent();
void board_check_failed(const char *file, int line);

// QUILLET_BOARD_CHECKS comes from the build: 1 in Debug, sanitizer and fuzz builds.
#ifndef QUILLET_BOARD_CHECKS
#define QUILLET_BOARD_CHECKS 0
#endif
#if QUILLET_BOARD_CHECKS
#define BOARD_CHECK()                                                                              \
    do {                                                                                           \
        if (!board_is_consistent())                                                                \
            board_check_failed(__FILE__, __LINE__);                                                \
    } while (0)
#else
#define BOARD_CHECK()                                                                              \
    do {                                                                                           \
    } while (0)
#endif
