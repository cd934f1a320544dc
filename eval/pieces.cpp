// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
void eval_pieces_middle() {}
void eval_pieces_end() {}
int knight_mobility(int) { return 0; }
int bishop_mobility(int) { return 0; }
int rook_mobility(int) { return 0; }
int queen_mobility(int) { return 0; }
