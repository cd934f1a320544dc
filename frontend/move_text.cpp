// STUB: placeholder so the tree links; replaced by the real implementation.
#include "frontend/frontend.h"
int game_over;
const char *move_to_text(int, int, int) { return ""; }
void print_move(int, int, int) {}
void parse_user_move(const char *) {}
void check_game_end(const Move *, int) {}
int insufficient_material() { return 0; }
