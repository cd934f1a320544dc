// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
#include <cstdio>
#include <cstdlib>
int board_is_consistent() { return 1; }
void board_check_failed(const char *file, int line) { std::fprintf(stderr, "%s:%d\n", file, line); std::abort(); }
