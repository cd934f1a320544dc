// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The principal variation, kept in a triangular table, and the thinking line printed for every
// new best root move.
#include <cinttypes>
#include <cstdio>

#include "search/search.h"

// Row p holds the line found at ply p in columns p .. pv_length[p] - 1. Zeroed at the start of
// every search; row 0 keeps the last search's line afterwards (the move played and the hint).
PER_THREAD Move pv_table[MAX_PLY][MAX_PLY];
// Per ply, one past the last column of that row's line; p means the row is empty. Zeroed with
// the table; from the first node entered at ply p on, the entry lies in p .. MAX_PLY. Entry
// MAX_PLY belongs to a node entered at the ply limit; the last entry is never written.
PER_THREAD int pv_length[MAX_PLY + 2];

// The position the line of row 0 was found for: history_count and position_key at the start of
// the latest search. Set by clear_pv_table, which every search runs first.
static PER_THREAD int line_root_history;
static PER_THREAD uint64_t line_root_key;

void update_pv(Move move) {
    int ply = search_ply;
    if (ply < 0 || ply >= MAX_PLY)
        return;
    // A hash cutoff may call this before any node of this search was entered one ply deeper;
    // such a row counts as empty instead of cutting this one short.
    int end = pv_length[ply + 1];
    if (end < ply + 1)
        end = ply + 1;
    if (end > MAX_PLY)
        end = MAX_PLY;
    pv_table[ply][ply] = move;
    for (int j = ply + 1; j < end; j++)
        pv_table[ply][j] = pv_table[ply + 1][j];
    pv_length[ply] = end;
}

// 1 when the thinking lines are printed. The tools and the tests print them; the xboard
// protocol turns them off until "post" and after "nopost", and on for its analysis.
PER_THREAD int thinking_output = 1;
// The printer of a protocol with thinking lines of its own form (the UCI info lines); null for
// the form below. Written by the UCI protocol at its start.
void (*thinking_line_printer)(int depth, int score, int elapsed_ms, const Move *line, int length);

void print_thinking(int depth, int score) {
    if (!thinking_output)
        return;
    int length = pv_length[search_ply];
    if (length <= 0)
        return;
    if (length > MAX_PLY)
        length = MAX_PLY;
    int elapsed_ms = elapsed_ms_since(search_start_ms);
    // A row copied from below after a hash cutoff may hold moves of some other line: the line
    // printed ends before the first move that cannot be played in its place.
    int playable = playable_moves(pv_table[0], length);
    if (thinking_line_printer != nullptr) {
        thinking_line_printer(depth, score, elapsed_ms, pv_table[0], playable);
        std::fflush(stdout);
        return;
    }
    std::printf("%d %d %d %" PRId64, depth, score, elapsed_ms / 10, searched_nodes());
    for (int j = 0; j < playable; j++) {
        const Move &m = pv_table[0][j];
        char text[MOVE_TEXT_SIZE];
        write_move_text(text, m.from, m.to, m.type, 1);
        std::printf(" %s", text);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// 1 when m is a generated move of the side to move (same squares and type) that make_move
// accepts; it is then played.
static int play_listed_move(const Move &m) {
    return !is_no_move(m) && play_generated_move(m.from, m.to, m.type);
}

int playable_moves(const Move *line, int count) {
    int played = 0;
    while (played < count && play_listed_move(line[played]))
        played++;
    for (int j = 0; j < played; j++)
        unmake_move();
    return played;
}

Move hint_move() {
    // The game must have followed the line from its root so far; the next move of the line is
    // the one expected now.
    int played = history_count - line_root_history;
    if (played < 0 || played >= MAX_PLY)
        return no_move;
    uint64_t root_key = position_key;
    if (played > 0)
        root_key = record_key(history_stack[line_root_history]);
    if (root_key != line_root_key)
        return no_move;
    for (int j = 0; j < played; j++) {
        const UndoRecord &r = history_stack[line_root_history + j];
        const Move &m = pv_table[0][j];
        if (r.from != m.from || r.to != m.to || r.type != m.type)
            return no_move;
    }
    const Move &expected = pv_table[0][played];
    return playable_moves(&expected, 1) == 1 ? expected : no_move;
}

void clear_pv_table() {
    line_root_history = history_count;
    line_root_key = position_key;
    for (auto &row : pv_table)
        for (Move &m : row)
            m = no_move;
    // Lengths left by an earlier search would make this one copy stale columns.
    for (int &length : pv_length)
        length = 0;
}
