// STUB: placeholder so the tree links; replaced by the real implementation.
#include "eval/eval.h"
int total_material; int eval_score[2]; int rear_pawn_row[2][10];
int evaluate(int, int) { return 0; }
int recognize_draw() { return 0; }
void build_pawn_rows() {}
