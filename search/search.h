// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The search: transposition table, move ordering, iterative deepening, the game and ponder
// searches, quiescence, the clock and input polling, the principal variation and its output.
#pragma once

#include <climits>
#include <cstdint>

#include "board/board.h"

constexpr int MATE = 9999;
constexpr int MATE_THRESHOLD = 9743;
// Budget standing for "no time limit", about 9.3 hours.
constexpr int UNLIMITED_TIME_MS = 33554432;

// ---- The search's inputs, written by the front end ----
extern int max_depth;
extern int move_time_ms;
extern int timed_play;

// ---- Transposition table (search/tt.cpp) ----
constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int PROBE_MISS = 4;
constexpr int PROBE_AVOID_NULL = 5;

// Every search thread reads and writes the table at once, field by field, so a reader may find
// an entry of which one writer wrote some fields and another the rest. check, a mix of all the
// other fields, tells such an entry: it is taken as a miss.
struct HashEntry {
    uint64_t key;
    int32_t bound;
    int32_t depth;
    int32_t score;
    Move move;
    uint32_t check;
};
// The check that belongs with the entry's other fields.
uint32_t hash_entry_check(const HashEntry &entry);

extern HashEntry *hash_table;
extern uint32_t hash_entries;
extern PER_THREAD int null_move_depth;
// Replaces the block by a zero-filled one of entries records from table_allocator. 1, or 0 when
// the block cannot be had (the table is then missing).
int allocate_hash_table(uint32_t entries);
// Zero-fills the block, if there is one.
void clear_hash_table();
// Releases the block; the table is then missing (null, 0 entries).
void free_hash_table();

struct ProbeResult {
    int code;       // BOUND_*, PROBE_MISS or PROBE_AVOID_NULL
    int score;      // valid when code is a bound
    Move hash_move; // the entry's move whenever the key matched, else no_move
};
ProbeResult hash_probe(int depth, int beta);
// Starts loading the current position's slot, so that the probe that follows finds it cached.
void hash_prefetch();
void hash_store(int score, int alpha, int beta, int depth, Move move);
// Depth stored in the slot of the current position (whatever position it holds).
int hash_slot_depth();

// ---- Move ordering (search/ordering.cpp) ----
// history_table, killer1, killer2, mate_killer and order_score: board/board.h, since the
// generators score every move as they write it.
extern PER_THREAD int on_pv;
// What boost_pv_move adds to the line move's score, and give_hash_bonus to the hash move's. The
// capture generator scores no move above 1000500, so in its lists only the line move reaches
// BONUS_PV.
constexpr int BONUS_PV = 10000000;
constexpr int BONUS_HASH = 20000000;

void clear_ordering_tables();
void boost_pv_move(Move *moves, int count);
void give_hash_bonus(Move *moves, int count, Move hash_move);
// A list that pick_move orders keeps PICK_PADDING entries past its moves, whose scores
// pad_move_list sets below every move's: the selection then scans in whole blocks of four.
constexpr int PICK_PADDING = 3;
using PickList = Move[MAX_MOVES + PICK_PADDING];
constexpr int PICK_PAD_SCORE = INT32_MIN;
inline void pad_move_list(Move *moves, int count) {
    for (int k = 0; k < PICK_PADDING; k++)
        moves[count + k].score = PICK_PAD_SCORE;
}
// The rank of the move at position j in the selection: its score, and among equal scores the
// earlier position. Positions stay below 256.
static_assert(MAX_MOVES + PICK_PADDING <= 256, "a rank keeps the position in its low byte");
inline int64_t pick_rank(const Move *moves, int j) {
    return static_cast<int64_t>(moves[j].score) * 256 + (255 - j);
}
// The first move of the highest score from index on goes to index; moves[count] on are padded
// (pad_move_list). One pass takes the highest rank in four interleaved runs, without a branch
// on the scores, and the swap is done even when the move already stands at index.
inline void pick_move(Move *moves, int index, int count) {
    int64_t best0 = pick_rank(moves, index);
    int64_t best1 = pick_rank(moves, index + 1);
    int64_t best2 = pick_rank(moves, index + 2);
    int64_t best3 = pick_rank(moves, index + 3);
    for (int j = index + 4; j < count; j += 4) {
        const int64_t rank0 = pick_rank(moves, j);
        const int64_t rank1 = pick_rank(moves, j + 1);
        const int64_t rank2 = pick_rank(moves, j + 2);
        const int64_t rank3 = pick_rank(moves, j + 3);
        best0 = rank0 > best0 ? rank0 : best0;
        best1 = rank1 > best1 ? rank1 : best1;
        best2 = rank2 > best2 ? rank2 : best2;
        best3 = rank3 > best3 ? rank3 : best3;
    }
    best0 = best1 > best0 ? best1 : best0;
    best2 = best3 > best2 ? best3 : best2;
    best0 = best2 > best0 ? best2 : best0;
    const int position = 255 - static_cast<int>(best0 & 255);
    const Move chosen = moves[position];
    moves[position] = moves[index];
    moves[index] = chosen;
}

// pick_move for a list that is picked from many times: the ranks of its moves are kept beside
// it, so that a step reads one number per move, and the swap carries the ranks along.
struct RankedPicks {
    int64_t rank[MAX_MOVES + PICK_PADDING];
    // The ranks of moves as they stand, before the first step; the padding ranks below all.
    void start(const Move *moves, int count) {
        for (int j = 0; j < count; j++)
            rank[j] = pick_rank(moves, j);
        for (int k = 0; k < PICK_PADDING; k++)
            rank[count + k] = INT64_MIN;
    }
    // pick_move(moves, index, count) on the list that start saw, after the steps before index.
    void pick(Move *moves, int index, int count) {
        int64_t best0 = rank[index];
        int64_t best1 = rank[index + 1];
        int64_t best2 = rank[index + 2];
        int64_t best3 = rank[index + 3];
        for (int j = index + 4; j < count; j += 4) {
            best0 = rank[j] > best0 ? rank[j] : best0;
            best1 = rank[j + 1] > best1 ? rank[j + 1] : best1;
            best2 = rank[j + 2] > best2 ? rank[j + 2] : best2;
            best3 = rank[j + 3] > best3 ? rank[j + 3] : best3;
        }
        best0 = best1 > best0 ? best1 : best0;
        best2 = best3 > best2 ? best3 : best2;
        best0 = best2 > best0 ? best2 : best0;
        const int position = 255 - static_cast<int>(best0 & 255);
        // The move at index goes to position, and its rank with it, as the move there ranks.
        rank[position] = rank[index] + (index - position);
        const Move chosen = moves[position];
        moves[position] = moves[index];
        moves[index] = chosen;
    }
};

// pick_move, the hash bonus given first at index 0.
inline void pick_move_with_hash(Move *moves, int index, int count, Move hash_move) {
    if (index == 0)
        give_hash_bonus(moves, count, hash_move);
    pick_move(moves, index, count);
}
// Updates after a move scored above alpha (history) and at a beta cutoff (killers).
void record_good_move(Move m, int depth);
void record_cutoff(Move m, int score);

// ---- Principal variation and thinking lines (search/output.cpp) ----
extern PER_THREAD Move pv_table[MAX_PLY][MAX_PLY];
extern PER_THREAD int pv_length[MAX_PLY + 2];
extern PER_THREAD int thinking_output;
void update_pv(Move move);
// The thinking line of the root's new best move at depth, when thinking_output is on.
void print_thinking(int depth, int score);
// Set by a protocol that shows the thinking lines in a form of its own: it gets the depth, the
// score, the milliseconds since search_start_ms and the playable start of the root's line;
// null for the form of print_thinking.
extern void (*thinking_line_printer)(int depth, int score, int elapsed_ms, const Move *line,
                                     int length);
// Empties the table; the line it will hold belongs to the current position.
void clear_pv_table();
// How many moves at the start of line (at most count) can be played one after another from the
// current position, each a generated move of its side with the same squares and type that
// make_move accepts. The position is left as it was.
int playable_moves(const Move *line, int count);
// The move that the latest search's line expects in the current position, when the game has
// followed that line from its root and the move can be played here; no_move otherwise.
Move hint_move();

// ---- Clock and stop tests (search/clock.cpp) ----
extern int search_start_ms;
extern int search_deadline_ms;
extern PER_THREAD int search_stopped;
extern PER_THREAD int ponder_stopped;
extern PER_THREAD int64_t node_count;
extern int search_checks_enabled;
extern int (*waiting_input_handler)();
// The game search stops at the first stop test that finds node_count at or past this; 0 for no
// limit. Set only by the UCI protocol's "go nodes".
extern int64_t search_node_limit;
int clock_ms();
// Milliseconds from the clock_ms() reading start_ms until now, correct across a wrap of the
// clock.
int elapsed_ms_since(int start_ms);
// Game-search stop test at node entry; 1 when the node must return.
int search_stop_test();
int ponder_stop_test();

// ---- Input (search/input.cpp) ----
// Nonzero when a line is waiting: in the engine's own input buffer or on standard input.
// A closed or failed input counts as waiting. Never blocks, never consumes input.
int input_available();
// The unread input, after reading without waiting what standard input holds now: *text is its
// first byte and *length its length, valid until the next read. Returns 0 when input has ended
// or failed, or holds more than could be read without waiting; 1 when the bytes shown are all
// that has arrived.
int peek_waiting_input(const char **text, int *length);
// Drops count bytes from the front of the unread input.
void skip_input(int count);
// Reads one line (at most size - 1 characters; a longer line comes in pieces) into buf,
// keeping the line end when it was read. Returns 1, or 0 at end of input.
int read_input_line(char *buf, int size);
// Skips white space (line ends included) and reads one word of at most size - 1 characters
// into buf, leaving the rest of its line in the engine's buffer. Returns 1, or 0 at end of input.
int read_input_word(char *buf, int size);
// Forgets the input read from standard input and not yet handed out (for a caller that puts a
// new standard input in place).
void discard_input();

// ---- Iterative deepening (search/deepening.cpp) ----
// The game search of the engine's turn: fresh tables and clock, then deepening to depth_limit.
Move search_position(int depth_limit);
extern PER_THREAD int search_depth;
// The deepening stops after an iteration whose score proves a mate in at most this many moves
// for the side to move; 0 for no such stop. Set only by the UCI protocol's "go mate".
extern int search_mate_limit;
// The root moves the search may play, when allowed_root_move_count is above 0 (UCI's "go
// searchmoves"); every move otherwise.
extern Move allowed_root_moves[MAX_MOVES];
extern int allowed_root_move_count;
// Keeps the moves that allowed_root_moves allows, in their order; gives the new count.
int filter_root_moves(Move *moves, int count);

// ---- Search threads (search/threads.cpp) ----
constexpr int MAX_SEARCH_THREADS = 64;
// -1 in the main thread; in a helper thread, its number from 0.
extern PER_THREAD int helper_index;
// Sets the number of search threads, starting or ending helpers (none is made per search).
// Gives 0, changing nothing, for a count outside 1..MAX_SEARCH_THREADS; 1 otherwise.
int set_search_threads(int count);
// Run by the search drivers once their own counters and tables are reset: the helpers take
// this thread's position and start deepening from it, in the family, to depth_limit.
void start_helper_search(int family, int depth_limit);
// Stops the helpers' search and waits until every helper is idle again. Nothing when no search
// of theirs is running.
void stop_helper_search();
// Tells the helpers to empty their evaluation caches before their next search (the main
// thread's was emptied).
void empty_helper_eval_caches();
// A helper's stop test, every 1024 nodes: it publishes the helper's node count and gives 1,
// setting the helper's stop flags, once the main thread has stopped the helpers.
int helper_stop_test();
// node_count of this thread plus the counts the helpers published last: the nodes of the
// running (or last) search over all threads.
int64_t searched_nodes();

// ---- Shared by the game and the ponder search families ----
// The two families run the same nodes, which recurse into themselves with the family passed
// on; they differ in their stop test and flag (below) and in the capture extension.
constexpr int GAME_SEARCH = 0;
constexpr int PONDER_SEARCH = 1;
// The family's stop test at node entry, and whether its flag is set (search/clock.cpp).
int family_stop_test(int family);
int family_stopped(int family);
// The ply at which nodes return the static evaluation: max_depth, held to the MAX_PLY plies the
// ply-indexed tables hold.
inline int ply_limit() { return max_depth < MAX_PLY ? max_depth : MAX_PLY; }
// The aspiration loop of both drivers, depth 1 up to depth_limit, after the driver has reset
// its flag, the counters and the tables (search/deepening.cpp).
Move deepen(int family, int depth_limit);
// The same loop from first_depth on: a helper thread may start deeper than depth 1.
Move deepen_from(int family, int first_depth, int depth_limit);
// One full-width node and the null-move verification (search/alpha_beta.cpp).
int full_width_node(int family, int alpha, int beta, int depth, int allow_null);
int verification_node(int family, int alpha, int beta, int depth);
// One quiescence node (search/quiescence.cpp).
int capture_node(int family, int alpha, int beta);

// ---- Game search (search/alpha_beta.cpp, search/quiescence.cpp) ----
int alpha_beta(int alpha, int beta, int depth, int allow_null);
int verification_search(int alpha, int beta, int depth);
int quiescence(int alpha, int beta);

// ---- Ponder search (search/ponder.cpp; ponder_quiescence beside quiescence) ----
Move ponder(int depth_limit);
int ponder_alpha_beta(int alpha, int beta, int depth, int allow_null);
int ponder_verification_search(int alpha, int beta, int depth);
int ponder_quiescence(int alpha, int beta);
