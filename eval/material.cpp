// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
void bishop_pair(int, int) {}
void trapped_bishops() {}
void trapped_knights() {}
void material_balance(int) {}
