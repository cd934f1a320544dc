// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The engine's turn: the move from the opening book or from a search, and the time-control
// settings with the arithmetic that turns the protocol's clock commands into the budget for one
// move.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

// 1 from "st" until "level": the budget is then the fixed time per move, less the margin, and
// "time" only holds it to the clock it reports.
int fixed_time_per_move;
// The seconds of the latest "st" in milliseconds, read while fixed_time_per_move is 1.
int fixed_move_time_ms;
// Moves per time-control period, 0 for none (all remaining moves share the clock). Set by
// "level", grows by level_moves each time a period ends.
int moves_per_period;
// The moves-per-period number of the latest "level".
int level_moves;
// Time added per move, in milliseconds (may be 0 or below, which counts as no increment).
int increment_ms;
// Moves the engine still has to make in the current period; from "level" and "time".
int moves_to_go;

// The search clock in milliseconds never needs more than an int; wider intermediate results
// are cut back to that range.
static int clamp_to_int(int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The engine's moves still to come in the period, from the moves of the game so far: a White
// engine has made one more move than the full moves counted.
static int moves_left_in_period() {
    int64_t left = static_cast<int64_t>(moves_per_period) - history_count / 2;
    if (engine_side == WHITE)
        left -= 1;
    return clamp_to_int(left);
}

// Held back from a fixed time per move: between the engine's clock and the front end's lie the
// pipes, the front end's own work and the scheduling of a busy machine, and a front end that
// calls the flag forfeits a move that arrives after its time even by a few milliseconds.
constexpr int FIXED_TIME_MARGIN_MS = 50;

// A fixed time per move, or the clock left when that is shorter, less the margin.
static int fixed_time_budget(int64_t available_ms) {
    int64_t budget = available_ms - FIXED_TIME_MARGIN_MS;
    return clamp_to_int(budget > 0 ? budget : 0);
}

void set_level(int moves, int increment_ms_value) {
    fixed_time_per_move = 0;
    moves_per_period = moves;
    level_moves = moves;
    increment_ms = increment_ms_value;
    moves_to_go = moves_left_in_period();
}

void set_move_time(int seconds) { set_move_time_ms(static_cast<int64_t>(seconds) * 1000); }

void set_move_time_ms(int64_t milliseconds) {
    fixed_time_per_move = 1;
    fixed_move_time_ms = clamp_to_int(milliseconds);
    move_time_ms = fixed_time_budget(fixed_move_time_ms);
    max_depth = MAX_PLY;
}

int set_search_depth(int depth) {
    if (depth < 1)
        return 0;
    max_depth = depth > MAX_PLY ? MAX_PLY : depth;
    // A fixed time per move still bounds the search; otherwise only the depth does.
    move_time_ms = fixed_time_per_move ? fixed_time_budget(fixed_move_time_ms) : UNLIMITED_TIME_MS;
    return 1;
}

void set_clock(int centiseconds) { set_clock_ms(static_cast<int64_t>(centiseconds) * 10); }

void set_clock_ms(int64_t clock) {
    if (fixed_time_per_move) {
        move_time_ms = fixed_time_budget(clock < fixed_move_time_ms ? clock : fixed_move_time_ms);
    } else if (moves_per_period == 0) {
        if (increment_ms <= 0)
            move_time_ms = clamp_to_int(clock / 30);
        else if (clock < 2 * static_cast<int64_t>(increment_ms))
            move_time_ms = clamp_to_int(static_cast<int64_t>(increment_ms) * 95 / 100);
        else
            move_time_ms = clamp_to_int(increment_ms + clock / 25);
    } else {
        // One period-share of the clock is held back as a reserve.
        int64_t reserve = clock - clock / moves_per_period;
        // A count of 0 or below means the period's moves are used up: it ends with this move
        // just as with a count of 1.
        if (moves_to_go <= 1 && level_moves != 0) {
            moves_per_period = clamp_to_int(static_cast<int64_t>(moves_per_period) + level_moves);
            move_time_ms = clamp_to_int(reserve / level_moves);
            moves_to_go = level_moves;
        } else {
            int divisor = moves_to_go >= 1 ? moves_to_go : 1;
            move_time_ms = clamp_to_int(reserve / divisor);
            moves_to_go = moves_left_in_period();
        }
    }
}

void set_game_clock(int64_t clock_ms, int increment, int moves_left, int period_moves) {
    fixed_time_per_move = 0;
    increment_ms = increment;
    moves_per_period = moves_left > 0 ? period_moves : 0;
    level_moves = moves_per_period;
    moves_to_go = moves_left;
    set_clock_ms(clock_ms);
}

// The legal move of the position that the book text names, or no_move. The book text is a
// proposal only: it is played only if a generated move matches it and make_move accepts it.
static Move book_move_of(const char *text) {
    if (std::strlen(text) < 4)
        return no_move;
    int from = square_of_text(text[0], text[1]);
    int to = square_of_text(text[2], text[3]);
    if (from == NO_SQUARE || to == NO_SQUARE)
        return no_move;
    int type = special_move_type(from, to, text);
    if (type == MOVE_NONE)
        type = MOVE_NORMAL;
    if (!play_matching_move(from, to, type))
        return no_move;
    const UndoRecord &played = history_stack[history_count - 1];
    Move m = {played.from, played.to, played.type, played.score};
    unmake_move();
    return m;
}

// 1 while choose_move asks the opening book; 0 after the UCI option OwnBook is turned off.
int book_enabled = 1;
// 1 when the latest choose_move gave a book move, 0 when it searched. Written by choose_move.
int move_from_book;

Move choose_move(int depth_limit) {
    search_ply = 0;
    move_from_book = 0;
    open_pending_book();
    const char *text = book_enabled ? book_probe() : NO_BOOK_MOVE;
    if (std::strcmp(text, NO_BOOK_MOVE) != 0) {
        Move m = book_move_of(text);
        if (!is_no_move(m)) {
            move_from_book = 1;
            return m;
        }
    }
    return search_position(depth_limit);
}
