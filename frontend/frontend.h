// The protocol front end: start-up, console shell, command loop, move text and game end,
// the engine's turn and the time allocation.
#pragma once

#include "board/board.h"

constexpr const char *ENGINE_ID = "Quillet v2.73";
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

void set_level(int moves, int increment_ms_value);
void set_move_time(int seconds);
void set_search_depth(int depth);
void set_clock(int centiseconds);
Move choose_move(int depth_limit);
void engine_turn();

// ---- Move text and game end (frontend/move_text.cpp) ----
void print_move(int from, int to, int type);
void parse_user_move(const char *word);
void check_game_end(const Move *list, int count);
// Plays the first generated move of the side to move with these squares and type that
// make_move accepts; 1 when one was played, 0 when none (the position unchanged).
int play_matching_move(int from, int to, int type);
// check_game_end on the moves of the side to move.
void announce_game_end();
int insufficient_material();

// ---- New game and set-up (frontend/game.cpp) ----
// new_game, then max_depth back to MAX_PLY, game_over 0, from_start_position 1 and both tables
// emptied.
void start_new_game();
// load_fen (or load_fen_record) and, when it accepts the text, from_start_position 0 and both
// tables emptied. Returns 1, or 0 for a refused text, with nothing changed.
int set_up_position(const char *text);
int set_up_position_record(const char *fen);

// ---- Command loop (frontend/protocol.cpp) ----
void command_loop();

// ---- Start-up and shell (frontend/shell.cpp) ----
// The whole program: banner, configuration, keys, console shell. Returns the exit status.
int run_engine();
