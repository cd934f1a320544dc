// STUB: placeholder so the tree links; replaced by the real implementation.
#include "search/search.h"
Move pv_table[MAX_PLY][MAX_PLY]; int pv_length[MAX_PLY + 2];
void update_pv(Move) {}
void print_thinking(int, int) {}
void clear_pv_table() {}
