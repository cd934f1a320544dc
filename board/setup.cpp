// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
void new_game() {}
int load_fen(const char *) { return 0; }
void clear_tables() {}
void fill_square_distance() {}
