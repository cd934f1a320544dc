// The protocol front end: start-up, console shell, command loop, move text and game end,
// the engine's turn and the time allocation.
#pragma once

#include "board/board.h"

constexpr const char *ENGINE_ID = "Quillet v2.73";
constexpr const char *ENGINE_DATE = "13/11/2006";

// Budget standing for "no time limit", about 9.3 hours.
constexpr int UNLIMITED_TIME_MS = 33554432;
constexpr int PROTOCOL_LINE_SIZE = 256;

// ---- Game flags ----
// 1 once a result line has been printed; cleared by new_game.
extern int game_over;
// "hard" sets it, "easy" clears it.
extern int ponder_enabled;
// 1 after the engine has played a move, until "new" or a ponder search.
extern int engine_just_moved;

// ---- Time control (frontend/engine_turn.cpp) ----
extern int max_depth;
extern int move_time_ms;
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
const char *move_to_text(int from, int to, int type);
void print_move(int from, int to, int type);
void parse_user_move(const char *word);
void check_game_end(const Move *list, int count);
// Plays the first generated move of the side to move with these squares and type that
// make_move accepts; 1 when one was played, 0 when none (the position unchanged).
int play_matching_move(int from, int to, int type);
// check_game_end on the moves of the side to move.
void announce_game_end();
int insufficient_material();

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
