// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
int pawn_structure_term(int, int) { return 0; }
void blocked_centre_pawns() {}
