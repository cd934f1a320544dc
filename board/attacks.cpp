// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
int is_attacked(int, int) { return 0; }
int in_check(int) { return 0; }
