// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// A new game and a set-up as the engine's game knows them: the position comes from the board's
// setups, and here follow the game-wide effects, the same for every caller, in this order.
#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

void start_new_game() {
    new_game();
    max_depth = MAX_PLY;
    game_over = 0;
    from_start_position = 1;
    clear_tables();
}

// 1 from start-up until the engine's book is first opened. The game that start-up begins opens
// its book when the engine first consults it, so that nothing is printed for it before the
// front end's first command, and a front end that sends "new" sees the book lines only then.
static int book_pending;

void start_first_game() {
    start_new_game();
    engine_just_moved = 0;
    book_pending = 1;
}

void reopen_book() {
    close_book();
    open_book();
    book_pending = 0;
}

void open_pending_book() {
    if (book_pending)
        reopen_book();
}

// A set-up is no game from the initial position, so the book stays closed for it.
static void after_set_up() {
    from_start_position = 0;
    clear_tables();
}

int set_up_position(const char *text) {
    if (!load_fen(text))
        return 0;
    after_set_up();
    return 1;
}

int set_up_position_record(const char *fen) {
    if (!load_fen_record(fen))
        return 0;
    after_set_up();
    return 1;
}

int set_up_game(const char *fen) {
    if (fen == nullptr) {
        new_game();
        from_start_position = 1;
    } else {
        if (!load_fen_record(fen))
            return 0;
        from_start_position = 0;
    }
    game_over = 0;
    return 1;
}
