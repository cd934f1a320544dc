// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// An opening-book file followed from the initial position: the engine, playing Black, asks the
// book at every turn and plays what it gives for both sides while the move is legal. Every
// move given must be four characters that follow the game so far in a line of the file.
#include "fuzz/checks.h"

#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "fuzz/harness.h"
#include "resources/resources.h"

// The first move of White, whose turn the book does not read, from the input's length.
static const char *const WHITE_FIRST_MOVES[4] = {"e2e4", "d2d4", "c2c4", "g1f3"};

// Draws that repeat from run to run: 0, 1, 2, ...
static int draw_count;
static int counting_draw() { return draw_count++; }

// The game so far in the book's spelling.
static std::string game_text() {
    std::string text;
    for (int i = 0; i < history_count; i++) {
        const UndoRecord &r = history_stack[i];
        text += move_to_text(r.from, r.to, r.type);
    }
    return text;
}

// Whether some line of the file continues the game with the move.
static bool book_has(const std::string &book, const std::string &game, const char *move) {
    size_t start = 0;
    while (start < book.size()) {
        size_t end = book.find('\n', start);
        if (end == std::string::npos)
            end = book.size();
        if (end - start >= game.size() + 4 && book.compare(start, game.size(), game) == 0 &&
            book.compare(start + game.size(), 4, move, 4) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Plays the move a book text names; 0 when it names none of the position.
static int play_text(const char *text) {
    int from = square_of_text(text[0], text[1]);
    int to = square_of_text(text[2], text[3]);
    if (from == NO_SQUARE || to == NO_SQUARE)
        return 0;
    int type = special_move_type(from, to, text);
    return play_matching_move(from, to, type == MOVE_NONE ? MOVE_NORMAL : type);
}

std::string check_book_input(const uint8_t *data, size_t size) {
    prepare_engine();
    QuietOutput quiet;
    std::string name = scratch_dir() + "fuzz.book";
    FILE *file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return "cannot write " + name;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string book(reinterpret_cast<const char *>(data), size);

    int (*saved_draw)() = book_draw;
    book_draw = counting_draw;
    draw_count = 0;
    std::snprintf(book_black_name, sizeof book_black_name, "%s", name.c_str());
    new_game();
    close_book();
    engine_side = BLACK;
    open_book();
    std::string fault;
    if (book_file == nullptr)
        fault = "the book file did not open";
    play_text(WHITE_FIRST_MOVES[size % 4]);
    while (fault.empty() && history_count < 40) {
        search_ply = 0;
        std::string game = game_text();
        const char *move = book_probe();
        if (std::strcmp(move, NO_BOOK_MOVE) == 0)
            break;
        if (std::strlen(move) != 4)
            fault = "book move \"" + std::string(move) + "\" is not four characters";
        else if (!book_has(book, game, move))
            fault = "book move " + std::string(move) + " follows no line of the game " + game;
        else if (!play_text(move))
            break; // the book may hold moves that are not legal: the engine searches then
        if (fault.empty())
            fault = position_fault();
    }
    close_book();
    book_black_name[0] = '\0';
    book_draw = saved_draw;
    return fault;
}
