// STUB: placeholder so the tree links; replaced by the real implementation.
#include "frontend/frontend.h"
int max_depth; int move_time_ms; int moves_per_period; int level_moves; int increment_ms; int moves_to_go;
void set_level(int, int) {}
void set_move_time(int) {}
void set_search_depth(int) {}
void set_clock(int) {}
Move choose_move(int) { return no_move; }
void engine_turn() {}
