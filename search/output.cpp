// The principal variation, kept in a triangular table, and the thinking line printed for every
// new best root move.
#include <cinttypes>
#include <cstdio>

#include "search/search.h"

// Row p holds the line found at ply p in columns p .. pv_length[p] - 1. Zeroed at the start of
// every search; row 0 keeps the last search's line afterwards (the move played and the hint).
Move pv_table[MAX_PLY][MAX_PLY];
// Per ply, one past the last column of that row's line; p means the row is empty. Zeroed with
// the table; from the first node entered at ply p on, the entry lies in p .. MAX_PLY. Entry
// MAX_PLY belongs to a node entered at the ply limit; the last entry is never written.
int pv_length[MAX_PLY + 2];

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

void print_thinking(int depth, int score) {
    int length = pv_length[search_ply];
    if (length <= 0)
        return;
    if (length > MAX_PLY)
        length = MAX_PLY;
    int elapsed_ms = elapsed_ms_since(search_start_ms);
    std::printf("%d %d %d %" PRId64, depth, score, elapsed_ms / 10, node_count);
    for (int j = 0; j < length; j++) {
        const Move &m = pv_table[0][j];
        if (is_no_move(m))
            break;
        char text[MOVE_TEXT_SIZE];
        write_move_text(text, m.from, m.to, m.type, 1);
        std::printf(" %s", text);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void clear_pv_table() {
    for (auto &row : pv_table)
        for (Move &m : row)
            m = no_move;
    // Lengths left by an earlier search would make this one copy stale columns.
    for (int &length : pv_length)
        length = 0;
}
