// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The UCI command loop: the engine under a UCI front end. It stands beside the xboard room on
// the same game layer (the position, the time budget, choose_move, the settings). Between
// searches it reads one line at a time and acts on it; "go" starts a search that answers
// "isready", "stop", "ponderhit" and "quit" from the search's input check, keeps every other
// line for after its "bestmove", and ends with the "bestmove" line.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "resources/resources.h"
#include "search/search.h"

namespace {

// A line holds at most this many characters: "position startpos moves ..." carries the whole
// game, and a game has at most MAX_HISTORY moves of at most five characters each, with a blank
// before each.
constexpr int UCI_LINE_SIZE = 6 * MAX_HISTORY + 256;
// Room for the lines that arrive during a search and wait for its "bestmove".
constexpr int KEPT_INPUT_SIZE = 2 * UCI_LINE_SIZE;
// Room for a FEN record: far more than a real position takes.
constexpr int FEN_SIZE = 512;
// A piece of a line as read_input_line hands it out: the input buffer's size and the end mark.
constexpr int INPUT_PIECE_SIZE = 4097;
// Nodes of "go nodes" and moves of "go mate" as the search keeps them.
constexpr int64_t MAX_NODES = INT64_MAX / 2;

// The lines kept during a search, as they came (line ends included), in
// kept_input[kept_start .. kept_end).
char kept_input[KEPT_INPUT_SIZE];
int kept_start;
int kept_end;

// What the search's input check is doing with the line at the front of the waiting input.
enum LineState { LINE_NEW, LINE_KEPT, LINE_DROPPED };
LineState line_state = LINE_NEW;
// kept_end when the line being kept began, for taking it back when it does not fit.
int kept_line_start;

// The running search. searching: 1 from "go" to "bestmove". pondering: 1 from "go ponder" to
// "ponderhit". infinite: "go infinite" (or "go" without a limit), whose "bestmove" waits for
// "stop". ponder_budget_ms: the budget that "ponderhit" starts.
int searching;
int pondering;
int infinite;
int ponder_budget_ms;
// 1 once "stop" or "quit" has come for the running search; quit_requested 1 from "quit" (or the
// end of input) on, which ends the loop.
int stop_requested;
int quit_requested;
// The side whose opening book is open; EMPTY when a book must be opened before the next search.
int book_side = EMPTY;
// The longest "movestogo" since "ucinewgame": the length of a time-control period.
int period_moves;

// ---- Lines ----

// Appends separator and word to the text in a buffer of size bytes (the separator only after
// some text), cut to what fits.
void append_word(char *text, size_t size, const char *separator, const char *word) {
    size_t used = std::strlen(text);
    if (used > 0) {
        for (; *separator != '\0' && used + 1 < size; separator++)
            text[used++] = *separator;
    }
    for (; *word != '\0' && used + 1 < size; word++)
        text[used++] = *word;
    text[used] = '\0';
}

// Drops the line end and trailing blanks.
void trim_line_end(char *line) {
    size_t length = std::strcspn(line, "\r\n");
    while (length > 0 && is_blank(line[length - 1]))
        length--;
    line[length] = '\0';
}

// Reads one whole line of standard input into line, cut at size - 1 characters (the rest of a
// longer line is read and dropped, with a message). Returns 0 at end of input.
int read_whole_line(char *line, int size) {
    static char piece[INPUT_PIECE_SIZE];
    int length = 0;
    int cut = 0;
    int any = 0;
    while (read_input_line(piece, sizeof piece)) {
        any = 1;
        int piece_length = static_cast<int>(std::strlen(piece));
        int ended = piece_length > 0 && piece[piece_length - 1] == '\n';
        int room = size - 1 - length;
        int taken = piece_length < room ? piece_length : room;
        cut |= taken < piece_length;
        std::memcpy(line + length, piece, static_cast<size_t>(taken));
        length += taken;
        if (ended)
            break;
    }
    line[length] = '\0';
    if (cut)
        print_note("Line too long, cut at %d characters", size - 1);
    return any;
}

// Reads and drops standard input up to the next line end.
void drop_rest_of_line() {
    static char piece[INPUT_PIECE_SIZE];
    while (read_input_line(piece, sizeof piece)) {
        size_t length = std::strlen(piece);
        if (length > 0 && piece[length - 1] == '\n')
            return;
    }
}

// The next line to act on: the lines kept during the last search come first.
int next_line(char *line, int size) {
    int length = 0;
    while (kept_start < kept_end) {
        char c = kept_input[kept_start++];
        if (c == '\n') {
            line[length] = '\0';
            return 1;
        }
        if (length < size - 1)
            line[length++] = c;
    }
    kept_start = kept_end = 0;
    if (length == 0)
        return read_whole_line(line, size);
    // A line that the search's input check had begun to keep: its rest is still waiting.
    read_whole_line(line + length, size - length);
    return 1;
}

// Appends bytes to the kept lines; 0 when they do not fit.
int keep_bytes(const char *bytes, int count) {
    if (kept_start > 0) {
        std::memmove(kept_input, kept_input + kept_start,
                     static_cast<size_t>(kept_end - kept_start));
        kept_end -= kept_start;
        kept_line_start -= kept_start;
        kept_start = 0;
    }
    if (count > KEPT_INPUT_SIZE - kept_end)
        return 0;
    std::memcpy(kept_input + kept_end, bytes, static_cast<size_t>(count));
    kept_end += count;
    return 1;
}

// The commands a search answers itself; everything else waits for its "bestmove".
bool answered_during_search(const char *word) {
    return std::strcmp(word, "isready") == 0 || std::strcmp(word, "stop") == 0 ||
           std::strcmp(word, "ponderhit") == 0 || std::strcmp(word, "quit") == 0;
}

// ---- The running search ----

// "ponderhit": the predicted move was played, so the search goes on as the real one, and the
// budget runs from now.
void take_ponderhit() {
    if (!pondering)
        return;
    pondering = 0;
    if (!infinite) {
        int64_t deadline =
            static_cast<int64_t>(elapsed_ms_since(search_start_ms)) + ponder_budget_ms;
        move_time_ms =
            deadline < UNLIMITED_TIME_MS ? static_cast<int>(deadline) : UNLIMITED_TIME_MS;
    }
}

// Acts on isready, stop, ponderhit or quit during a search; 1 when the search must stop.
int answer_during_search(const char *word) {
    if (std::strcmp(word, "isready") == 0) {
        std::printf("readyok\n");
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(word, "ponderhit") == 0) {
        take_ponderhit();
        return 0;
    }
    if (std::strcmp(word, "quit") == 0)
        quit_requested = 1;
    stop_requested = 1;
    return 1;
}

// The first word of a line that is not yet whole, or "" while the word may still go on.
// Gives 1 when the word is known.
int first_word_of(const char *text, int length, int whole, char *word, int size) {
    int i = 0;
    while (i < length && (is_blank(text[i]) || text[i] == '\r'))
        i++;
    int n = 0;
    while (i < length && !is_word_end(text[i]) && n < size - 1)
        word[n++] = text[i++];
    word[n] = '\0';
    return whole || i < length || n == size - 1;
}

// The search's input check (waiting_input_handler): takes the whole lines that are waiting,
// answers the four commands a search answers, refuses a second "go" and keeps every other line
// for after "bestmove". 1 when the search must stop: "stop", "quit", or input that has ended.
int take_search_input() {
    for (;;) {
        const char *text = nullptr;
        int length = 0;
        int readable = peek_waiting_input(&text, &length);
        if (length == 0)
            return !readable;
        const void *end = std::memchr(text, '\n', static_cast<size_t>(length));
        int line_length =
            end != nullptr ? static_cast<int>(static_cast<const char *>(end) - text) : length;
        int whole = end != nullptr;
        if (line_state != LINE_NEW) {
            int count = whole ? line_length + 1 : length;
            if (line_state == LINE_KEPT && !keep_bytes(text, count)) {
                kept_end = kept_line_start;
                line_state = LINE_DROPPED;
                print_note("Too much input during the search: a line was dropped");
            }
            skip_input(count);
            if (whole)
                line_state = LINE_NEW;
            continue;
        }
        char word[16];
        if (!first_word_of(text, line_length, whole, word, sizeof word))
            return !readable;
        if (answered_during_search(word)) {
            if (!whole)
                return !readable;
            skip_input(line_length + 1);
            if (answer_during_search(word))
                return 1;
            continue;
        }
        if (std::strcmp(word, "go") == 0) {
            print_note("go refused: a search is running (send stop first)");
            line_state = LINE_DROPPED;
        } else {
            kept_line_start = kept_end;
            line_state = LINE_KEPT;
        }
    }
}

// After a search that ended on its own while its "bestmove" must still wait ("go infinite",
// or "go ponder" before "ponderhit"): answers lines until the one that lets it go.
void wait_for_release() {
    static char line[UCI_LINE_SIZE];
    while (!stop_requested && (infinite || pondering)) {
        std::fflush(stdout);
        if (!read_whole_line(line, sizeof line)) {
            quit_requested = 1;
            return;
        }
        char word[16];
        const char *p = line;
        read_command_word(p, word, sizeof word);
        if (answered_during_search(word)) {
            answer_during_search(word);
        } else if (std::strcmp(word, "go") == 0) {
            print_note("go refused: a search is running (send stop first)");
        } else if (word[0] != '\0') {
            int length = static_cast<int>(std::strlen(line));
            if (length == 0 || line[length - 1] != '\n')
                line[length++] = '\n';
            if (!keep_bytes(line, length))
                print_note("Too much input during the search: a line was dropped");
        }
    }
}

// ---- Output ----

// Share of the transposition table in use, in thousandths, from its first thousand entries.
int hash_permille() {
    uint32_t sample = hash_entries < 1000 ? hash_entries : 1000;
    if (sample == 0)
        return 0;
    uint32_t used = 0;
    for (uint32_t i = 0; i < sample; i++)
        used += relaxed_load(hash_table[i].bound) != 0;
    return static_cast<int>(used * 1000 / sample);
}

// The thinking line as an info line. Mates are counted in moves: a mate found at ply p is a
// mate in (p + 1) / 2 moves, a side mated at ply p is mated in p / 2.
void print_info_line(int depth, int score, int elapsed_ms, const Move *line, int length) {
    std::printf("info depth %d score ", depth);
    if (score > MATE_THRESHOLD)
        std::printf("mate %d", (MATE - score + 1) / 2);
    else if (score < -MATE_THRESHOLD)
        std::printf("mate %d", -((MATE + score) / 2));
    else
        std::printf("cp %d", score);
    int64_t nodes = searched_nodes();
    int64_t nps = nodes * 1000 / (elapsed_ms > 0 ? elapsed_ms : 1);
    std::printf(" nodes %" PRId64 " nps %" PRId64 " time %d hashfull %d pv", nodes, nps, elapsed_ms,
                hash_permille());
    for (int j = 0; j < length; j++) {
        char text[MOVE_TEXT_SIZE];
        write_move_text(text, line[j].from, line[j].to, line[j].type, 0);
        std::printf(" %s", text);
    }
    std::printf("\n");
}

// "bestmove", with "ponder" and the expected reply when the search's line has one that can be
// played after the move; "bestmove 0000" without a move.
void print_best_move(Move m) {
    char text[MOVE_TEXT_SIZE];
    if (is_no_move(m) || !make_move(m)) {
        std::printf("bestmove 0000\n");
        return;
    }
    Move reply = hint_move();
    unmake_move();
    write_move_text(text, m.from, m.to, m.type, 0);
    std::printf("bestmove %s", text);
    if (!is_no_move(reply)) {
        write_move_text(text, reply.from, reply.to, reply.type, 0);
        std::printf(" ponder %s", text);
    }
    std::printf("\n");
}

void print_options() {
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++) {
        const EngineOption &option = ENGINE_OPTIONS[i];
        if (option.uci_name == nullptr)
            continue;
        const char *value = option_value_text(option);
        switch (option.kind) {
        case OPTION_SIZE:
            std::printf("option name %s type spin default %s min 1 max 4095\n", option.uci_name,
                        value);
            break;
        case OPTION_THREADS:
            std::printf("option name %s type spin default %s min 1 max %d\n", option.uci_name,
                        value, MAX_THREAD_SETTING);
            break;
        case OPTION_BOOK:
        case OPTION_PATH:
            std::printf("option name %s type string default %s\n", option.uci_name,
                        value[0] != '\0' ? value : "<empty>");
            break;
        case OPTION_CHECK:
            std::printf("option name %s type check default %s\n", option.uci_name, value);
            break;
        case OPTION_BUTTON:
            std::printf("option name %s type button\n", option.uci_name);
            break;
        }
    }
}

// ---- The commands. Each gets the text after the command word. ----

void cmd_uci(const char *) {
    std::printf("id name %s\n", ENGINE_ID);
    std::printf("id author Quillet developers\n");
    print_options();
    load_bitbase(bitbase_path);
    print_note("%s", bitbase_report());
    std::printf("uciok\n");
}

void cmd_isready(const char *) { std::printf("readyok\n"); }

void cmd_accepted(const char *) {}

void cmd_quit(const char *) { quit_requested = 1; }

void cmd_ucinewgame(const char *) {
    start_new_game();
    period_moves = 0;
    book_side = EMPTY;
}

// "setoption name NAME [value VALUE]": the name runs to the word "value" (its words joined by
// single blanks, letter case aside), the value is the rest of the line.
void cmd_setoption(const char *args) {
    const char *p = args;
    char word[PROTOCOL_LINE_SIZE];
    if (read_command_word(p, word, sizeof word) == 0 || std::strcmp(word, "name") != 0) {
        print_note("setoption refused: expected setoption name NAME [value VALUE]");
        return;
    }
    char name[PROTOCOL_LINE_SIZE] = "";
    const char *value = "";
    for (;;) {
        if (read_command_word(p, word, sizeof word) == 0)
            break;
        if (std::strcmp(word, "value") == 0) {
            skip_blanks(p);
            // The text some front ends send for an empty string.
            value = std::strcmp(p, "<empty>") == 0 ? "" : p;
            break;
        }
        append_word(name, sizeof name, " ", word);
    }
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++) {
        const EngineOption &option = ENGINE_OPTIONS[i];
        if (option.uci_name == nullptr || !same_text_any_case(name, option.uci_name))
            continue;
        char place[PROTOCOL_LINE_SIZE];
        std::snprintf(place, sizeof place, "option %s", option.uci_name);
        if (set_engine_option(option, value, place) && option.kind == OPTION_BOOK)
            book_side = EMPTY;
        return;
    }
    char known[PROTOCOL_LINE_SIZE] = "";
    for (int i = 0; i < ENGINE_OPTION_COUNT; i++) {
        if (ENGINE_OPTIONS[i].uci_name == nullptr)
            continue;
        append_word(known, sizeof known, ", ", ENGINE_OPTIONS[i].uci_name);
    }
    print_note("Unknown option: %s (the options are %s)", name, known);
}

// Plays the moves after "moves" one by one; the first one refused ends the list, and the
// position stays after the moves before it.
void play_position_moves(const char *&p) {
    char word[PROTOCOL_LINE_SIZE];
    while (read_command_word(p, word, sizeof word) > 0) {
        // Room for the search's plies above the game's moves.
        if (history_count >= MAX_HISTORY - MAX_PLY - 1) {
            print_note("Too many moves: %s and the moves after it are left out", word);
            return;
        }
        int outcome = std::strlen(word) <= 5 ? play_move_text(word) : MOVE_TEXT_MALFORMED;
        if (outcome == MOVE_TEXT_PLAYED)
            continue;
        print_note("%s move: %s (the position stays after the moves before it)",
                   outcome == MOVE_TEXT_MALFORMED ? "Malformed" : "Illegal", word);
        return;
    }
}

// "position startpos|fen FEN [moves M1 M2 ...]". A FEN that the board refuses keeps the
// previous position, and its moves are not played.
void cmd_position(const char *args) {
    const char *p = args;
    char word[PROTOCOL_LINE_SIZE];
    read_command_word(p, word, sizeof word);
    char fen[FEN_SIZE];
    fen[0] = '\0';
    const char *rest = p;
    if (std::strcmp(word, "fen") == 0) {
        for (;;) {
            rest = p;
            if (read_command_word(p, word, sizeof word) == 0 || std::strcmp(word, "moves") == 0)
                break;
            append_word(fen, sizeof fen, " ", word);
        }
        p = rest;
        if (!set_up_game(fen)) {
            print_note("Illegal position: %s (the position stays as it was)", fen);
            return;
        }
    } else if (std::strcmp(word, "startpos") == 0) {
        set_up_game(nullptr);
    } else {
        print_note("position refused: expected position startpos|fen FEN [moves M1 M2 ...]");
        return;
    }
    if (read_command_word(p, word, sizeof word) == 0)
        return;
    if (std::strcmp(word, "moves") != 0) {
        print_note("position: expected moves, not %s (no moves played)", word);
        return;
    }
    play_position_moves(p);
}

// A clock that "go" did not give (a given one may be negative: the time is up).
constexpr int64_t NO_CLOCK = INT64_MIN;

// The limits of one "go".
struct GoLimits {
    int64_t clock_ms[2]; // wtime, btime by colour (BLACK 0, WHITE 1); NO_CLOCK when not given
    int64_t increment_ms[2];
    int moves_to_go; // 0 when not given
    int depth;       // 0 when not given
    int64_t nodes;
    int64_t move_time; // -1 when not given
    int mate;
    int infinite;
    int ponder;
};

// Reads the number of a go parameter into value, or says why it is refused.
bool read_go_number(const char *&p, const char *name, int64_t low, int64_t high, int64_t *value) {
    const char *start = p;
    if (read_integer64(p, low, high, value))
        return true;
    p = start;
    char word[PROTOCOL_LINE_SIZE];
    read_command_word(p, word, sizeof word);
    print_note("go: %s %s refused (expected a whole number from %" PRId64 " to %" PRId64 ")", name,
               word, low, high);
    return false;
}

// "searchmoves M1 M2 ...": the moves up to the next parameter; a word that names no legal move
// is left out with a message.
void read_search_moves(const char *&p) {
    allowed_root_move_count = 0;
    char word[PROTOCOL_LINE_SIZE];
    for (;;) {
        const char *start = p;
        if (read_command_word(p, word, sizeof word) == 0)
            return;
        if (play_move_text(word) != MOVE_TEXT_PLAYED) {
            if (word[0] >= 'a' && word[0] <= 'h' && word[1] >= '0' && word[1] <= '9') {
                print_note("go: searchmoves %s is no legal move here; left out", word);
                continue;
            }
            p = start; // the next parameter
            return;
        }
        const UndoRecord &played = history_stack[history_count - 1];
        Move m = {played.from, played.to, played.type, 0};
        unmake_move();
        if (allowed_root_move_count < MAX_MOVES)
            allowed_root_moves[allowed_root_move_count++] = m;
    }
}

void read_go_limits(const char *args, GoLimits &limits) {
    limits = GoLimits{{NO_CLOCK, NO_CLOCK}, {0, 0}, 0, 0, 0, -1, 0, 0, 0};
    const char *p = args;
    char word[PROTOCOL_LINE_SIZE];
    int64_t v = 0;
    while (read_command_word(p, word, sizeof word) > 0) {
        if (std::strcmp(word, "wtime") == 0 || std::strcmp(word, "btime") == 0) {
            if (read_go_number(p, word, INT32_MIN, INT32_MAX, &v))
                limits.clock_ms[word[0] == 'w' ? WHITE : BLACK] = v;
        } else if (std::strcmp(word, "winc") == 0 || std::strcmp(word, "binc") == 0) {
            if (read_go_number(p, word, INT32_MIN, INT32_MAX, &v))
                limits.increment_ms[word[0] == 'w' ? WHITE : BLACK] = v;
        } else if (std::strcmp(word, "movestogo") == 0) {
            if (read_go_number(p, word, 1, INT32_MAX, &v))
                limits.moves_to_go = static_cast<int>(v);
        } else if (std::strcmp(word, "depth") == 0) {
            if (read_go_number(p, word, 1, INT32_MAX, &v))
                limits.depth = static_cast<int>(v);
        } else if (std::strcmp(word, "nodes") == 0) {
            if (read_go_number(p, word, 1, MAX_NODES, &v))
                limits.nodes = v;
        } else if (std::strcmp(word, "movetime") == 0) {
            if (read_go_number(p, word, 0, INT32_MAX, &v))
                limits.move_time = v;
        } else if (std::strcmp(word, "mate") == 0) {
            if (read_go_number(p, word, 1, MATE / 2, &v))
                limits.mate = static_cast<int>(v);
        } else if (std::strcmp(word, "infinite") == 0) {
            limits.infinite = 1;
        } else if (std::strcmp(word, "ponder") == 0) {
            limits.ponder = 1;
        } else if (std::strcmp(word, "searchmoves") == 0) {
            read_search_moves(p);
        } else {
            print_note("go: unknown parameter %s ignored", word);
        }
    }
}

// The search's limits from the go parameters: the clock of the side to move by the rule of
// "level" and "time", a fixed time as "st" gives it (held to the clock when both come), a depth
// as "sd" gives it, and no limit at all for "infinite" or a "go" without one.
void apply_go_limits(const GoLimits &limits) {
    max_depth = MAX_PLY;
    move_time_ms = UNLIMITED_TIME_MS;
    // Only the clock of the side to move counts; without it the search has no clock.
    int side = side_to_move;
    int64_t clock = limits.clock_ms[side];
    int has_clock = clock != NO_CLOCK;
    if (limits.moves_to_go > period_moves)
        period_moves = limits.moves_to_go;
    if (limits.move_time >= 0) {
        set_move_time_ms(limits.move_time);
        if (has_clock)
            set_clock_ms(clock);
    } else if (has_clock) {
        set_game_clock(clock, static_cast<int>(limits.increment_ms[side]), limits.moves_to_go,
                       period_moves);
    }
    if (limits.depth > 0)
        max_depth = limits.depth < MAX_PLY ? limits.depth : MAX_PLY;
    search_node_limit = limits.nodes;
    search_mate_limit = limits.mate;
    infinite = limits.infinite || (!has_clock && limits.move_time < 0 && limits.depth == 0 &&
                                   limits.nodes == 0 && limits.mate == 0);
    if (infinite)
        move_time_ms = UNLIMITED_TIME_MS;
    // On a clock or a fixed time, and with no other limit, the search may end early on a
    // forced move or a proved mate, as under xboard; a ponder search runs until "ponderhit".
    timed_play = !infinite && !limits.ponder && max_depth >= MAX_PLY &&
                 move_time_ms < UNLIMITED_TIME_MS && limits.nodes == 0 && limits.mate == 0;
    pondering = limits.ponder;
    if (pondering) {
        ponder_budget_ms = move_time_ms;
        move_time_ms = UNLIMITED_TIME_MS;
    }
}

// The book of the side to move, opened when it is not the one open.
void open_book_of_side() {
    engine_side = side_to_move;
    if (book_side == engine_side)
        return;
    reopen_book();
    book_side = engine_side;
}

void cmd_go(const char *args) {
    GoLimits limits;
    allowed_root_move_count = 0;
    read_go_limits(args, limits);
    apply_go_limits(limits);
    open_book_of_side();
    searching = 1;
    stop_requested = 0;
    waiting_input_handler = take_search_input;
    Move m = choose_move(max_depth);
    if (!stop_requested)
        wait_for_release();
    waiting_input_handler = nullptr;
    searching = 0;
    pondering = 0;
    infinite = 0;
    search_node_limit = 0;
    search_mate_limit = 0;
    timed_play = 0;
    allowed_root_move_count = 0;
    // The rest of a line that the input check was keeping follows the kept lines; the rest of a
    // refused one is dropped.
    if (line_state == LINE_DROPPED)
        drop_rest_of_line();
    line_state = LINE_NEW;
    // After "quit" the front end waits for the end of the run, not for a move.
    if (quit_requested)
        return;
    if (move_from_book) {
        char text[MOVE_TEXT_SIZE];
        write_move_text(text, m.from, m.to, m.type, 0);
        print_note("Book move %s from %s", text,
                   engine_side == WHITE ? book_white_name : book_black_name);
    }
    print_best_move(m);
}

struct UciCommand {
    const char *word;
    void (*run)(const char *args);
};

const UciCommand UCI_COMMANDS[] = {
    {"uci", cmd_uci},
    {"isready", cmd_isready},
    {"setoption", cmd_setoption},
    {"ucinewgame", cmd_ucinewgame},
    {"position", cmd_position},
    {"go", cmd_go},
    // Outside a search there is nothing to stop or to turn into a real search.
    {"stop", cmd_accepted},
    {"ponderhit", cmd_accepted},
    {"quit", cmd_quit},
    {"debug", cmd_accepted},
    {"register", cmd_accepted},
};

void dispatch(char *line) {
    trim_line_end(line);
    const char *p = line;
    char word[PROTOCOL_LINE_SIZE];
    if (read_command_word(p, word, sizeof word) == 0)
        return;
    for (const UciCommand &command : UCI_COMMANDS) {
        if (std::strcmp(word, command.word) == 0) {
            command.run(p);
            return;
        }
    }
    print_note("Unknown command: %s", word);
}

} // namespace

void uci_loop() {
    // A fresh room: nothing kept, nothing asked to stop.
    kept_start = kept_end = 0;
    line_state = LINE_NEW;
    quit_requested = 0;
    stop_requested = 0;
    book_side = EMPTY;
    period_moves = 0;
    notes_as_info = 1;
    thinking_output = 1;
    thinking_line_printer = print_info_line;
    cmd_uci("");
    static char line[UCI_LINE_SIZE];
    while (!quit_requested) {
        std::fflush(stdout);
        if (!next_line(line, sizeof line))
            break;
        dispatch(line);
    }
    std::fflush(stdout);
}
