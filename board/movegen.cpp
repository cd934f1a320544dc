// STUB: placeholder so the tree links; replaced by the real implementation.
#include "board/board.h"
int generate_moves(int, Move *) { return 0; }
int generate_captures(int, Move *) { return 0; }
