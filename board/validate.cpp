// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
int special_move_type(int, int, const char *) { return MOVE_NONE; }
int repetition_count() { return 0; }
