// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The protocol front end: start-up and the console shell; the game layer that both protocols
// stand on (the position and its moves, move text and game end, the engine's move and the time
// allocation, new games and set-ups, the tables, the settings); and the two protocol rooms, the
// xboard command loop and the UCI command loop. The layer knows no protocol.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "build_config.h"

constexpr const char *ENGINE_ID = "Quillet v" QUILLET_VERSION;
constexpr const char *ENGINE_DATE = "13/11/2006";

constexpr int PROTOCOL_LINE_SIZE = 256;

// ---- Game flags ----
extern int game_over;
extern int ponder_enabled;
extern int engine_just_moved;

// ---- Time control (frontend/engine_turn.cpp) ----
// The commands below also write the search's max_depth and move_time_ms.
extern int moves_per_period;
extern int level_moves;
extern int increment_ms;
extern int moves_to_go;
extern int fixed_time_per_move;
extern int fixed_move_time_ms;

// 1 while the engine plays its book moves (the UCI option OwnBook); on from start-up.
extern int book_enabled;
// 1 when the latest choose_move gave a move of the opening book.
extern int move_from_book;

void set_level(int moves, int increment_ms_value);
void set_move_time(int seconds);
// A fixed time per move in milliseconds, as set_move_time gives it for whole seconds.
void set_move_time_ms(int64_t milliseconds);
// 0 for a depth below 1, which is refused and changes nothing.
int set_search_depth(int depth);
void set_clock(int centiseconds);
// The engine's clock in milliseconds, by the same rule as set_clock.
void set_clock_ms(int64_t milliseconds);
// The budget of one move from the engine's clock, its increment and the moves left to the next
// time control (0: none, all remaining moves share the clock), by the rule of "level" and
// "time": period_moves is the length of a time-control period (at least moves_left).
void set_game_clock(int64_t clock_ms, int increment, int moves_left, int period_moves);
// The engine's move from the book (move_from_book then 1) or from a search of at most
// depth_limit plies within move_time_ms. Prints nothing of its own.
Move choose_move(int depth_limit);

// ---- Move text and game end (frontend/move_text.cpp) ----
void print_move(int from, int to, int type);
void parse_user_move(const char *word);
// What play_move_text made of a word.
constexpr int MOVE_TEXT_PLAYED = 1;
constexpr int MOVE_TEXT_MALFORMED = 2; // not letter, digit, letter, digit
constexpr int MOVE_TEXT_ILLEGAL = 3;   // well formed, but no legal move of the side to move
// Plays the move that the word names, as parse_user_move does, printing nothing.
int play_move_text(const char *word);
void check_game_end(const Move *list, int count);
// play_generated_move for a move of the game: search_ply from 0.
int play_matching_move(int from, int to, int type);
// check_game_end on the moves of the side to move.
void announce_game_end();
int insufficient_material();

// ---- The tables (frontend/tables.cpp) ----
// Allocates both tables at hash_size_mb() and eval_cache_size_mb(). A table that cannot be
// allocated at its size gets the largest halved size down to 1 megabyte that can, with notes
// saying so; only when even 1 megabyte fails does the process end, with a note and status 1.
void allocate_tables();
// Starts the search threads that the settings ask for (thread_setting), ending any others.
void start_search_threads();
// Empties both tables (no entry of an earlier game is found in a new one).
void clear_tables();
void free_tables();

// ---- New game and set-up (frontend/game.cpp) ----
// new_game, then max_depth back to MAX_PLY, game_over 0, from_start_position 1 and both tables
// emptied.
void start_new_game();
// load_fen (or load_fen_record) and, when it accepts the text, from_start_position 0 and both
// tables emptied. Returns 1, or 0 for a refused text, with nothing changed.
int set_up_position(const char *text);
int set_up_position_record(const char *fen);
// The position of a game in progress, whose moves the caller plays next: the initial position
// for a null fen, else the FEN record (from_start_position then 0); the tables are kept, since
// the game goes on. Returns 1, or 0 for a refused record, with nothing changed.
int set_up_game(const char *fen);
// The state start-up leaves, as "new" gives it: start_new_game, engine_just_moved 0, and the
// book of the engine's side to be opened when the engine first consults it.
void start_first_game();
// Closes the opening book and opens it again for the engine's side.
void reopen_book();
// reopen_book, once, for the game start_first_game began.
void open_pending_book();

// ---- Words and numbers of a protocol line (frontend/command_text.cpp) ----
bool is_blank(char c);
bool is_word_end(char c);
bool is_digit(char c);
void skip_blanks(const char *&p);
// Reads a run of decimal digits into value; false when there is none or it passes limit.
bool read_digits(const char *&p, int64_t limit, int64_t *value);
// Reads an integer written as a word of its own (an optional sign, then digits) that lies in
// [low, high]. Gives false for anything else, leaving value untouched.
bool read_integer(const char *&p, int64_t low, int64_t high, int *value);
bool read_integer64(const char *&p, int64_t low, int64_t high, int64_t *value);
// Skips blanks (and carriage returns) and copies the next word, cut at size - 1 characters,
// into word; p is left after it. Returns the word's length, 0 when the line holds no more.
int read_command_word(const char *&p, char *word, int size);
// Whether the two texts are the same, letter case aside (ASCII letters).
bool same_text_any_case(const char *a, const char *b);

// ---- xboard command loop (frontend/protocol.cpp) ----
void command_loop();
// Called by the analysis search's input check while input is waiting: answers and consumes the
// status requests (lines whose word is ".") at the front of the waiting input. 1 when other
// input waits or input has ended (the search must stop), 0 when the search goes on.
int take_status_requests();

// ---- Engine settings for the front end (frontend/options.cpp) ----
// The settings the front end may change, described once for both protocols.
// OPTION_SIZE: a table size in megabytes, 1 to 4095; OPTION_THREADS: the search threads, 1 to
// MAX_THREAD_SETTING.
enum OptionKind {
    OPTION_SIZE,
    OPTION_THREADS,
    OPTION_BOOK,
    OPTION_PATH,
    OPTION_BUTTON,
    OPTION_CHECK
};
struct EngineOption {
    const char *xboard_name; // as xboard's dialog shows it; null: not offered under xboard
    const char *uci_name;    // as the UCI option names it; null: not offered under UCI
    OptionKind kind;
    const char *key; // the quillet.ini key a setting sets; null for a button or a check
};
extern const EngineOption ENGINE_OPTIONS[];
extern const int ENGINE_OPTION_COUNT;
// The current value of a size, book, path or check setting, as text ("16", "true").
const char *option_value_text(const EngineOption &option);
// Acts on the setting as the quillet.ini line does (a size reallocates the tables, a path
// reloads the bitbases), or presses the button; place names the source in messages. 1 when the
// value was taken.
int set_engine_option(const EngineOption &option, const char *value, const char *place);
// The "feature option=..." lines of the settings the front end may change.
void print_option_features();
// The commands "option" and "bk": they get the whole line and the text after the command word
// and give 1 (the loop goes on).
int cmd_option(const char *line, const char *args);
// "cores N": the search threads, as the Threads option sets them.
int cmd_cores(const char *line, const char *args);
int cmd_bk(const char *line, const char *args);

// ---- UCI command loop (frontend/uci.cpp) ----
// The UCI protocol for the rest of the run, after the shell's "uci", which it answers first.
void uci_loop();

// ---- Start-up and shell (frontend/shell.cpp) ----
// The whole program: banner, configuration, keys, console shell. Returns the exit status.
int run_engine();
// The program with its command line: --version and --help answer and end with status 0, any
// other argument gets a one-line message and status 2, and without arguments it is run_engine.
int run_command_line(int argc, char **argv);
