// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
int make_move(int, int, int, int) { return 0; }
void unmake_move() {}
