// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The xboard command loop: the engine's life under a graphical front end. Between searches it
// reads one line at a time, applies protocol commands, plays the other side's moves and, when
// the side to move is the engine's, takes the engine's turn.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

// 1 while the engine ponders after its own moves: "hard" sets it, "easy" clears it.
int ponder_enabled;
// 1 from the engine's move until the ponder search after it has run, or until "new".
int engine_just_moved;
// 1 from "analyze" until "exit": the loop keeps an analysis search running between lines.
static int analyzing;
// While analysing: 1 when the analysis must be started (again) before the next line is read.
static int analysis_restart;
// While analysing: 1 when the last analysis search was cut short by a waiting line (rather than
// ending on its own, as a book move, a finished depth or a position without moves do).
static int analysis_interrupted;
// The legal moves of the position under analysis, counted when its analysis starts.
static int analysis_root_moves;

// Room for one "setboard" field: a field is never longer than the line that holds it. The
// joined text has room for four full fields, though together they never fill one line.
static constexpr int FEN_FIELD_SIZE = PROTOCOL_LINE_SIZE;
static constexpr int FEN_TEXT_SIZE = 4 * FEN_FIELD_SIZE;
// Largest number of seconds whose milliseconds still fit in an int.
static constexpr int64_t MAX_SECONDS = INT32_MAX / 1000 - 1;

// The base time of "level": minutes, or minutes:seconds as the front end also writes it. It
// is checked for its form only; the budget comes from the "time" commands.
static bool read_base_time(const char *&p) {
    skip_blanks(p);
    int64_t ignored = 0;
    if (!read_digits(p, INT32_MAX, &ignored))
        return false;
    if (*p == ':') {
        p++;
        if (!read_digits(p, INT32_MAX, &ignored))
            return false;
    }
    return is_word_end(*p);
}

// The increment of "level" in seconds, possibly with a decimal fraction ("0.1"), as whole
// milliseconds; digits past the third after the point are cut off.
static bool read_increment(const char *&p, int *milliseconds) {
    skip_blanks(p);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int64_t seconds = 0;
    if (!read_digits(p, MAX_SECONDS, &seconds))
        return false;
    int64_t fraction = 0;
    if (*p == '.') {
        p++;
        int scale = 100;
        while (is_digit(*p)) {
            fraction += (*p - '0') * scale;
            scale /= 10;
            p++;
        }
    }
    if (!is_word_end(*p))
        return false;
    int64_t total = seconds * 1000 + fraction;
    *milliseconds = static_cast<int>(negative ? -total : total);
    return true;
}

// The length of text without its line end, for messages that name what was sent.
static int length_without_line_end(const char *text) {
    int length = static_cast<int>(std::strlen(text));
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        length--;
    return length;
}

static void report_bad_argument(const char *line) {
    std::printf("Error (bad argument): %.*s\n", length_without_line_end(line), line);
}

// choose_move, with the line that announces a book move in the form of a thinking line.
static Move choose_engine_move(int depth_limit) {
    Move m = choose_move(depth_limit);
    // In the form of a thinking line, so sent only where those are.
    if (move_from_book && thinking_output)
        std::printf("0 0 0 0 Book move\n");
    return m;
}

// The engine's turn: its move is played and sent, and the game-end check follows.
static void engine_turn() {
    // On a clock the search may end early on a forced move or a proved mate, saving the time
    // for later moves; a depth limit from "sd" asks for that depth, and gets it.
    timed_play = max_depth >= MAX_PLY && move_time_ms < UNLIMITED_TIME_MS;
    Move m = choose_engine_move(max_depth);
    timed_play = 0;
    // Without a move to play (mate or stalemate on the board, or a depth limit below 1) the
    // engine sends nothing: the game-end check speaks instead, and the engine stops playing
    // until a command gives it a side again, so it does not ask for a move over and over.
    if (is_no_move(m) || !make_move(m)) {
        announce_game_end();
        engine_side = EMPTY;
        return;
    }
    print_move(m.from, m.to, m.type);
    announce_game_end();
    engine_just_moved = 1;
}

// ---- The commands. Each gets the whole line and the text after the command word; it gives
// 0 to leave the loop, 1 to go on. ----

static int do_nothing(const char *, const char *) { return 1; }

static int cmd_protover(const char *, const char *) {
    std::printf("feature sigint=0 sigterm=0 setboard=1 draw=0 colors=0 myname=\"%s\"\n", ENGINE_ID);
    // Analysis ("analyze", ".", "exit") and "ping" on a line of their own: front ends offer an
    // engine for analysis only when it says so.
    std::printf("feature analyze=1 ping=1\n");
    // More than one search thread: xboard then sends "cores" with the number its user allows.
    std::printf("feature smp=1\n");
    print_option_features();
    load_bitbase(bitbase_path);
    print_note("%s", bitbase_report());
    note_unreadable_books();
    std::printf("feature done=1\n");
    return 1;
}

static int cmd_new(const char *, const char *) {
    start_new_game();
    engine_just_moved = 0;
    reopen_book();
    return 1;
}

static int cmd_quit(const char *, const char *) { return 0; }

static int cmd_go(const char *, const char *) {
    engine_side = side_to_move;
    reopen_book();
    return 1;
}

static int cmd_force(const char *, const char *) {
    engine_side = EMPTY;
    return 1;
}

static int cmd_playother(const char *, const char *) {
    engine_side = side_to_move == WHITE ? BLACK : WHITE;
    return 1;
}

// Gives the move to side and the engine the other side. A side whose opponent would stand in
// check cannot be to move: its first search would capture the king. That is refused, and
// nothing changes. An en-passant right belongs to the side that moves right after the double
// push, so it goes when the move passes to the other side. The key carries the side to move and
// the en-passant square, so changing them needs a new key.
static int give_move_to(int side, const char *word) {
    if (in_check(opponent(side))) {
        std::printf("Error (illegal position): %s\n", word);
        return 1;
    }
    if (side != side_to_move)
        ep_square = NO_SQUARE;
    side_to_move = side;
    engine_side = opponent(side);
    compute_key();
    return 1;
}

static int cmd_white(const char *, const char *) { return give_move_to(WHITE, "white"); }

static int cmd_black(const char *, const char *) { return give_move_to(BLACK, "black"); }

static int cmd_level(const char *line, const char *args) {
    const char *p = args;
    int moves = 0;
    int increment = 0;
    if (!read_integer(p, 0, INT32_MAX, &moves) || !read_base_time(p) ||
        !read_increment(p, &increment)) {
        report_bad_argument(line);
        return 1;
    }
    set_level(moves, increment);
    return 1;
}

static int cmd_st(const char *line, const char *args) {
    const char *p = args;
    int seconds = 0;
    if (!read_integer(p, -MAX_SECONDS, MAX_SECONDS, &seconds)) {
        report_bad_argument(line);
        return 1;
    }
    set_move_time(seconds);
    return 1;
}

static int cmd_sd(const char *line, const char *args) {
    const char *p = args;
    int depth = 0;
    if (!read_integer(p, INT32_MIN, INT32_MAX, &depth) || !set_search_depth(depth))
        report_bad_argument(line);
    return 1;
}

static int cmd_time(const char *line, const char *args) {
    const char *p = args;
    int centiseconds = 0;
    if (!read_integer(p, INT32_MIN, INT32_MAX, &centiseconds)) {
        report_bad_argument(line);
        return 1;
    }
    set_clock(centiseconds);
    return 1;
}

static int cmd_ping(const char *line, const char *args) {
    const char *p = args;
    int number = 0;
    if (!read_integer(p, INT32_MIN, INT32_MAX, &number)) {
        report_bad_argument(line);
        return 1;
    }
    std::printf("pong %d\n", number);
    return 1;
}

// The four fields are joined with nothing between them, the form load_fen reads. A position
// load_fen refuses leaves the previous one in place. load_fen gives the engine the side not to
// move, but an engine in force mode stays there: the front end sends "force" before
// "setboard", then the opponent's move if it is to move, and only then "go"; taking a side here
// would make the engine answer that move at once and play again for the other side on "go".
static int cmd_setboard(const char *, const char *args) {
    char field[4][FEN_FIELD_SIZE] = {{0}};
    std::sscanf(args, "%255s %255s %255s %255s", field[0], field[1], field[2], field[3]);
    char fen[FEN_TEXT_SIZE];
    std::snprintf(fen, sizeof fen, "%s%s%s%s", field[0], field[1], field[2], field[3]);
    int in_force_mode = engine_side == EMPTY;
    if (!set_up_position(fen)) {
        // The refusal names the position as it was sent: a front end that sends an empty board
        // to stop an analysis knows its own refused text and shows no error for it.
        skip_blanks(args);
        int length = length_without_line_end(args);
        while (length > 0 && is_blank(args[length - 1]))
            length--;
        if (length > 0)
            std::printf("tellusererror Illegal position: %.*s\n", length, args);
        else
            std::printf("tellusererror Illegal position\n");
        // An analysis has no position left to go on with: it ends as after "exit".
        analyzing = 0;
        analysis_restart = 0;
        return 1;
    }
    if (in_force_mode)
        engine_side = EMPTY;
    return 1;
}

// The move the latest search expects next: after the engine's move the second move of its
// principal variation, and only where the game followed the line and the move can be played.
static int cmd_hint(const char *, const char *) {
    search_ply = 0;
    const Move m = hint_move();
    if (is_no_move(m))
        return 1;
    char text[MOVE_TEXT_SIZE];
    write_move_text(text, m.from, m.to, m.type, 1);
    std::printf("Hint: %s\n", text);
    return 1;
}

static int cmd_undo(const char *, const char *) {
    if (history_count > 0)
        unmake_move();
    return 1;
}

static int cmd_remove(const char *, const char *) {
    if (history_count >= 2) {
        unmake_move();
        unmake_move();
    }
    return 1;
}

static int cmd_hard(const char *, const char *) {
    ponder_enabled = 1;
    return 1;
}

static int cmd_easy(const char *, const char *) {
    ponder_enabled = 0;
    return 1;
}

static int cmd_post(const char *, const char *) {
    thinking_output = 1;
    return 1;
}

static int cmd_nopost(const char *, const char *) {
    thinking_output = 0;
    return 1;
}

// The analysis itself runs from the loop (run_analysis): the search goes on until a line is
// waiting, the loop acts on the line and starts the analysis again, so the front end keeps
// getting thinking lines for every position it shows.
static int cmd_analyze(const char *, const char *) {
    analyzing = 1;
    analysis_restart = 1;
    return 1;
}

// The analysis search of the current position. The move obtained is dropped. It searches
// without a depth or time limit and shows its thinking lines whether or not "post" came, since
// that is what an analysis is for; the game's limits and "post" setting are put back
// afterwards, so that an "sd" or "st" given before holds for the engine's next move.
static void run_analysis() {
    int game_depth = max_depth;
    int game_budget = move_time_ms;
    int game_thinking_output = thinking_output;
    thinking_output = 1;
    move_time_ms = UNLIMITED_TIME_MS;
    max_depth = MAX_PLY;
    search_ply = 0;
    analysis_root_moves = legal_move_count();
    search_stopped = 0;
    waiting_input_handler = take_status_requests;
    choose_engine_move(MAX_PLY);
    waiting_input_handler = nullptr;
    analysis_interrupted = search_stopped;
    analysis_restart = 0;
    max_depth = game_depth;
    move_time_ms = game_budget;
    thinking_output = game_thinking_output;
}

// The status line of the analysis: elapsed centiseconds and nodes of its search, the depth
// being searched, the root moves still to search (not tracked: 0) and the number of legal root
// moves.
static void print_status_line() {
    uint32_t elapsed = static_cast<uint32_t>(elapsed_ms_since(search_start_ms));
    std::printf("stat01: %u %" PRId64 " %d 0 %d\n", elapsed / 10, searched_nodes(), search_depth,
                analysis_root_moves);
    std::fflush(stdout);
}

// Whether the first length characters of text, a line or the start of one, hold the command
// word "." (as dispatch takes words). With whole_line 0 the text may still be cut short: the
// answer is then whether the line can still turn out to be a status request.
static bool is_status_request(const char *text, int length, bool whole_line) {
    int i = 0;
    while (i < length && (is_blank(text[i]) || text[i] == '\r'))
        i++;
    if (i == length)
        return !whole_line;
    if (text[i] != '.')
        return false;
    i++;
    return i == length || is_word_end(text[i]);
}

int take_status_requests() {
    for (;;) {
        const char *text = nullptr;
        int length = 0;
        int readable = peek_waiting_input(&text, &length);
        const void *end = std::memchr(text, '\n', static_cast<size_t>(length));
        if (end == nullptr) {
            // No whole line: go on only while what has come can still become a status
            // request, and while more can come.
            return !readable || (length > 0 && !is_status_request(text, length, false));
        }
        int line_length = static_cast<int>(static_cast<const char *>(end) - text);
        if (!is_status_request(text, line_length, true))
            return 1;
        skip_input(line_length + 1);
        print_status_line();
    }
}

static void handle_move_word(const char *word);

// "." asks for a status line during analysis. While the analysis search runs, the search's
// input check answers it (take_status_requests); here it comes only between searches. Outside
// analysis it is an unknown word like any other.
static int cmd_status(const char *, const char *) {
    if (!analyzing) {
        handle_move_word(".");
        return 1;
    }
    print_status_line();
    // The analysis that this line stopped goes on; one that had ended stays ended.
    analysis_restart = analysis_interrupted;
    return 1;
}

// "exit" leaves analysis; outside analysis there is nothing to leave (a front end's stop button
// may send it after an ordinary search) and it is taken silently.
static int cmd_exit(const char *, const char *) {
    analyzing = 0;
    analysis_restart = 0;
    return 1;
}

struct Command {
    const char *word;
    int (*run)(const char *line, const char *args);
};

// Compared in this order with the line's first word; the first match acts.
static const Command COMMANDS[] = {
    {"protover", cmd_protover},
    {"accepted", do_nothing},
    {"rejected", do_nothing},
    {"xboard", do_nothing},
    {"new", cmd_new},
    {"variant", do_nothing},
    {"quit", cmd_quit},
    {"random", do_nothing},
    {"go", cmd_go},
    {"force", cmd_force},
    {"playother", cmd_playother},
    {"white", cmd_white},
    {"black", cmd_black},
    {"level", cmd_level},
    {"st", cmd_st},
    {"sd", cmd_sd},
    {"time", cmd_time},
    {"otim", do_nothing},
    {"usermove", do_nothing},
    {"?", do_nothing},
    {"ping", cmd_ping},
    {"draw", do_nothing},
    {"result", do_nothing},
    {"setboard", cmd_setboard},
    {"edit", do_nothing},
    {"hint", cmd_hint},
    {"bk", cmd_bk},
    {"undo", cmd_undo},
    {"remove", cmd_remove},
    {"hard", cmd_hard},
    {"easy", cmd_easy},
    {"post", cmd_post},
    {"nopost", cmd_nopost},
    {"analyze", cmd_analyze},
    {"name", do_nothing},
    {"rating", do_nothing},
    {"ics", do_nothing},
    {"computer", do_nothing},
    {"pause", do_nothing},
    {"resume", do_nothing},
    {".", cmd_status},
    {"exit", cmd_exit},
    {"option", cmd_option},
    {"cores", cmd_cores},
};

// Any other word is a move of the other side, or not understood. Either way the game-end
// check follows; a game that has ended puts the engine in force mode and forgets its moves.
static void handle_move_word(const char *word) {
    parse_user_move(word);
    announce_game_end();
    if (game_over) {
        engine_side = EMPTY;
        history_count = 0;
    }
}

// Acts on one line; 0 when the loop must end.
static int dispatch(const char *line) {
    // An empty line or one of blanks alone has no command word and is passed over. An analysis
    // that it stopped goes on.
    const char *p = line;
    while (is_blank(*p) || *p == '\r')
        p++;
    if (is_word_end(*p)) {
        if (analyzing)
            analysis_restart = analysis_interrupted;
        return 1;
    }
    char word[PROTOCOL_LINE_SIZE];
    int length = 0;
    while (!is_word_end(p[length]) && length < PROTOCOL_LINE_SIZE - 1) {
        word[length] = p[length];
        length++;
    }
    word[length] = '\0';
    const char *args = p + length;
    // During analysis every line but "." (which decides for itself) gives a new position or
    // new settings, so the analysis starts again afterwards.
    if (analyzing && std::strcmp(word, ".") != 0)
        analysis_restart = 1;
    for (const Command &command : COMMANDS)
        if (std::strcmp(word, command.word) == 0)
            return command.run(line, args);
    handle_move_word(word);
    return 1;
}

void command_loop() {
    // Thinking lines only for a front end that asks for them with "post".
    thinking_output = 0;
    std::printf("feature done=0\n");
    char line[PROTOCOL_LINE_SIZE];
    for (;;) {
        std::fflush(stdout);
        if (side_to_move == engine_side) {
            engine_turn();
            continue;
        }
        if (ponder_enabled && engine_just_moved) {
            ponder(max_depth);
            engine_just_moved = 0;
            continue;
        }
        if (analyzing && analysis_restart) {
            run_analysis();
            continue;
        }
        if (!read_input_line(line, sizeof line))
            return;
        if (!dispatch(line))
            return;
    }
}
