// The protocol front end: start-up, console shell, command loop, move text and game end,
// the engine's turn and the time allocation.
#pragma once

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

void set_level(int moves, int increment_ms_value);
void set_move_time(int seconds);
// 0 for a depth below 1, which is refused and changes nothing.
int set_search_depth(int depth);
void set_clock(int centiseconds);
Move choose_move(int depth_limit);
void engine_turn();

// ---- Move text and game end (frontend/move_text.cpp) ----
void print_move(int from, int to, int type);
void parse_user_move(const char *word);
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
// The state start-up leaves, as "new" gives it: start_new_game, engine_just_moved 0, and the
// book of the engine's side to be opened when the engine first consults it.
void start_first_game();
// Closes the opening book and opens it again for the engine's side.
void reopen_book();
// reopen_book, once, for the game start_first_game began.
void open_pending_book();

// ---- Command loop (frontend/protocol.cpp) ----
void command_loop();
// Called by the analysis search's input check while input is waiting: answers and consumes the
// status requests (lines whose word is ".") at the front of the waiting input. 1 when other
// input waits or input has ended (the search must stop), 0 when the search goes on.
int take_status_requests();

// ---- Engine settings for the front end (frontend/options.cpp) ----
// The "feature option=..." lines of the settings the front end may change.
void print_option_features();
// The commands "option" and "bk": they get the whole line and the text after the command word
// and give 1 (the loop goes on).
int cmd_option(const char *line, const char *args);
int cmd_bk(const char *line, const char *args);

// ---- Start-up and shell (frontend/shell.cpp) ----
// The whole program: banner, configuration, keys, console shell. Returns the exit status.
int run_engine();
// The program with its command line: --version and --help answer and end with status 0, any
// other argument gets a one-line message and status 2, and without arguments it is run_engine.
int run_command_line(int argc, char **argv);
