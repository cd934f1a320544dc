// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The opening book: a text file of game lines for each colour the engine plays. The engine
// finds every line that begins with the game so far and picks at random among the moves that
// follow; as White from the initial position it picks one of four fixed first moves instead.
#include "resources/resources.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board.h"

// The book file opened by open_book for the engine's colour, or nullptr (none open, or the
// file could not be opened).
FILE *book_file;
// 1 only in a game begun from the initial position with "new": written by the front end's
// start_new_game (1) and set-ups (0). The book is consulted only while it is 1.
int from_start_position;
// Gives the number r that picks choice r mod n among the book's n choices, for every random
// choice of the book. By default it seeds the standard generator with the time in seconds and
// draws once; tests put their own here.
int (*book_draw)() = book_seeded_draw;

// Longest spelled move (promotions carry a fifth letter) and the game text it bounds.
static constexpr int MOVE_TEXT_MAX = 5;
static constexpr int GAME_TEXT_SIZE = (BOOK_MAX_HISTORY - 1) * MOVE_TEXT_MAX + 1;
// The candidate moves of one probe, four characters each, run together with one end mark.
static constexpr int CANDIDATE_TEXT_SIZE = 20000;
static constexpr int BOOK_MOVE_LENGTH = 4;
static constexpr int MAX_CANDIDATES = (CANDIDATE_TEXT_SIZE - 1) / BOOK_MOVE_LENGTH;

// The move text book_probe gives; it holds until the next probe.
static char book_move[BOOK_MOVE_LENGTH + 1];
// Candidates of the latest probe, in file order.
static char candidate_text[CANDIDATE_TEXT_SIZE];

int book_seeded_draw() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand();
}

// Choice r mod n, with r taken as unsigned so that any drawn value picks a valid index.
static int pick_index(int r, int n) {
    return static_cast<int>(static_cast<unsigned>(r) % static_cast<unsigned>(n));
}

// Why a named book cannot be read, as a note beside the fixed lines.
static void note_unreadable_book(const char *colour, const char *name, int reason) {
    print_note("Book for %s \"%s\" cannot be read: %s", colour, name, std::strerror(reason));
}

void open_book() {
    const char *name = engine_side == WHITE ? book_white_name : book_black_name;
    print_report("Book: %s", name);
    book_file = open_text_file(name);
    if (book_file == nullptr) {
        int reason = errno;
        print_report("Opening book no found.");
        if (name[0] != '\0')
            note_unreadable_book(engine_side == WHITE ? "White" : "Black", name, reason);
    }
}

void note_unreadable_books() {
    const char *const colours[] = {"White", "Black"};
    const char *const names[] = {book_white_name, book_black_name};
    for (int i = 0; i < 2; i++) {
        if (names[i][0] == '\0')
            continue;
        FILE *file = open_text_file(names[i]);
        if (file != nullptr)
            std::fclose(file);
        else
            note_unreadable_book(colours[i], names[i], errno);
    }
}

void close_book() {
    if (book_file != nullptr)
        std::fclose(book_file);
    book_file = nullptr;
}

// The moves of the game from its first record on, run together as the book lines write them.
static void spell_game(char *text) {
    int length = 0;
    text[0] = '\0';
    for (int i = 0; i < history_count; i++) {
        const UndoRecord &r = history_stack[i];
        const char *move = move_to_text(r.from, r.to, r.type);
        int move_length = static_cast<int>(std::strlen(move));
        if (length + move_length >= GAME_TEXT_SIZE)
            break;
        std::memcpy(text + length, move, static_cast<size_t>(move_length));
        length += move_length;
        text[length] = '\0';
    }
}

static bool is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// Reads the whole book and appends to candidate_text the four characters that follow the game
// text in every line that begins with it; gives the number of candidates. A line longer than a
// piece is read in several pieces, and only its first piece is a line start. A line that ends
// less than four characters after the game text has no move to give and is passed over; once
// the candidate text is full, further candidates are dropped.
static int collect_candidates(const char *game) {
    size_t game_length = std::strlen(game);
    int count = 0;
    char piece[BOOK_LINE_SIZE];
    bool line_start = true;
    candidate_text[0] = '\0';
    std::rewind(book_file);
    while (std::fgets(piece, sizeof piece, book_file) != nullptr) {
        size_t piece_length = std::strlen(piece);
        bool starts_line = line_start;
        line_start = piece_length > 0 && piece[piece_length - 1] == '\n';
        if (!starts_line || std::strncmp(piece, game, game_length) != 0)
            continue;
        const char *move = piece + game_length;
        bool complete = true;
        for (int k = 0; k < BOOK_MOVE_LENGTH; k++)
            if (is_line_end(move[k]))
                complete = false;
        if (!complete || count == MAX_CANDIDATES)
            continue;
        std::memcpy(candidate_text + count * BOOK_MOVE_LENGTH, move, BOOK_MOVE_LENGTH);
        count++;
        candidate_text[count * BOOK_MOVE_LENGTH] = '\0';
    }
    return count;
}

const char *book_probe() {
    if (book_file == nullptr || history_count >= BOOK_MAX_HISTORY || from_start_position == 0)
        return NO_BOOK_MOVE;
    char game[GAME_TEXT_SIZE];
    spell_game(game);
    if (history_count == 0) {
        std::memcpy(book_move, BOOK_FIRST_MOVES[pick_index(book_draw(), BOOK_FIRST_MOVE_COUNT)],
                    sizeof book_move);
        return book_move;
    }
    int count = collect_candidates(game);
    if (count == 0)
        return NO_BOOK_MOVE;
    int choice = pick_index(book_draw(), count);
    std::memcpy(book_move, candidate_text + choice * BOOK_MOVE_LENGTH, BOOK_MOVE_LENGTH);
    book_move[BOOK_MOVE_LENGTH] = '\0';
    print_report("Book move: %s", book_move);
    return book_move;
}

// The distinct moves among the candidates of the latest collect_candidates, with how many
// lines give each, in the order they first appear.
static char distinct_move[MAX_CANDIDATES][BOOK_MOVE_LENGTH + 1];
static int distinct_count[MAX_CANDIDATES];
static char distinct_printed[MAX_CANDIDATES];

static int group_candidates(int count) {
    int distinct = 0;
    for (int i = 0; i < count; i++) {
        const char *move = candidate_text + i * BOOK_MOVE_LENGTH;
        int k = 0;
        while (k < distinct && std::strncmp(distinct_move[k], move, BOOK_MOVE_LENGTH) != 0)
            k++;
        if (k == distinct) {
            std::memcpy(distinct_move[k], move, BOOK_MOVE_LENGTH);
            distinct_move[k][BOOK_MOVE_LENGTH] = '\0';
            distinct_count[k] = 0;
            distinct++;
        }
        distinct_count[k]++;
    }
    return distinct;
}

// The shares are those book_probe draws with: each line counts once, and as White from the
// initial position the four fixed first moves are equally likely. The most frequent move comes
// first; moves as frequent keep the book's order.
void print_book_moves() {
    if (book_file == nullptr || history_count >= BOOK_MAX_HISTORY || from_start_position == 0) {
        std::printf(" no book moves\n\n");
        return;
    }
    if (history_count == 0) {
        for (const char *move : BOOK_FIRST_MOVES)
            std::printf(" %s 25%% (1 of 4 first moves)\n", move);
        std::printf("\n");
        return;
    }
    char game[GAME_TEXT_SIZE];
    spell_game(game);
    int count = collect_candidates(game);
    if (count == 0) {
        std::printf(" no book moves\n\n");
        return;
    }
    int distinct = group_candidates(count);
    std::memset(distinct_printed, 0, sizeof distinct_printed);
    for (int n = 0; n < distinct; n++) {
        int best = -1;
        for (int k = 0; k < distinct; k++)
            if (!distinct_printed[k] && (best < 0 || distinct_count[k] > distinct_count[best]))
                best = k;
        distinct_printed[best] = 1;
        int percent = (distinct_count[best] * 100 + count / 2) / count;
        std::printf(" %s %d%% (%d of %d lines)\n", distinct_move[best], percent,
                    distinct_count[best], count);
    }
    std::printf("\n");
}
